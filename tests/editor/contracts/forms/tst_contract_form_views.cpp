/*
 * Drives the contract and example forms with key presses and clicks in a live window and checks
 * the record that comes back. Most tests show a small QML snippet that opens one dialog and hands
 * its outcome to window.record, which they read through calls() and last(). The last test shows
 * the whole editor page against a running backend, with a scripted server that can refuse a
 * request. Outcomes that arrive through the event loop are awaited with the QTRY checks, while
 * plain ones demand the right state at once.
 */
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "common/scripted_server.h"
#include "editor/editor_page_window.h"

#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "editor/contracts/vek_editor_page_state.h"

#include <QFont>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <utility>

using namespace vek::test;
using vek::Contract;
using vek::ContractExample;

namespace {

// A new-contract form opened as the page opens it, answering to window.record.
const char *const openContractForm =
    "Component { id: form; ContractFormDialog {} }\n"
    "Component.onCompleted: Dialogs.open(form, window.contentItem, { projects: [], existing: null },"
    "                                    (record) => window.record(record))";

} // namespace

// The contract and example forms, opened as the page opens them, drawn in a real window and driven
// by mouse and keyboard; and what is typed in them kept while the page reloads underneath.
class ContractFormViewsTest : public QObject, public EditorPageWindow
{
    Q_OBJECT

private slots:
    void initTestCase() { configureForWindowTests(); }
    // Qt Test calls this after every test function and data row, so a window left open by a failed
    // check does not reach the next one.
    void cleanup() { close(); }

    // Walks one new contract from an empty form to the saved record. The path is typed before the
    // kind is switched to GraphQL and back, so the record at the end also shows that switching
    // cost no text.
    void contractFormPathLabelFollowsTheKindAndKeepsTheText()
    {
        show(openContractForm);
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Contrato")));
        QQuickItem *path =
            findByAccessibleName(window, QStringLiteral("Método + path (ex: GET /api/domains)"));
        QVERIFY(path);
        typeInto(path, QStringLiteral("getDomains"));

        QQuickItem *kind = findByAccessibleName(window, QStringLiteral("Tipo"));
        QVERIFY(kind);
        QCOMPARE(kind->property("displayText").toString(), QStringLiteral("REST"));
        // With the selector focused, an arrow key moves the choice by one: Down from REST to
        // GraphQL, and Up, later, back again.
        kind->forceActiveFocus();
        pressKey(window, Qt::Key_Down);
        QCOMPARE(kind->property("displayText").toString(), QStringLiteral("GraphQL"));
        QQuickItem *operation =
            findByAccessibleName(window, QStringLiteral("Operação GraphQL (ex: getDomains)"));
        QVERIFY(operation);
        QCOMPARE(text(operation), QStringLiteral("getDomains"));
        pressKey(window, Qt::Key_Up);
        QVERIFY(findByAccessibleName(window, QStringLiteral("Método + path (ex: GET /api/domains)")));

        QQuickItem *scope = findByAccessibleName(window, QStringLiteral("Escopo"));
        QVERIFY(scope);
        QCOMPARE(scope->property("displayText").toString(), QStringLiteral("🌐 Comum a todos os projetos"));
        // The shape inputs are five monospace lines where Enter breaks the line.
        QQuickItem *shape = findByAccessibleName(window, QStringLiteral("Request shape (JSON livre)"));
        QVERIFY(shape);
        QCOMPARE(shape->property("font").value<QFont>().family(), QStringLiteral("monospace"));
        typeInto(shape, QStringLiteral("{"));
        pressKey(window, Qt::Key_Return);
        typeInto(shape, QStringLiteral("}"));
        QCOMPARE(text(shape), QStringLiteral("{\n}"));

        // Salvar with a blank name does nothing; with a name it closes with the record.
        click(findByText(window, QStringLiteral("Salvar")));
        // A pass of the event loop lets a wrongly sent record arrive; without it the zero below
        // would prove little.
        QTest::qWait(0);
        QCOMPARE(calls(), 0);
        QVERIFY(findByText(window, QStringLiteral("Novo Contrato")));
        typeInto(findByAccessibleName(window, QStringLiteral("Nome do contrato")),
                 QStringLiteral("  Domínios "));
        pressKey(window, Qt::Key_Return); // Enter submits nothing
        QCOMPARE(calls(), 0);
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_COMPARE(calls(), 1);
        const Contract saved = last().value<Contract>();
        QCOMPARE(saved.name, QStringLiteral("Domínios"));
        QCOMPARE(saved.pathOrOperation, std::optional<QString>(QStringLiteral("getDomains")));
        QCOMPARE(saved.requestShape, std::optional<QString>(QStringLiteral("{\n}")));
        QTRY_VERIFY(!findByText(window, QStringLiteral("Novo Contrato")));
    }

    // Only the name is typed here. The status code comes from the prefilled 200, turned from text
    // into a number, and contractId passes from the arguments of Dialogs.open into the record.
    void exampleFormStartsAt200()
    {
        show("Component { id: form; ExampleFormDialog {} }\n"
             "Component.onCompleted: Dialogs.open(form, window.contentItem, { contractId: 'c-7', existing: null },"
             "                                    (record) => window.record(record))");
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Exemplo")));
        QCOMPARE(text(findByAccessibleName(window, QStringLiteral("Status code"))), QStringLiteral("200"));
        typeInto(findByAccessibleName(window, QStringLiteral("Nome do exemplo")), QStringLiteral("Criado"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_COMPARE(calls(), 1);
        QCOMPARE(last().value<ContractExample>().contractId, QStringLiteral("c-7"));
        QCOMPARE(last().value<ContractExample>().statusCode, std::optional<qint64>(200));
    }

    // The body inputs: a hint while JSON-looking text is invalid, formatting by key and by button
    // through the form's own state, and "Salvar" whatever the hint says.
    void exampleBodiesHintFormatAndStillSave()
    {
        show("Component { id: form; ExampleFormDialog {} }\n"
             "Component.onCompleted: Dialogs.open(form, window.contentItem, { contractId: 'c-7', existing: null },"
             "                                    (record) => window.record(record))");
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Exemplo")));
        QQuickItem *request = findByAccessibleName(window, QStringLiteral("Request (JSON)"));
        QQuickItem *response = findByAccessibleName(window, QStringLiteral("Response (JSON)"));
        QVERIFY(request && response);
        settle();
        // Both buttons share the name Formatar, so the accessible description, which repeats the
        // label of the input, tells them apart. The indexes below rely on this order: 0 for the
        // request, 1 for the response.
        const QList<QQuickItem *> formatButtons = allByAccessibleName(QStringLiteral("Formatar"));
        QCOMPARE(formatButtons.size(), 2);
        QCOMPARE(accessibleDescription(formatButtons.at(0)), QStringLiteral("Request (JSON)"));
        QCOMPARE(accessibleDescription(formatButtons.at(1)), QStringLiteral("Response (JSON)"));

        // Seven characters with the object left open, so the error is reported at column 8, just
        // past the last one.
        typeInto(request, QStringLiteral("{\"b\":1,"));
        const QString unclosed =
            QStringLiteral("JSON inválido na linha 1, coluna 8: o texto termina antes de o JSON ser fechado");
        QQuickItem *hint = findByAccessibleName(window, unclosed);
        QVERIFY(hint);
        QVERIFY(isShown(hint));
        QCOMPARE(hint->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(!formatButtons.at(0)->isEnabled());
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); // nothing to format yet
        QCOMPARE(text(request), QStringLiteral("{\"b\":1,"));

        typeInto(request, QStringLiteral("\"a\":[1.10, null]}"));
        QVERIFY(!findByAccessibleName(window, unclosed));
        QVERIFY(formatButtons.at(0)->isEnabled());
        // The input's own document is coloured.
        auto *document = request->property("textDocument").value<QQuickTextDocument *>();
        QVERIFY(document);
        // Highlighting puts its formats on the layout of a text block and not in the text, so the
        // first block is inspected there. It may come after the key presses, hence the retry.
        QTRY_VERIFY(!document->textDocument()->firstBlock().layout()->formats().isEmpty());
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // Only whitespace changes: b stays ahead of a, and 1.10 keeps its final zero. Parsing it
        // to a number and writing that out again would give 1.1.
        const QString formattedRequest = QStringLiteral("{\n  \"b\": 1,\n  \"a\": [\n    1.10,\n    null\n  ]\n}");
        QTRY_COMPARE(text(request), formattedRequest);
        // One undo brings back the text as typed, one redo the formatted text.
        pressKey(window, Qt::Key_Z, Qt::ControlModifier);
        // Formatting has to be a single step on the undo stack. Done as a removal and then an
        // insertion, one undo would show something other than what was typed.
        QCOMPARE(text(request), QStringLiteral("{\"b\":1,\"a\":[1.10, null]}"));
        pressKey(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(request), formattedRequest);

        // Ctrl+Shift+F works on the input that has the keyboard only; the button on its own input.
        typeInto(response, QStringLiteral("[1,2]"));
        // The request is already formatted, so the key has nothing to change there; a change in
        // the response would mean that the shortcut reached the wrong input.
        request->forceActiveFocus();
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(response), QStringLiteral("[1,2]"));
        click(formatButtons.at(1));
        QTRY_COMPARE(text(response), QStringLiteral("[\n  1,\n  2\n]"));
        response->forceActiveFocus();
        pressKey(window, Qt::Key_End, Qt::ControlModifier);
        typeInto(response, QStringLiteral(" x"));
        QVERIFY(findByAccessibleName(window, QStringLiteral("JSON inválido na linha 4, coluna 3: texto depois do fim do JSON")));

        typeInto(findByAccessibleName(window, QStringLiteral("Nome do exemplo")), QStringLiteral("Criado"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_COMPARE(calls(), 1);
        const ContractExample saved = last().value<ContractExample>();
        // The second Ctrl+Shift+F left the formatted request as it was. The response is saved with
        // its trailing x, since the hint does not block saving.
        QCOMPARE(saved.requestExample, std::optional<QString>(formattedRequest));
        QCOMPARE(saved.responseExample, std::optional<QString>(QStringLiteral("[\n  1,\n  2\n] x")));
    }

    // The contract form's shapes are the same inputs: free text gets no hint and no formatting.
    void contractShapesFormatJsonAndLeaveFreeTextAlone()
    {
        show(openContractForm);
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Contrato")));
        QQuickItem *request = findByAccessibleName(window, QStringLiteral("Request shape (JSON livre)"));
        QQuickItem *response = findByAccessibleName(window, QStringLiteral("Response shape (JSON livre)"));
        // It starts with a number and has an open brace, yet does not count as an attempt at JSON.
        typeInto(request, QStringLiteral("201: Order {"));
        QVERIFY(!findItem(window, [](QQuickItem *item) {
            return isShown(item) && item->property("text").toString().startsWith(QStringLiteral("JSON inválido"));
        }));
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(request), QStringLiteral("201: Order {"));
        typeInto(response, QStringLiteral("{\"z\":{\"y\":[]},\"a\":\"{,}\"}"));
        pressKey(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // The braces and comma inside the string value stay on one line, the empty array stays
        // closed up, and z remains ahead of a.
        const QString formatted = QStringLiteral("{\n  \"z\": {\n    \"y\": []\n  },\n  \"a\": \"{,}\"\n}");
        QTRY_COMPARE(text(response), formatted);
        typeInto(findByAccessibleName(window, QStringLiteral("Nome do contrato")), QStringLiteral("Pedidos"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_COMPARE(calls(), 1);
        QCOMPARE(last().value<Contract>().requestShape, std::optional<QString>(QStringLiteral("201: Order {")));
        QCOMPARE(last().value<Contract>().responseShape, std::optional<QString>(formatted));
    }

    // Crosses the two dialogs with three ways of leaving them, giving six rows tagged like
    // "contract, Escape". The tag depends on finding ContractFormDialog in the snippet, so a third
    // dialog added here would be tagged "example" too.
    void formsLeftWithoutSavingReturnNothing_data()
    {
        QTest::addColumn<QByteArray>("dialog");
        QTest::addColumn<QString>("nameLabel");
        QTest::addColumn<QString>("way");
        for (const auto &[dialog, label] :
             {std::pair{QByteArray(openContractForm), QStringLiteral("Nome do contrato")},
              std::pair{QByteArray("Component { id: form; ExampleFormDialog {} }\n"
                                   "Component.onCompleted: Dialogs.open(form, window.contentItem,"
                                   "    { contractId: 'c-1', existing: null }, (r) => window.record(r))"),
                        QStringLiteral("Nome do exemplo")}}) {
            for (const char *way : {"Cancelar", "Escape", "outside"}) {
                QTest::addRow("%s, %s", dialog.contains("ContractFormDialog") ? "contract" : "example", way)
                    << dialog << label << QString::fromLatin1(way);
            }
        }
    }

    // Leaving a form still calls back, exactly once, but with an empty value. Text is typed first
    // so that there is something that could be returned by mistake.
    void formsLeftWithoutSavingReturnNothing()
    {
        QFETCH(QByteArray, dialog);
        QFETCH(QString, nameLabel);
        QFETCH(QString, way);
        show(dialog);
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findByAccessibleName(window, nameLabel)));
        typeInto(name, QStringLiteral("Editado antes de sair"));

        // The remaining way, "outside", clicks 8 pixels in from the top left corner of the window,
        // clear of the dialog.
        if (way == QStringLiteral("Cancelar"))
            click(findByText(window, QStringLiteral("Cancelar")));
        else if (way == QStringLiteral("Escape"))
            pressKey(window, Qt::Key_Escape);
        else
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));

        QTRY_COMPARE(calls(), 1);
        // An invalid and a null variant both count as nothing.
        QVERIFY(!last().isValid() || last().isNull());
        QTRY_VERIFY(!findByAccessibleName(window, nameLabel));
    }

    // What is typed in a form is never lost underneath it: a refused save opens the form again
    // with the text and the failure, and a reload of the page (as a run's end brings) leaves the
    // new-target form open with what was typed in it.
    void openFormsKeepWhatWasTyped()
    {
        // The backend has to be started first, because the proxy is built from its base URL.
        DevBackend backend;
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        QVERIFY(show(backend, &proxy));
        vek::VekEditorPageState *pageState = this->pageState();
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QQuickItem *picker = findByAccessibleName(window, QStringLiteral("Projeto"));
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // the common scope
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        picker->forceActiveFocus();
        pressKey(window, Qt::Key_Down); // Loja Online
        // Not loading is also true before a load has begun, so the wait asks for a chosen project
        // as well.
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts() && pageState->projectChosen(), patience);

        // Answers requests that carry the createContract field with a GraphQL error. It is set
        // once the page has loaded and holds until stopFailing().
        proxy.failWhere(ScriptedServer::field(QStringLiteral("createContract")),
                        ScriptedServer::graphqlError(QStringLiteral("Nome recusado")));
        // The synchronisation section grows above the list once the project's target arrives, moving
        // the button down: it is clicked where it is once that has happened.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window,
                                          [](QQuickItem *item) {
                                              return item->objectName().startsWith(QStringLiteral("targetRow:"));
                                          }),
                                 patience);
        clickLaidOut(findByAccessibleName(window, QStringLiteral("Novo Contrato")));
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findByAccessibleName(window, QStringLiteral("Nome do contrato"))));
        typeInto(name, QStringLiteral("Consultar estoque"));
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window, QStringLiteral("Exception: Nome recusado")) &&
                                     findByObjectName(window, QStringLiteral("errorBanner")),
                                 patience);
        // The reopened form may be made of new items, so the name input is looked up again and the
        // old pointer is not used.
        QTRY_VERIFY((name = findByAccessibleName(window, QStringLiteral("Nome do contrato"))));
        QCOMPARE(text(name), QStringLiteral("Consultar estoque"));
        proxy.stopFailing();
        // Saved without retyping, so the row that appears proves that the restored text is what
        // the form submits.
        click(findByText(window, QStringLiteral("Salvar")));
        QTRY_VERIFY_WITH_TIMEOUT(row(QStringLiteral("Consultar estoque")), patience);
        QTRY_VERIFY(!findByAccessibleName(window, QStringLiteral("Nome do contrato")));

        settle();
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window, QStringLiteral("Novo Alvo")), patience);
        click(findByAccessibleName(window, QStringLiteral("Novo Alvo")));
        QQuickItem *targetName = nullptr;
        QTRY_VERIFY((targetName = findByAccessibleName(window, QStringLiteral("Nome (ex: korrimo_bff)"))));
        typeInto(targetName, QStringLiteral("korrimo_bff"));
        // Checked before the reload, so that a difference found afterwards points to the reload
        // and not to the typing.
        QCOMPARE(text(targetName), QStringLiteral("korrimo_bff"));
        pageState->loadContracts();
        // loadContracts() must raise the loading flag before it returns. Otherwise the wait on the
        // next line could pass before the reload had started.
        QVERIFY(pageState->loadingContracts());
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QTRY_VERIFY(findByText(window, QStringLiteral("Novo Alvo de Sincronização")));
        QCOMPARE(text(findByAccessibleName(window, QStringLiteral("Nome (ex: korrimo_bff)"))),
                 QStringLiteral("korrimo_bff"));
        click(findByText(window, QStringLiteral("Cancelar")));
        QTRY_VERIFY(!findByText(window, QStringLiteral("Novo Alvo de Sincronização")));
    }
};

// QTEST_MAIN sets up the application object that windows need. The moc include is required because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ContractFormViewsTest)
#include "tst_contract_form_views.moc"
