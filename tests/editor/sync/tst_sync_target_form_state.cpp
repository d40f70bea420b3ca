/*
 * Checks the new-target form on two levels: the state object SyncTargetFormState by itself, and
 * the QML SyncTargetFormDialog in a real window. The state tests push five texts through the
 * setters, call submit() and read the outcome with takeResult(), so they need no engine. The
 * window tests start with openDialog(), which loads a small window and routes the dialog's
 * finished signal to a DraftTaker that counts drafts and empty results apart. The engine, window,
 * dialog and taker are members that openDialog() fills and cleanup() tears down after each test,
 * so a pointer taken from them holds for one test at most.
 */
#include "common/quick_helpers.h"
#include "core/record_variants.h"
#include "editor/sync/sync_target_form_state.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace vek;
using namespace vek::test;

// submitRules_data() declares columns of this type, and QTest::addColumn needs a type that the
// meta-type system knows.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The window tests find the inputs by accessible name, so these texts have to match the dialog's
// labels letter for letter. After a change of label the lookup comes back empty.
const QString kNameLabel = QStringLiteral("Nome (ex: korrimo_bff)");
const QString kBaseUrlLabel = QStringLiteral("URL base (ex: https://api.exemplo.com.br)");
const QString kPathLabel = QStringLiteral("Caminho do GraphQL");
const QString kHeaderNameLabel = QStringLiteral("Nome do header de autenticação (ex: X-Varnholt-Key)");
const QString kHeaderValueLabel = QStringLiteral("Valor do header");

// Typed, because a row's value must have the very type its column was declared with, and a bare
// std::nullopt has another.
std::optional<QString> none()
{
    return std::nullopt;
}

// The result is present even for an empty literal, so some("") and none() are different
// expectations.
std::optional<QString> some(const char *text)
{
    return QString::fromUtf8(text);
}

// Takes what the dialog finishes with, as the section does: a draft, or nothing.
class DraftTaker : public QObject
{
    Q_OBJECT

public:
    // The latest draft received. An empty result that follows does not reset it.
    std::optional<SyncTargetDraft> draft;
    // Counts drafts alone, so count plus nothings is how often the dialog has finished.
    int count = 0;
    int nothings = 0;

    // Invokable because the QML handler reaches it by name, through a property typed as a plain
    // QtObject.
    Q_INVOKABLE void take(const QVariant &result)
    {
        // A variant that holds no draft gives an empty optional here, and that decides which
        // counter moves.
        if (std::optional<SyncTargetDraft> taken = recordFromVariant<SyncTargetDraft>(result)) {
            ++count;
            draft = std::move(taken);
        } else {
            ++nothings;
        }
    }
};

} // namespace

// The new-target form: what "Salvar" makes of the five texts, and the dialog in a real window.
class SyncTargetFormDialogTest : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine *engine = nullptr;
    // Root object of the engine and destroyed along with it, so cleanup() resets the pointer
    // without a delete of its own.
    QQuickWindow *window = nullptr;
    QObject *dialog = nullptr;
    // Owned by the test. The QML calls into it, so it has to outlive the engine.
    DraftTaker *taker = nullptr;

    // Searches the window afresh at each call, so no item pointer is kept while the dialog closes
    // and opens again. Needs openDialog() first.
    QQuickItem *input(const QString &label) const { return findByAccessibleName(window, label); }

private slots:
    void initTestCase() { vek::test::configureForWindowTests(); }

    // A row holds the five typed texts, whether submit() takes them, and the draft to expect. In a
    // refused row the expected values are mere fillers, since submitRules() returns before it
    // reads them.
    void submitRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("headerName");
        QTest::addColumn<QString>("headerValue");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedBaseUrl");
        // Optionals from here on, so that a row can tell a value that is absent from one that is
        // blank.
        QTest::addColumn<std::optional<QString>>("expectedPath");
        QTest::addColumn<std::optional<QString>>("expectedHeaderName");
        QTest::addColumn<std::optional<QString>>("expectedHeaderValue");

        const QString url = QStringLiteral("https://api.korrimo.com.br");
        const QString path = QStringLiteral("/graphql");
        QTest::newRow("empty name") << "" << url << path << ""
                                    << "" << false << ""
                                    << "" << none() << none() << none();
        // Blank, tab, blank: the name is judged by what is left after trimming, not by its length.
        QTest::newRow("blank name") << " \t " << url << path << ""
                                    << "" << false << ""
                                    << "" << none() << none() << none();
        // The base URL is required by the same rule as the name.
        QTest::newRow("blank base URL") << "korrimo_bff"
                                        << "   " << path << ""
                                        << "" << false << ""
                                        << "" << none() << none() << none();
        // The least that has to be typed is a name and a URL. Empty header texts come out as none,
        // not as empty strings.
        QTest::newRow("prefilled path, no header")
            << "korrimo_bff" << url << path << ""
            << "" << true << "korrimo_bff" << url << some("/graphql") << none() << none();
        // Name, URL, path and header name lose their outer blanks. The header value goes out
        // exactly as typed, with its two leading blanks, the inner one and the trailing one.
        QTest::newRow("surrounding blanks")
            << "  korrimo_bff "
            << " https://api.korrimo.com.br  "
            << "  /api/graphql "
            << " X-Api-Key  "
            << "  s3gr edo " << true << "korrimo_bff" << url << some("/api/graphql") << some("X-Api-Key")
            << some("  s3gr edo ");
        // A path emptied on purpose does not fall back to /graphql: the draft carries none.
        QTest::newRow("path cleared") << "k" << url << ""
                                      << ""
                                      << "" << true << "k" << url << none() << none() << none();
        // Both texts are trimmed to nothing first and then count as absent, just as if they were
        // empty.
        QTest::newRow("blank path and header name") << "k" << url << "   "
                                                    << "  "
                                                    << "" << true << "k" << url << none() << none() << none();
        // For the value only a truly empty text means none. Three blanks survive here, while three
        // blanks as a path give none in the row above.
        QTest::newRow("value of only blanks")
            << "k" << url << path << "X-Key"
            << "   " << true << "k" << url << some("/graphql") << some("X-Key") << some("   ");
        // The two header texts are judged apart, so a value goes out even with no name beside it.
        QTest::newRow("value without name")
            << "k" << url << path << ""
            << "v" << true << "k" << url << some("/graphql") << none() << some("v");
        // The form asks for no scheme, host or leading slash. Turning down a malformed URL is left
        // to the backend, as the section test shows with "sem esquema".
        QTest::newRow("anything goes for URL and path") << "k"
                                                        << "api.local"
                                                        << "graphql"
                                                        << ""
                                                        << "" << true << "k"
                                                        << "api.local" << some("graphql") << none() << none();
    }

    void submitRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, baseUrl);
        QFETCH(QString, path);
        QFETCH(QString, headerName);
        QFETCH(QString, headerValue);
        QFETCH(bool, submitted);

        SyncTargetFormState form;
        // Read before the setters run, since the row's own path overwrites this default.
        QCOMPARE(form.graphqlPath(), QStringLiteral("/graphql"));
        // The project is set by the owner of the form and not typed, yet submit() puts it in the
        // draft, so it has to be there beforehand.
        form.setProjectId(QStringLiteral("proj-7"));
        form.setName(name);
        form.setBaseUrl(baseUrl);
        form.setGraphqlPath(path);
        form.setAuthHeaderName(headerName);
        form.setAuthHeaderValue(headerValue);

        QCOMPARE(form.submit(), submitted);
        std::optional<SyncTargetDraft> draft = form.takeResult();
        // The return value of submit() and the presence of a draft must tell the same story in
        // each row.
        QCOMPARE(draft.has_value(), submitted);
        // There is no draft to dereference in a refused row.
        if (!submitted)
            return;

        // QTEST compares with the named column of the current row, and both sides need the same
        // type.
        QTEST(draft->target.name, "expectedName");
        QTEST(draft->target.baseUrl, "expectedBaseUrl");
        QTEST(draft->target.graphqlPath, "expectedPath");
        QTEST(draft->authHeaderName, "expectedHeaderName");
        QTEST(draft->authHeaderValue, "expectedHeaderValue");

        // What every new target carries, whatever was typed.
        QCOMPARE(draft->target.id, QString());
        QCOMPARE(draft->target.projectId, some("proj-7"));
        QVERIFY(draft->target.kind == SyncTargetKind::Graphql);
        QCOMPARE(draft->target.active, true);
        QCOMPARE(draft->target.repositoryId, none());
        QCOMPARE(draft->target.openapiPath, none());
        // A target that has not run has no time, status or error, which the panel shows as "Nunca
        // sincronizado".
        QCOMPARE(draft->target.lastSyncedAt, none());
        QCOMPARE(draft->target.lastSyncStatus, none());
        QCOMPARE(draft->target.lastSyncError, none());

        // The draft is handed over once.
        QVERIFY(!form.takeResult());
    }

    // The header value is not read back after clear(); its absence shows in the next draft
    // instead.
    void clearForgetsTheHeaderValueAndAnUntakenDraft()
    {
        SyncTargetFormState form;
        form.setName(QStringLiteral("k"));
        form.setBaseUrl(QStringLiteral("https://api"));
        // Emptied so that the /graphql found below can only come from clear() and not from the
        // form's first state.
        form.setGraphqlPath(QString());
        form.setAuthHeaderName(QStringLiteral("X-Key"));
        form.setAuthHeaderValue(QStringLiteral("s3gredo"));
        // The draft is left where it is, as an untaken one is what clear() has to drop.
        QVERIFY(form.submit());

        form.clear();
        QVERIFY(!form.takeResult());
        QCOMPARE(form.name(), QString());
        QCOMPARE(form.baseUrl(), QString());
        QCOMPARE(form.graphqlPath(), QStringLiteral("/graphql"));
        QCOMPARE(form.authHeaderName(), QString());

        // Filled again without a value: none comes out, nothing of the earlier one.
        form.setName(QStringLiteral("k"));
        form.setBaseUrl(QStringLiteral("https://api"));
        QVERIFY(form.submit());
        QCOMPARE(form.takeResult()->authHeaderValue, none());
    }

private:
    // A window with the dialog open in it.
    void openDialog()
    {
        // A QVERIFY that fails in here returns from this helper alone, so each caller asks
        // QTest::currentTestFailed() before it touches the members.
        engine = new QQmlApplicationEngine;
        taker = new DraftTaker;
        prepareEngine(*engine);
        // The button in the corner gives windowLeavingGivesNothing() something to click beside the
        // dialog. The projectId set here is the one expected in a saved draft.
        engine->loadData(R"QML(
            import QtQuick
            import QtQuick.Controls
            import Vek.Editor
            ApplicationWindow {
                id: window
                width: 800; height: 700; visible: true
                property QtObject taker: null
                property alias dialog: dialog
                Button { objectName: "outside"; x: 4; y: 4; text: "fora" }
                SyncTargetFormDialog {
                    id: dialog
                    projectId: "proj-1"
                    onFinished: (result) => window.taker.take(result)
                }
            })QML");
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        // The finished handler calls take() through this property, so it is filled before the
        // dialog is opened.
        window->setProperty("taker", QVariant::fromValue<QObject *>(taker));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        dialog = window->property("dialog").value<QObject *>();
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        // A popup's opened property turns true only when its enter transition is over, so typing
        // starts on a dialog that is fully there.
        QTRY_VERIFY(dialog->property("opened").toBool());
    }

private slots:
    void cleanup()
    {
        // Runs after each data row too, and after tests that never opened a window, where deleting
        // null does nothing.
        delete engine;
        engine = nullptr;
        delete taker;
        taker = nullptr;
        window = nullptr;
        dialog = nullptr;
    }

    void windowShowsTitleInputsAndNote()
    {
        openDialog();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(findByText(window, QStringLiteral("Novo Alvo de Sincronização")));
        for (const QString &label : {kNameLabel, kBaseUrlLabel, kHeaderNameLabel, kHeaderValueLabel})
            QCOMPARE(input(label)->property("text").toString(), QString());
        QCOMPARE(input(kPathLabel)->property("text").toString(), QStringLiteral("/graphql"));
        QVERIFY(findByAccessibleName(window, QStringLiteral("Cancelar")));
        QVERIFY(findByAccessibleName(window, QStringLiteral("Salvar")));

        // The note sits between the path and the header name, and is read out like any text.
        QQuickItem *note = findByAccessibleName(
            window,
            QStringLiteral("Somente introspecção GraphQL por enquanto — REST/OpenAPI chega na Fase 4b."));
        QVERIFY(note);
        // Scene coordinates, because items with different parents have y values that cannot be
        // compared. They grow downwards, so the smaller one is higher up.
        const auto top = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };
        QVERIFY(top(input(kPathLabel)) < top(note));
        QVERIFY(top(note) < top(input(kHeaderNameLabel)));

        // The header value shows as bullets only, and is named by its label, as every input is.
        QAccessibleInterface *value = QAccessible::queryAccessibleInterface(input(kHeaderValueLabel));
        QVERIFY(value);
        QCOMPARE(value->text(QAccessible::Name), kHeaderValueLabel);
        typeInto(input(kHeaderValueLabel), QStringLiteral("s3gr edo"));
        // "s3gr" is 4 characters, the blank 1 and "edo" 3, which makes 8 bullets: the blank is
        // masked like the rest.
        QCOMPARE(input(kHeaderValueLabel)->property("displayText").toString(), QString(8, QChar(0x2022)));
    }

    void windowSavesWhatWasTypedAndForgetsIt()
    {
        openDialog();
        if (QTest::currentTestFailed())
            return;
        typeInto(input(kNameLabel), QStringLiteral(" korrimo_bff "));
        typeInto(input(kBaseUrlLabel), QStringLiteral("https://api.korrimo.com.br "));
        typeInto(input(kHeaderNameLabel), QStringLiteral("X-Api-Key"));
        typeInto(input(kHeaderValueLabel), QStringLiteral(" s3gredo "));

        // Enter submits nothing.
        pressKey(window, Qt::Key_Return);
        QCOMPARE(taker->count, 0);
        QVERIFY(dialog->property("opened").toBool());

        click(findByAccessibleName(window, QStringLiteral("Salvar")));
        // The draft comes once the dialog has closed, and it is the one result of this opening.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Not waited for: the draft must have arrived by the time visible is false. Zero nothings
        // shows that closing did not add an empty result after it.
        QCOMPARE(taker->count, 1);
        QCOMPARE(taker->nothings, 0);

        QVERIFY(taker->draft);
        QCOMPARE(taker->draft->target.name, QStringLiteral("korrimo_bff"));
        QCOMPARE(taker->draft->target.baseUrl, QStringLiteral("https://api.korrimo.com.br"));
        QCOMPARE(taker->draft->target.graphqlPath, some("/graphql"));
        QCOMPARE(taker->draft->target.projectId, some("proj-1"));
        QCOMPARE(taker->draft->authHeaderName, some("X-Api-Key"));
        QCOMPARE(taker->draft->authHeaderValue, some(" s3gredo "));

        // The input that held the value keeps no copy, not even for undo.
        QObject *valueInput = dialog->findChild<QObject *>(QStringLiteral("authHeaderValueField"));
        QVERIFY(valueInput);
        // The named object wraps the real text input, which holds both the text and its undo
        // history.
        QObject *field = valueInput->property("input").value<QObject *>();
        QCOMPARE(field->property("text").toString(), QString());
        // Undo is really carried out, since an empty text alone does not show that the history is
        // empty as well.
        QMetaObject::invokeMethod(field, "undo");
        QCOMPARE(field->property("text").toString(), QString());
    }

    // Saves twice, first with both required texts empty, then with a good name and a URL of three
    // blanks. Neither try may finish the dialog or lose the name.
    void windowSaveWithBlankRequiredTextStaysOpen()
    {
        openDialog();
        if (QTest::currentTestFailed())
            return;
        click(findByAccessibleName(window, QStringLiteral("Salvar")));
        typeInto(input(kNameLabel), QStringLiteral("korrimo_bff"));
        typeInto(input(kBaseUrlLabel), QStringLiteral("   "));
        click(findByAccessibleName(window, QStringLiteral("Salvar")));
        QCOMPARE(taker->count, 0);
        QVERIFY(dialog->property("opened").toBool());
        QCOMPARE(input(kNameLabel)->property("text").toString(), QStringLiteral("korrimo_bff"));
    }

    // The value of how picks the branch in the test body, where anything but "cancel" and "escape"
    // ends in the click outside.
    void windowLeavingGivesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancelar") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("click outside") << "outside";
    }

    // Name and URL would pass submit(), so it is the way of leaving, and not a refused form, that
    // keeps the draft back.
    void windowLeavingGivesNothing()
    {
        QFETCH(QString, how);
        openDialog();
        if (QTest::currentTestFailed())
            return;
        typeInto(input(kNameLabel), QStringLiteral("korrimo_bff"));
        typeInto(input(kBaseUrlLabel), QStringLiteral("https://api"));
        typeInto(input(kHeaderValueLabel), QStringLiteral("s3gredo"));

        if (how == QLatin1String("cancel")) {
            click(findByAccessibleName(window, QStringLiteral("Cancelar")));
        } else if (how == QLatin1String("escape")) {
            pressKey(window, Qt::Key_Escape);
        } else {
            // The point lies on the button placed at 4, 4, so the press lands in the window beside
            // the dialog.
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        }
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(taker->count, 0);
        QCOMPARE(taker->nothings, 1);

        // Opened again, it starts from scratch.
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // This is the same dialog object as before, so the texts are empty because its state was
        // reset, not because it is new.
        QCOMPARE(input(kNameLabel)->property("text").toString(), QString());
        QCOMPARE(input(kPathLabel)->property("text").toString(), QStringLiteral("/graphql"));
        QCOMPARE(input(kHeaderValueLabel)->property("text").toString(), QString());
    }
};

// The classes with Q_OBJECT are declared in a .cpp file, so the moc output has to be included
// after them.
QTEST_MAIN(SyncTargetFormDialogTest)
#include "tst_sync_target_form_state.moc"
