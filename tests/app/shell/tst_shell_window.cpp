// The shell's screens in the real root window, driven the way a person drives them: by what is on
// screen and in the accessibility tree. Against the local backend and the test session's keychain.
#include "app/shell/app_settings.h"
#include "app/shell/app_setup.h"
#include "app/storage/workspace_limits.h"
#include "backend/client/vek_client.h"
#include "backend/records/vek_session.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "common/scripted_server.h"
#include "tests/app/app_window.h"
#include "tests/app/shell_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace vek::app;
using namespace vek::test;
using vektest::await;

Q_DECLARE_METATYPE(std::optional<QString>)

class ShellWindowTest : public QObject, public AppWindow
{
    Q_OBJECT

    DevBackend backend;
    std::unique_ptr<ShellStore> store;

    void openRootWindow() { QVERIFY(open(store->get())); }

    // Pages slide in and out: a click lands where the item is only once the stack has settled.
    void waitForPages() { QTRY_VERIFY_WITH_TIMEOUT(!pages()->property("busy").toBool(), 30000); }

    // The login dialog, once its opening transition has ended; nullptr when none is open. It belongs
    // to the page that opened it.
    QObject *openDialog() const
    {
        QQuickItem *page = currentPage();
        QObject *dialog = page ? page->findChild<QObject *>(u"workspaceLoginDialog"_qs) : nullptr;
        return dialog && dialog->property("opened").toBool() ? dialog : nullptr;
    }

    // True once no login dialog exists any more: a closing dialog keeps its modal veil, which takes
    // every click, until its exit transition ends.
    bool dialogGone() const { return !window->findChild<QObject *>(u"workspaceLoginDialog"_qs); }

    QQuickItem *waitForAccessible(const QString &name) { return waitForAccessibleName(window, name, 30000); }

    // Replaces what an input holds by typing, as a person would.
    void retype(const QString &accessibleName, const QString &text)
    {
        QQuickItem *input = findByAccessibleName(window, accessibleName);
        QVERIFY2(input, qPrintable(accessibleName));
        input->forceActiveFocus(Qt::MouseFocusReason);
        pressKey(window, Qt::Key_A, Qt::ControlModifier);
        pressKey(window, Qt::Key_Backspace);
        typeInto(input, text);
    }

    // Waits for the item before the pages: an item that comes with a page pushed meanwhile is
    // found while that page still slides in, off to the side of where it will be.
    void clickAccessible(const QString &name)
    {
        QQuickItem *item = waitForAccessible(name);
        QVERIFY2(item, qPrintable(name));
        waitForPages();
        click(item);
    }

    // Seeds the store so that the gate passes straight to the list.
    void seedSignedIn(const QList<Workspace> &workspaces)
    {
        await((*store)->saveAll(workspaces, workspaces.last().id));
        await((*store)->writeCachedToken(workspaces.last().id, u"cached"_qs));
    }

private slots:
    void initTestCase()
    {
        configureApplication();
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    }

    void init() { store = std::make_unique<ShellStore>(); }

    void cleanup()
    {
        close();
        store.reset();
    }

    void firstStartShowsTheFormWithAdvancedCollapsed()
    {
        openRootWindow();
        QVERIFY(waitForAccessible(u"E-mail"_qs));
        QCOMPARE(window->title(), u"Varnholt Vek"_qs);
        QVERIFY(findByAccessibleName(window, u"Varnholt Vek"_qs));
        QVERIFY(findByAccessibleName(window, u"Entre com sua conta Varnholt Platform para continuar."_qs));
        QVERIFY(findByAccessibleName(window, u"Senha"_qs));
        QVERIFY(!findByAccessibleName(window, u"URL do varnholt_bff"_qs));
        QVERIFY(!findByAccessibleName(window, u"Varnholt Key"_qs));

        // Enter in a field submits nothing; "Entrar" without the key (still collapsed) says so.
        typeInto(findByAccessibleName(window, u"E-mail"_qs), backend.email());
        typeInto(findByAccessibleName(window, u"Senha"_qs), backend.password());
        pressKey(window, Qt::Key_Return);
        QVERIFY(!findByAccessibleName(window, u"Preencha URL, chave, e-mail e senha."_qs));
        clickAccessible(u"Entrar"_qs);
        QVERIFY(waitForAccessible(u"Preencha URL, chave, e-mail e senha."_qs));

        clickAccessible(u"Avançado"_qs);
        QQuickItem *url = waitForAccessible(u"URL do varnholt_bff"_qs);
        QVERIFY(url);
        QCOMPARE(url->property("text").toString(), defaultBackendBaseUrl());
        QQuickItem *key = findByAccessibleName(window, u"Varnholt Key"_qs);
        QVERIFY(key);
        QCOMPARE(key->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(depth(), 1);
    }

    // Sign in at the gate, connect from the list (dismissing the dialog once), reach the home page
    // and sign out to a fresh list.
    void signInConnectAndSignOut()
    {
        openRootWindow();
        QVERIFY(waitForAccessible(u"E-mail"_qs));
        clickAccessible(u"Avançado"_qs);
        QVERIFY(waitForAccessible(u"URL do varnholt_bff"_qs));
        retype(u"URL do varnholt_bff"_qs, backend.baseUrl());
        typeInto(findByAccessibleName(window, u"Varnholt Key"_qs), backend.key());
        typeInto(findByAccessibleName(window, u"E-mail"_qs), backend.email());
        typeInto(findByAccessibleName(window, u"Senha"_qs), backend.password());
        clickAccessible(u"Entrar"_qs);

        // The gate is replaced by the list, with the new workspace.
        QQuickItem *tile = waitForAccessible(u"Ana Demo"_qs);
        QVERIFY(tile);
        QVERIFY(findByAccessibleName(window, backend.baseUrl()));
        QCOMPARE(depth(), 1);
        QQuickItem *list = currentPage();

        // Escape dismisses the dialog: nothing opens.
        waitForPages();
        click(tile);
        QTRY_VERIFY(openDialog());
        QVERIFY(findByAccessibleName(window, u"Cancelar"_qs));
        QQuickItem *dialogUrl = findByAccessibleName(window, backend.baseUrl());
        QVERIFY(dialogUrl);
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(dialogGone());
        QCOMPARE(depth(), 1);

        click(waitForAccessible(u"Ana Demo"_qs));
        QTRY_VERIFY(openDialog());
        typeInto(findByAccessibleName(window, u"E-mail"_qs), backend.email());
        typeInto(findByAccessibleName(window, u"Senha"_qs), backend.password());
        clickAccessible(u"Entrar"_qs);

        QTRY_COMPARE_WITH_TIMEOUT(depth(), 2, 30000);
        waitForPages();
        QQuickItem *user = findByAccessibleName(window, u"Ana Demo"_qs);
        QVERIFY(user);
        QCOMPARE(user->objectName(), u"userLabel"_qs);
        QTRY_VERIFY(!findByAccessibleName(window, u"Cancelar"_qs));

        clickAccessible(u"Sair"_qs);
        QTRY_COMPARE(depth(), 1);
        waitForPages();
        QVERIFY(currentPage() != list);
        QVERIFY(waitForAccessible(u"Adicionar workspace"_qs));
        QTRY_VERIFY(findByAccessibleName(window, u"Ana Demo"_qs));
        QVERIFY(!findByAccessibleName(window, u"E-mail"_qs)); // the gate does not come back
    }

    // The tiles' detail lines; removing does not open a tile; the add page starts each mode afresh;
    // an import opens the home page at once.
    void listAddAndImport()
    {
        const Workspace unnamedImport{
            newId(),   u"Importado"_qs, u"https://a.example.com"_qs, WorkspaceSource::Halvo,
            u"p-1"_qs, std::nullopt};
        const Workspace typed{
            newId(),      u"Digitado"_qs, u"https://b.example.com"_qs, WorkspaceSource::Manual,
            std::nullopt, std::nullopt};
        seedSignedIn({unnamedImport, typed});
        openRootWindow();

        QVERIFY(waitForAccessible(u"Importado"_qs));
        QVERIFY(findByAccessibleName(window, u"Halvo \u00b7 https://a.example.com"_qs));
        QVERIFY(findByAccessibleName(window, u"https://b.example.com"_qs));

        // The first tile's bin removes it at once and opens nothing.
        clickAccessible(u"Remover"_qs);
        QTRY_VERIFY(!findByAccessibleName(window, u"Importado"_qs));
        QVERIFY(findByAccessibleName(window, u"Digitado"_qs));
        QVERIFY(!findByAccessibleName(window, u"Cancelar"_qs));

        clickAccessible(u"Adicionar workspace"_qs);
        QVERIFY(waitForAccessible(u"Entrar e listar projetos"_qs)); // opens on the import
        clickAccessible(u"Manual"_qs);
        QVERIFY(waitForAccessible(u"Nome do workspace"_qs));
        typeInto(findByAccessibleName(window, u"Nome do workspace"_qs), u"Rascunho"_qs);
        clickAccessible(u"Importar do Halvo"_qs);
        QVERIFY(waitForAccessible(u"Entrar e listar projetos"_qs));
        clickAccessible(u"Manual"_qs);
        QVERIFY(waitForAccessible(u"Nome do workspace"_qs));
        QCOMPARE(findByAccessibleName(window, u"Nome do workspace"_qs)->property("text").toString(),
                 QString());
        QCOMPARE(findByAccessibleName(window, u"URL do varnholt_bff"_qs)->property("text").toString(),
                 defaultBackendBaseUrl());

        clickAccessible(u"Importar do Halvo"_qs);
        QVERIFY(waitForAccessible(u"Entrar e listar projetos"_qs));
        retype(u"URL do varnholt_bff"_qs, backend.baseUrl());
        typeInto(findByAccessibleName(window, u"Varnholt Key"_qs), backend.key());
        typeInto(findByAccessibleName(window, u"E-mail"_qs), backend.email());
        typeInto(findByAccessibleName(window, u"Senha"_qs), backend.password());
        clickAccessible(u"Entrar e listar projetos"_qs);
        QVERIFY(waitForAccessible(u"Escolha o projeto do Halvo para este workspace:"_qs));
        QVERIFY(findByAccessibleName(window, u"Loja Online"_qs));
        clickAccessible(u"Pagamentos"_qs);

        // Reloaded underneath, then the home page of the import's session on top of the list (the
        // add page counted as the second page until then).
        QTRY_VERIFY_WITH_TIMEOUT(currentPage()->findChild<QObject *>(u"userLabel"_qs), 30000);
        QCOMPARE(depth(), 2);
        waitForPages();
        QQuickItem *user = findByAccessibleName(window, u"Ana Demo"_qs);
        QVERIFY(user && user->objectName() == u"userLabel"_qs);

        clickAccessible(u"Voltar"_qs);
        QTRY_COMPARE(depth(), 1);
        waitForPages();
        QVERIFY(waitForAccessible(u"Pagamentos"_qs));
        QVERIFY(findByAccessibleName(window, u"Pagamentos \u00b7 "_qs + backend.baseUrl()));
    }

    // A workspace's name and address come from the file (and from the backend, which named it),
    // the Halvo projects from the backend: drawn as plain text, so markup fetches nothing.
    void outsideTextIsNeverMarkup()
    {
        ScriptedServer images; // counts what a rich-text label would fetch
        QVERIFY(images.start());
        const QString tag = u"<img src=\"%1/x.png\">"_qs.arg(images.baseUrl());
        const Workspace hostile{newId(), tag + u"Loja"_qs, u"https://a.example.com"_qs,
                                WorkspaceSource::Halvo, u"p-1"_qs, tag + u"Projeto"_qs};
        seedSignedIn({hostile});
        openRootWindow();
        QVERIFY(waitForAccessible(tag + u"Loja"_qs));
        QCOMPARE(textsReadAsMarkup(window), QStringList());

        ScriptedServer proxy(backend.baseUrl());
        QVERIFY(proxy.start());
        const QJsonObject data{
            {u"projects"_qs, QJsonArray{QJsonObject{{u"id"_qs, u"p-9"_qs}, {u"name"_qs, tag + u"Halvo"_qs}}}}};
        proxy.failWhere(ScriptedServer::field(u"projects"_qs),
                        {200, "application/json",
                         QJsonDocument(QJsonObject{{u"data"_qs, data}}).toJson(QJsonDocument::Compact), {}});
        clickAccessible(u"Adicionar workspace"_qs);
        QVERIFY(waitForAccessible(u"Entrar e listar projetos"_qs));
        retype(u"URL do varnholt_bff"_qs, proxy.baseUrl());
        typeInto(findByAccessibleName(window, u"Varnholt Key"_qs), backend.key());
        typeInto(findByAccessibleName(window, u"E-mail"_qs), backend.email());
        typeInto(findByAccessibleName(window, u"Senha"_qs), backend.password());
        clickAccessible(u"Entrar e listar projetos"_qs);
        QVERIFY(waitForAccessible(tag + u"Halvo"_qs));
        QCOMPARE(textsReadAsMarkup(window), QStringList());

        QTest::qWait(200); // time for a fetch to arrive, were one under way
        QCOMPARE(images.requests.size(), 0);
    }

    // A name too long for the file is refused in the form, with the message under the fields, and
    // nothing is added.
    void manualFormShowsANameTooLong()
    {
        const Workspace kept{
            newId(),      u"Digitado"_qs, u"https://b.example.com"_qs, WorkspaceSource::Manual,
            std::nullopt, std::nullopt};
        seedSignedIn({kept});
        openRootWindow();
        clickAccessible(u"Adicionar workspace"_qs);
        clickAccessible(u"Manual"_qs);
        const QString name(workspace_limits::maxNameLength + 1, u'n');
        typeInto(waitForAccessible(u"Nome do workspace"_qs), name);
        typeInto(findByAccessibleName(window, u"Varnholt Key"_qs), u"k"_qs);
        clickAccessible(u"Salvar workspace"_qs);
        QVERIFY(waitForAccessible(*workspace_limits::nameProblem(name)));
        QCOMPARE(depth(), 2); // still on the form
        QCOMPARE(describe(store->load().workspaces), QStringList{describe(kept)});
    }

    void homeNamesTheUser_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("name") << std::optional<QString>(u"Bruna Lima"_qs) << "Bruna Lima";
        QTest::newRow("no name: the e-mail") << std::optional<QString>() << "bruna@x.com";
        QTest::newRow("empty name stays empty") << std::optional<QString>(u""_qs) << "";
        QTest::newRow("markup shown as typed") << std::optional<QString>(u"<b>Bruna</b>"_qs) << "<b>Bruna</b>";
    }

    void homeNamesTheUser()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, label);
        vek::VekSession session;
        session.id = u"u-1"_qs;
        session.email = u"bruna@x.com"_qs;
        session.name = name;

        const QVariantMap properties{{u"session"_qs, QVariant::fromValue(session)},
                                     {u"client"_qs, QVariant::fromValue(vek::VekClient())}};
        QVERIFY(loadQml(R"QML(
            import QtQuick
            import QtQuick.Controls
            import Vek.App
            ApplicationWindow {
                id: root
                required property var session
                required property var client
                width: 900; height: 600; visible: true
                StackView { id: stack; objectName: "pages"; anchors.fill: parent }
                Navigator { id: pageNavigator; stack: stack }
                Component {
                    id: home
                    VekHomeScreen { navigator: pageNavigator }
                }
                Component.onCompleted: stack.push(home, { client: root.client, session: root.session })
            })QML",
                        properties));

        QQuickItem *user = nullptr;
        QTRY_VERIFY((user = findByObjectName(window, u"userLabel"_qs)) != nullptr);
        QCOMPARE(user->property("text").toString(), label);
        QVERIFY(findByAccessibleName(window, u"Sair"_qs));
        QVERIFY(findByAccessibleName(window, u"Varnholt Vek"_qs));
        if (!label.isEmpty())
            QCOMPARE(findByAccessibleName(window, label), user);
        QCOMPARE(textsReadAsMarkup(window), QStringList());
    }
};

QTEST_MAIN(ShellWindowTest)
#include "tst_shell_window.moc"
