// The whole application as a person uses it: the real root window the executable loads, against
// the local backend, with a data directory and keychain entries of its own. Everything is done by
// typing into fields and clicking what is on screen, found by its accessible name or text. A failed
// check leaves a screenshot of the window next to the test's log.
#include "app/shell/app_setup.h"
#include "app/storage/workspace_store.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "tests/app/app_window.h"
#include "tests/app/store_test_support.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace vek::app;
using namespace vek::test;

namespace {

constexpr int patience = 30000;

} // namespace

class JourneyTest : public QObject, public AppWindow
{
    Q_OBJECT

    DevBackend backend;
    QTemporaryDir dataDirectory;
    const QString keychainService =
        QStringLiteral("Varnholt Vek journey ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<WorkspaceStore> store;

    // One start of the application over the same data directory and keychain entries.
    void start()
    {
        close();
        // run_journey.sh names a directory of its own, where tst_secrets_after_journey searches
        // what is left.
        const QString kept = qEnvironmentVariable("VEK_JOURNEY_DATA_DIR");
        store = std::make_unique<WorkspaceStore>(SecureSecretStore(keychainService),
                                                 providerFor(kept.isEmpty() ? dataDirectory.path() : kept));
        QVERIFY(open(store.get()));
    }

    // Waits for page and popup transitions to end and the frame after them, so clicks and keys
    // land where things are.
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!pages()->property("busy").toBool(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(popupsAtRest(window), patience);
        QVERIFY(waitForFrame(window));
    }

    QQuickItem *waitFor(const QString &name) { return waitForAccessibleName(window, name, patience); }

    QQuickItem *waitForText(const QString &text)
    {
        QQuickItem *item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = findByText(window, text)) != nullptr; }, patience);
        return item;
    }

    // Clicks what is called name once it is on screen; false (and why) when it never shows.
    [[nodiscard]] bool press(const QString &name)
    {
        QQuickItem *item = waitFor(name);
        if (!item) {
            qWarning("nothing on screen is called \"%s\"", qPrintable(name));
            return false;
        }
        settle(); // after the wait: the item may have come with a page that is still sliding in
        click(item);
        return true;
    }

    // Replaces what the field labelled label holds by typing text into it.
    [[nodiscard]] bool fill(const QString &label, const QString &text)
    {
        QQuickItem *input = waitFor(label);
        if (!input) {
            qWarning("no field \"%s\" on screen", qPrintable(label));
            return false;
        }
        settle();
        click(input);
        pressKey(window, Qt::Key_A, Qt::ControlModifier);
        pressKey(window, Qt::Key_Backspace);
        typeInto(input, text);
        return input->property("text").toString() == text;
    }

    // The row of the contract list that shows this name, or nullptr.
    QQuickItem *contractRow(const QString &name) const
    {
        return findItem(window, [&](QQuickItem *item) {
            return item->property("contract").isValid() && accessibleName(item) == name;
        });
    }

private slots:
    void initTestCase()
    {
        configureApplication();
        // As with a screen reader running: Qt then gives every control its accessible interface as
        // it is made, and the test finds them by name.
        QAccessible::setActive(true);
        QVERIFY(dataDirectory.isValid());
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    }

    // The window stays from one function to the next: the journey goes on where the last one left it.
    void cleanup() { saveScreenshotIfFailed(); }

    void cleanupTestCase()
    {
        close();
        store.reset();
    }

    void firstStartToSignOut()
    {
        start();

        // The gate: its form, with the backend's address and key under "Avançado".
        QVERIFY(waitFor(u"E-mail"_qs));
        QVERIFY(press(u"Avançado"_qs));
        QVERIFY(fill(u"URL do varnholt_bff"_qs, backend.baseUrl()));
        QVERIFY(fill(u"Varnholt Key"_qs, backend.key()));
        QVERIFY(fill(u"E-mail"_qs, backend.email()));
        QVERIFY(fill(u"Senha"_qs, backend.password()));
        QVERIFY(press(u"Entrar"_qs));

        // The list shows the new workspace, named after the user.
        QVERIFY(waitFor(u"Adicionar workspace"_qs));
        QVERIFY(waitFor(u"Ana Demo"_qs));
        QCOMPARE(depth(), 1);

        // Opening it asks for the password again, then shows the home page naming the user.
        QVERIFY(press(u"Ana Demo"_qs));
        QVERIFY(waitFor(u"Cancelar"_qs));
        QVERIFY(fill(u"E-mail"_qs, backend.email()));
        QVERIFY(fill(u"Senha"_qs, backend.password()));
        QVERIFY(press(u"Entrar"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(depth(), 2, patience);
        QVERIFY(waitFor(u"Sair"_qs));
        QQuickItem *user = findByObjectName(window, u"userLabel"_qs);
        QVERIFY(user);
        QCOMPARE(user->property("text").toString(), u"Ana Demo"_qs);

        // A project: its contracts with their badges, and its synchronisation panel.
        QVERIFY(press(u"Projeto"_qs));
        QVERIFY(press(u"Loja Online"_qs));
        QVERIFY(waitFor(u"Buscar pedido"_qs));
        QVERIFY(findByText(window, u"API"_qs));
        QVERIFY(waitForText(u"Sincronização automática"_qs));
        QVERIFY(waitForText(u"Este servidor (dev backend)"_qs));

        // A new contract is appended and selected.
        QVERIFY(press(u"Novo Contrato"_qs));
        QVERIFY(fill(u"Nome do contrato"_qs, u"Consultar estoque"_qs));
        QVERIFY(fill(u"Método + path (ex: GET /api/domains)"_qs, u"GET /stock/{sku}"_qs));
        QVERIFY(press(u"Salvar"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(contractRow(u"Consultar estoque"_qs), patience);
        QTRY_VERIFY(contractRow(u"Consultar estoque"_qs)->property("selected").toBool());
        QVERIFY(waitForText(u"GET /stock/{sku}"_qs));

        // Edited in place.
        QVERIFY(press(u"Editar contrato"_qs));
        QVERIFY(fill(u"Nome do contrato"_qs, u"Consultar estoque por SKU"_qs));
        QVERIFY(press(u"Salvar"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(contractRow(u"Consultar estoque por SKU"_qs), patience);
        QVERIFY(!contractRow(u"Consultar estoque"_qs));

        // An example with status 201, then gone again.
        QVERIFY(waitForText(u"Nenhum exemplo salvo ainda."_qs));
        QVERIFY(press(u"Adicionar"_qs));
        QVERIFY(fill(u"Nome do exemplo"_qs, u"Reservado"_qs));
        QVERIFY(fill(u"Status code"_qs, u"201"_qs));
        QVERIFY(press(u"Salvar"_qs));
        QVERIFY(waitForText(u"Reservado"_qs));
        QVERIFY(waitForText(u"201"_qs));
        QVERIFY(press(u"Excluir exemplo"_qs));
        QVERIFY(waitForText(u"Nenhum exemplo salvo ainda."_qs));

        // The project's target reads the backend's own schema: the run is summed up in the snack
        // bar and the list comes back with the contracts it made.
        QVERIFY(!contractRow(u"Query.projects"_qs));
        QVERIFY(press(u"Sincronizar"_qs));
        QQuickItem *summary = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((summary = findItem(window,
                                                     [](QQuickItem *item) {
                                                         return accessibleName(item).startsWith(
                                                             u"Este servidor (dev backend): "_qs);
                                                     })),
                                 patience);
        QVERIFY2(accessibleName(summary).contains(u" criados, "_qs), qPrintable(accessibleName(summary)));
        QTRY_VERIFY_WITH_TIMEOUT(contractRow(u"Query.projects"_qs), patience);
        QVERIFY(findByText(window, u"AUTO"_qs));

        // The contract made by hand goes without a question.
        QVERIFY(press(u"Consultar estoque por SKU"_qs));
        QVERIFY(waitFor(u"Excluir contrato"_qs));
        QVERIFY(press(u"Excluir contrato"_qs));
        QVERIFY(waitForText(u"Selecione ou crie um contrato."_qs));
        QVERIFY(!contractRow(u"Consultar estoque por SKU"_qs));

        // "Sair" leaves a fresh workspace list as the only page.
        QVERIFY(press(u"Sair"_qs));
        QTRY_COMPARE(depth(), 1);
        QVERIFY(waitFor(u"Adicionar workspace"_qs));
        QVERIFY(waitFor(u"Ana Demo"_qs));
    }

    // The workspace signed in above keeps its session: the next start passes the gate.
    void secondStartSkipsTheGate()
    {
        start();
        QVERIFY(waitFor(u"Ana Demo"_qs));
        QVERIFY(findByAccessibleName(window, u"Adicionar workspace"_qs));
        QVERIFY(!findByAccessibleName(window, u"E-mail"_qs));
    }

    // An import opens the home page of the chosen project at once.
    void importOpensHome()
    {
        QVERIFY(press(u"Adicionar workspace"_qs));
        QVERIFY(press(u"Importar do Halvo"_qs));
        QVERIFY(waitFor(u"Entrar e listar projetos"_qs));
        QVERIFY(fill(u"URL do varnholt_bff"_qs, backend.baseUrl()));
        QVERIFY(fill(u"Varnholt Key"_qs, backend.key()));
        QVERIFY(fill(u"E-mail"_qs, backend.email()));
        QVERIFY(fill(u"Senha"_qs, backend.password()));
        QVERIFY(press(u"Entrar e listar projetos"_qs));
        QVERIFY(waitForText(u"Escolha o projeto do Halvo para este workspace:"_qs));
        QVERIFY(press(u"Pagamentos"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(findByObjectName(window, u"userLabel"_qs), patience);
        QCOMPARE(depth(), 2);
        QVERIFY(waitFor(u"Sair"_qs));

        // A synchronisation target whose header carries a secret of its own: the form takes it,
        // and the panel lists the target once the backend has it. The page opens on no project,
        // so the workspace's own project is chosen first.
        QVERIFY(press(u"Projeto"_qs));
        QVERIFY(press(u"Pagamentos"_qs));
        QVERIFY(press(u"Novo Alvo"_qs));
        QVERIFY(fill(u"Nome (ex: korrimo_bff)"_qs, u"Alvo com chave"_qs));
        QVERIFY(fill(u"URL base (ex: https://api.exemplo.com.br)"_qs, backend.baseUrl()));
        QVERIFY(fill(u"Nome do header de autenticação (ex: X-Varnholt-Key)"_qs, u"X-Varnholt-Key"_qs));
        QVERIFY(fill(u"Valor do header"_qs, u"journey-header-value-"_qs + QUuid::createUuid().toString(QUuid::Id128)));
        QVERIFY(press(u"Salvar"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window,
                                          [](QQuickItem *item) {
                                              return item->objectName().startsWith(u"targetRow:"_qs)
                                                  && item->property("name").toString() == u"Alvo com chave"_qs;
                                          }),
                                 patience);
    }
};

QTEST_MAIN(JourneyTest)
#include "tst_journey.moc"
