// The shell's state objects without a window: the sign-in gate, the workspace list, the login
// dialog and the two add forms, against the local backend and the Secret Service of the test
// session, each with a store on a temporary directory of its own.
#include "app/shell/app_settings.h"
#include "app/signin/auth_gate_state.h"
#include "app/signin/workspace_login_state.h"
#include "app/storage/workspace_limits.h"
#include "app/workspaces/add_workspace_halvo_state.h"
#include "app/workspaces/add_workspace_manual_state.h"
#include "app/workspaces/add_workspace_result.h"
#include "app/workspaces/workspace_list_state.h"
#include "common/dev_backend.h"
#include "common/scripted_server.h"
#include "tests/app/shell_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QSignalSpy>
#include <QtTest>

using namespace vek::app;
using vek::FormState;
using vek::test::describe;
using vek::test::newId;
using vektest::await;
using vek::test::ShellStore;

// The token and key tables below need three states in one cell: no value, an empty string and a
// text. A plain QString cannot carry them, because a null QString compares equal to an empty one,
// so the columns hold the optional itself.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Despite its name, this is the message for a missing URL, key, e-mail or password alike. The
// sign-in gate and the import form are both compared with it for exact equality, so a change of
// wording in either form has to be made here too.
const QString missingPassword = QStringLiteral("Preencha URL, chave, e-mail e senha.");

// Builds the value without storing it. The id is new on every call, so two workspaces of the same
// name and address still count as different entries.
Workspace manualWorkspace(const QString &name, const QString &baseUrl)
{
    // The fields are filled by position: the two empty optionals at the end are the project id and
    // project name, which an imported workspace carries.
    return Workspace{newId(), name, baseUrl, WorkspaceSource::Manual, std::nullopt, std::nullopt};
}

// Keeps the order of the list, so comparing the result checks the order and the number of
// workspaces as well as their names.
QStringList namesOf(const QList<Workspace> &workspaces)
{
    QStringList names;
    for (const Workspace &w : workspaces)
        names << w.name;
    return names;
}

// Names the complete set of secrets of a signed-in workspace. The tests compare it with everything
// the store's secrets hold, so a leftover secret of another workspace fails them as surely as a
// missing one.
QStringList secretNamesFor(const QString &id)
{
    // The comparison is between ordered lists, so the key's name has to stay in front of the
    // token's.
    return {WorkspaceStore::keySecretKey(id), WorkspaceStore::tokenSecretKey(id)};
}

// A backend that signs anyone in as a user of this name and lists these projects (by id and name),
// for names the local backend never sends.
std::unique_ptr<ScriptedServer> backendWithNames(const QString &userName,
                                                 const QList<std::pair<QString, QString>> &projects = {})
{
    // The script does not look at the credentials it is sent, so the tests can sign in here with
    // any non-blank values, such as those of fillSignIn().
    auto server = std::make_unique<ScriptedServer>();
    QJsonArray projectList;
    for (const auto &[id, name] : projects)
        projectList.append(QJsonObject{{u"id"_qs, id}, {u"name"_qs, name}});
    // The default-constructed QJsonValue is a JSON null: the user has no avatar, but the field is
    // present in the answer.
    const QJsonObject session{{u"id"_qs, u"u-1"_qs},          {u"token"_qs, u"t-1"_qs},
                              {u"email"_qs, u"ana@x.com"_qs}, {u"corporationId"_qs, u"c-1"_qs},
                              {u"name"_qs, userName},         {u"avatarUrl"_qs, QJsonValue()}};
    // Wraps a value the way GraphQL returns it, under "data" and the name of the requested field.
    // For a login the body is {"data":{"login":{...}}}, with status 200.
    const auto answer = [](const QString &field, const QJsonValue &value) {
        const QJsonObject data{{field, value}};
        return ScriptedServer::Answer{
            200,
            "application/json",
            QJsonDocument(QJsonObject{{u"data"_qs, data}}).toJson(QJsonDocument::Compact),
            {}};
    };
    // The script runs after this function has returned, so it captures the session, the projects
    // and the answer helper by value; references would dangle. A field other than these two gets a
    // GraphQL error, so an unexpected call fails at once instead of waiting for a reply.
    server->setScript([=](const ScriptedServer::Request &request) -> std::optional<ScriptedServer::Answer> {
        if (request.field == u"login"_qs)
            return answer(request.field, session);
        if (request.field == u"projects"_qs)
            return answer(request.field, projectList);
        return ScriptedServer::graphqlError(u"not scripted"_qs);
    });
    // QVERIFY leaves a function with a bare return, which does not compile in one that returns a
    // value. The helpers that return something therefore stop the whole executable with qFatal.
    if (!server->start())
        qFatal("the scripted backend cannot listen");
    return server;
}

// Works through property names, so the gate and the import form can share it. A misspelt name
// would not fail here: QObject::setProperty() would quietly create a dynamic property and leave
// the real input empty.
void fillSignIn(QObject &form, const QString &url)
{
    form.setProperty("url", url);
    form.setProperty("key", u"k"_qs);
    form.setProperty("email", u"ana@x.com"_qs);
    form.setProperty("password", u"pw"_qs);
}

} // namespace

// One local backend serves the whole class, while the stores are created inside the tests, so
// nothing saved by one test shows up in the next. Most cases follow one pattern: set the inputs as
// properties, attach signal spies, start the action, wait in the event loop, then look at both the
// form and the store.
class ShellStatesTest : public QObject
{
    Q_OBJECT

    DevBackend backend;

    // A gate on the store whose check has ended; true when it went straight to the list.
    static bool finishCheck(AuthGateState &gate)
    {
        // The spy has to exist before the check starts, or a request emitted during the call
        // itself would be missed.
        QSignalSpy replaced(&gate, &AuthGateState::workspaceListRequested);
        gate.checkExistingSession();
        // Either outcome ends the wait. On the way to the list the gate stays in its checking
        // state, so waiting for that alone would time out for a stored token; waiting for the
        // signal alone would time out whenever the form is shown.
        if (!QTest::qWaitFor([&] { return !gate.checking() || !replaced.isEmpty(); }))
            qFatal("the gate's check never ended");
        return !replaced.isEmpty();
    }

    // Runs the event loop until the form is idle, and returns at once if it already is. It tells
    // nothing about success: callers check the error text or a signal afterwards. It takes the
    // common base class, so the gate, the add forms and the dialog can all use it.
    static void waitIdle(FormState &form)
    {
        if (!QTest::qWaitFor([&] { return !form.busy(); }))
            qFatal("the form stayed busy");
    }

    // A list counts as busy from the moment it has a store, before any loading, so reload() has to
    // be called first; otherwise this waits until it times out and aborts the run.
    static void waitLoaded(WorkspaceListState &list)
    {
        if (!QTest::qWaitFor([&] { return !list.busy(); }))
            qFatal("the list never finished loading");
    }

    // A workspace of this backend saved by hand, with its key.
    Workspace saveBackendWorkspace(const ShellStore &store, const QString &name)
    {
        // Saving also makes the workspace the active one, so after several calls the last one is
        // active. The deletion and connection tests depend on that order. The returned copy
        // carries the generated id, which is needed to find its secrets.
        const Workspace workspace = manualWorkspace(name, backend.baseUrl());
        await(store->writeVarnholtKey(workspace.id, backend.key()));
        await(store->upsert(workspace));
        return workspace;
    }

    // Signs in through the login dialog's state, as the list's dialog would.
    WorkspaceLoginResult signInThroughDialog(const Workspace &workspace, const SecretText &key)
    {
        // Needs no store, because the dialog only hands its result on in a signal: writing the
        // token is left to the list, which gets the result through loginDialogClosed(). The key is
        // the one the list passed along with its request for the dialog.
        WorkspaceLoginState dialog;
        dialog.setWorkspace(workspace);
        dialog.setVarnholtKey(key);
        dialog.setProperty("email", backend.email());
        dialog.setProperty("password", backend.password());
        QSignalSpy signedIn(&dialog, &WorkspaceLoginState::signedIn);
        dialog.login();
        // A full sign-in gets 30 seconds here in place of the 5 that qWaitFor() allows by default.
        // If it fails, the dialog's own message goes into the abort text.
        if (!QTest::qWaitFor([&] { return !signedIn.isEmpty(); }, 30000))
            qFatal("the dialog's sign-in failed: %s", qPrintable(dialog.errorText()));
        return signedIn.first().first().value<WorkspaceLoginResult>();
    }

private slots:
    // When initTestCase() fails, Qt Test runs none of the test functions, so a backend that cannot
    // start gives one clear failure instead of one for every sign-in.
    void initTestCase() { QVERIFY2(backend.start(), qPrintable(backend.errorString())); }

    // ---- sign-in gate ------------------------------------------------------------------------

    void gateFirstStartShowsTheEmptyForm()
    {
        ShellStore store;
        AuthGateState gate;
        gate.setStore(store.get());
        // The gate is in its checking state before the check has even been started, so a user with
        // a stored token does not see the form flash up first.
        QVERIFY(gate.checking());
        QVERIFY(!finishCheck(gate));

        QCOMPARE(gate.property("url").toString(), defaultBackendBaseUrl());
        // A user who leaves the address as it is sends the key and the password there, so the
        // default has to be an encrypted one.
        QVERIFY(defaultBackendBaseUrl().startsWith(u"https://"_qs));
        // The property's name doubles as the failure message, which tells the three inputs apart
        // within the loop.
        for (const char *input : {"key", "email", "password"})
            QVERIFY2(gate.property(input).toString().isEmpty(), input);
        QVERIFY(gate.property("keyHidden").toBool());
        QVERIFY(gate.property("passwordHidden").toBool());
        QVERIFY(!gate.busy());
        QVERIFY(!gate.hasError());
        QVERIFY(!store.fileExists()); // looking creates nothing
    }

    // Only a non-empty cached token of the active workspace skips the form.
    void gateCheckSkipsTheFormOnlyForACachedToken_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("skips");
        QTest::newRow("token of the active workspace") << true << std::optional<QString>(u"t-1"_qs) << true;
        // The token does exist in the store, under the workspace's id, but that workspace is not
        // marked active. A gate that accepted the token of just any stored workspace would fail
        // this row.
        QTest::newRow("no active workspace, token of another")
            << false << std::optional<QString>(u"t-1"_qs) << false;
        QTest::newRow("active workspace without token") << true << std::optional<QString>() << false;
        QTest::newRow("active workspace with empty token") << true << std::optional<QString>(u""_qs) << false;
    }

    void gateCheckSkipsTheFormOnlyForACachedToken()
    {
        QFETCH(bool, active);
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, skips);

        ShellStore store;
        const Workspace workspace = manualWorkspace(u"W"_qs, u"https://w.example.com"_qs);
        // One workspace is stored in every row; the "active" column decides only whether its id is
        // also recorded as the active one.
        await(store->saveAll({workspace}, active ? std::optional<QString>(workspace.id) : std::nullopt));
        if (token)
            await(store->writeCachedToken(workspace.id, *token));

        AuthGateState gate;
        gate.setStore(store.get());
        QCOMPARE(finishCheck(gate), skips);
        // Going to the list, the gate keeps its busy indicator until it is replaced.
        QCOMPARE(gate.checking(), skips);
    }

    // A store that cannot reach its directory must not leave the gate spinning for ever.
    void gateCheckFailureShowsTheFormWithTheReason()
    {
        // Declared first, so it is destroyed last: the store works on a path below this directory,
        // and the gate in turn is given a pointer to the store.
        QTemporaryDir root;
        WorkspaceStore store({}, vek::test::providerFor(vek::test::unusableDirectory(root)));
        AuthGateState gate;
        gate.setStore(&store);
        // A false result means that the gate stayed on the form. The checks after it establish
        // that the failure also ended the checking state and left a text to show, so the user can
        // still sign in by hand.
        QVERIFY(!finishCheck(gate));
        QVERIFY(!gate.checking());
        QVERIFY(gate.hasError());
        QVERIFY(!gate.errorText().isEmpty());
    }

    // Each row spoils the required inputs in one way and leaves the others filled, so a check that
    // forgot one of them fails in the row named after it.
    void gateLoginRequiresAllFourInputs_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        // The key lies in the collapsed "Avançado": a user who never opens it gets the message.
        QTest::newRow("only e-mail and password") << defaultBackendBaseUrl() << ""
                                                  << "ana@x.com"
                                                  << "pw";
        QTest::newRow("e-mail of blanks") << defaultBackendBaseUrl() << "k"
                                          << "   "
                                          << "pw";
        QTest::newRow("URL cleared to blanks") << " \t"
                                               << "k"
                                               << "ana@x.com"
                                               << "pw";
        QTest::newRow("key of blanks") << defaultBackendBaseUrl() << "  "
                                       << "ana@x.com"
                                       << "pw";
        // The password is tested empty but not as blanks. Unlike the other inputs it is sent
        // exactly as typed, as the dialog test with a leading blank shows, so blanks may be part
        // of it.
        QTest::newRow("no password") << defaultBackendBaseUrl() << "k"
                                     << "ana@x.com"
                                     << "";
    }

    void gateLoginRequiresAllFourInputs()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(QString, email);
        QFETCH(QString, password);
        ShellStore store;
        AuthGateState gate;
        gate.setStore(store.get());
        QVERIFY(!finishCheck(gate));
        gate.setProperty("url", url);
        gate.setProperty("key", key);
        gate.setProperty("email", email);
        gate.setProperty("password", password);

        // Attached after the inputs are set and before the login. If it stays empty, the gate did
        // not even become busy for a moment, so the refusal came before any request. It also comes
        // within the call, which is why the message can be checked without waiting.
        QSignalSpy busy(&gate, &FormState::busyChanged);
        gate.login();
        QCOMPARE(gate.errorText(), missingPassword);
        QVERIFY(busy.isEmpty());
        QVERIFY(!store.fileExists());
        // What was typed stays.
        QCOMPARE(gate.property("email").toString(), email);
    }

    void gateWrongPasswordShowsTheBackendMessageAndStoresNothing()
    {
        ShellStore store;
        AuthGateState gate;
        gate.setStore(store.get());
        QVERIFY(!finishCheck(gate));
        gate.setProperty("url", backend.baseUrl());
        gate.setProperty("key", backend.key());
        gate.setProperty("email", backend.email());
        gate.setProperty("password", u"not the password"_qs);
        // Stays empty to the end: a refused sign-in must leave the user on the form, where the
        // wrong password is still in its input for correcting.
        QSignalSpy replaced(&gate, &AuthGateState::workspaceListRequested);

        gate.login();
        // login() returns while the request is still under way. Checking the busy state here also
        // makes sure that waitIdle() really waits for the answer and does not pass because nothing
        // was started.
        QVERIFY(gate.busy());
        waitIdle(gate);
        QCOMPARE(gate.errorText(), u"Exception: Credenciais inválidas"_qs);
        QVERIFY(replaced.isEmpty());
        QCOMPARE(gate.property("password").toString(), u"not the password"_qs);
        // Neither the file nor a single secret may exist after a refused sign-in, so the key must
        // not be stored until the backend has accepted the credentials.
        QVERIFY(!store.fileExists());
        QCOMPARE(store.secretNames(), QStringList());
    }

    void gateSignInStoresTheWorkspaceAndTheNextStartSkipsTheForm()
    {
        ShellStore store;
        AuthGateState gate;
        gate.setStore(store.get());
        QVERIFY(!finishCheck(gate));
        // The blanks around the address and the key are there to be removed: further down, the
        // saved values are compared with the backend's own, which have none.
        gate.setProperty("url", u"  "_qs + backend.baseUrl() + u" "_qs);
        gate.setProperty("key", u" "_qs + backend.key() + u"\t"_qs);
        gate.setProperty("email", u"  "_qs + backend.email().toUpper() + u" "_qs); // the backend ignores case
        gate.setProperty("password", backend.password());
        // A failed attempt first: its message goes when the next sign-in starts.
        gate.setProperty("key", QString());
        // Without a key this attempt is refused inside the call, so its message can be checked on
        // the next line with no wait.
        gate.login();
        QVERIFY(gate.hasError());
        gate.setProperty("key", u" "_qs + backend.key() + u"\t"_qs);

        QSignalSpy replaced(&gate, &AuthGateState::workspaceListRequested);
        gate.login();
        // The old message has to be gone when login() returns, before the backend has answered.
        QVERIFY(!gate.hasError());
        // The store is read right after this signal and the return to idle, so the workspace, its
        // key and its token must all be written by then.
        QTRY_COMPARE_WITH_TIMEOUT(replaced.size(), 1, 30000);
        waitIdle(gate);

        const WorkspaceLoadResult loaded = store.load();
        QCOMPARE(loaded.workspaces.size(), 1);
        const Workspace &saved = loaded.workspaces.first();
        // The gate has no input for a name: this one comes from the session that the backend
        // returned.
        QCOMPARE(saved.name, u"Ana Demo"_qs);
        QCOMPARE(saved.baseUrl, backend.baseUrl());
        QCOMPARE(saved.source, WorkspaceSource::Manual);
        QVERIFY(!saved.halvoProjectId && !saved.halvoProjectName);
        // The id has to be a random UUID in lower case without braces: 32 hexadecimal digits and 4
        // hyphens make the 36 characters checked below, while QUuid's default text form adds
        // braces and has 38. The names of the workspace's secrets are made from this id.
        QVERIFY(QUuid::fromString(saved.id).version() == QUuid::Random);
        QCOMPARE(saved.id, saved.id.toLower());
        QCOMPARE(saved.id.size(), 36);
        QCOMPARE(loaded.activeWorkspaceId, std::optional<QString>(saved.id));
        // Compared inside QVERIFY, where a failure prints the expression. QCOMPARE would print
        // both values, and with them the key, into the test log.
        QVERIFY(await(store->readVarnholtKey(saved.id)) == std::optional<QString>(backend.key()));
        const auto token = await(store->readCachedToken(saved.id));
        QVERIFY(token && !token->isEmpty());
        QCOMPARE(store.secretNames(), secretNamesFor(saved.id));

        // A second gate on the same store stands for the next start of the app. It shares nothing
        // with the first one, so it can find the token only by way of the store.
        AuthGateState nextStart;
        nextStart.setStore(store.get());
        QVERIFY(finishCheck(nextStart));
    }

    // The gate may go while the sign-in is under way: the workspace is still saved, and the gone
    // gate is not touched.
    void gateGoneDuringSignInStillSavesTheWorkspace()
    {
        ShellStore store;
        // Created on the heap so that it can be deleted in the middle of its own sign-in. The
        // store is a local of the test and outlives the operation, which still has to write to it.
        auto *gate = new AuthGateState;
        gate->setStore(store.get());
        gate->setProperty("url", backend.baseUrl());
        gate->setProperty("key", backend.key());
        gate->setProperty("email", backend.email());
        gate->setProperty("password", backend.password());
        gate->login();
        // The event loop has not run since login() returned, so the answer cannot have been
        // handled yet: the rest of the sign-in takes place without the gate.
        delete gate;
        // No object is left that could signal the end, so the test reads the store again and again
        // until the workspace appears.
        QTRY_VERIFY_WITH_TIMEOUT(store.load().workspaces.size() == 1, 30000);
    }

    // The session's name becomes the workspace's name. The user cannot change what the backend
    // sends, so a name too long is shortened (with an ellipsis) rather than undo the sign-in.
    void gateShortensASessionNameTooLong_data()
    {
        QTest::addColumn<QString>("sessionName");
        QTest::addColumn<QString>("savedName");
        const qsizetype limit = workspace_limits::maxNameLength;
        // The limit counts characters, not QString's 16-bit units. The globe takes two units, so
        // this name is limit + 1 units long but has exactly limit characters, and it must be saved
        // unchanged.
        const QString atLimit = QString(limit - 1, u'a') + u"🌐"_qs;
        QTest::newRow("at the limit") << atLimit << atLimit;
        // The ellipsis counts towards the limit: limit + 1 letters become limit - 1 letters and
        // the ellipsis, which is limit characters again. In the long name below, limit - 2
        // letters, the globe and the ellipsis add up to the same number.
        QTest::newRow("one over") << QString(limit + 1, u'b') << QString(limit - 1, u'b') + u"…"_qs;
        // The astral character straddles the cut: it goes whole.
        QTest::newRow("600 KB") << QString(limit - 2, u'c') + u"🌐"_qs + QString(600 * 1024, u'c')
                                << QString(limit - 2, u'c') + u"🌐…"_qs;
    }

    void gateShortensASessionNameTooLong()
    {
        QFETCH(QString, sessionName);
        QFETCH(QString, savedName);
        const auto server = backendWithNames(sessionName);
        ShellStore store;
        AuthGateState gate;
        gate.setStore(store.get());
        QVERIFY(!finishCheck(gate));
        // Comes after the check has ended, the state in which a user would start typing.
        fillSignIn(gate, server->baseUrl());
        QSignalSpy replaced(&gate, &AuthGateState::workspaceListRequested);
        gate.login();
        QTRY_COMPARE_WITH_TIMEOUT(replaced.size(), 1, 30000);
        QCOMPARE(namesOf(store.load().workspaces), QStringList{savedName});
    }

    // A URL too long is refused before anything is sent: the workspace could not be kept with it.
    void aUrlTooLongIsRefusedBeforeSigningIn_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("sign-in gate") << u"gate"_qs;
        QTest::newRow("Halvo import") << u"halvo"_qs;
    }

    void aUrlTooLongIsRefusedBeforeSigningIn()
    {
        QFETCH(QString, form);
        // The project is there so that the import form would succeed if it did send its requests;
        // the refusal then cannot be mistaken for a failure of the backend.
        const auto server = backendWithNames(u"Ana"_qs, {{u"p-1"_qs, u"P"_qs}});
        const QString prefix = server->baseUrl() + u"/"_qs;
        // The filler makes the address exactly one character too long, whatever port the server
        // got. With a prefix of 23 characters it is the maximum minus 22 letters long, which
        // together gives the maximum plus 1.
        const QString url = prefix + QString(workspace_limits::maxUrlLength + 1 - prefix.size(), u'u');
        ShellStore store;
        AuthGateState gate;
        AddWorkspaceHalvoState halvo;
        // The cast gives both branches a common type; the two classes are siblings, and the
        // conditional would not compile without it. The base reference serves for the inputs, the
        // busy signal and the error text, while login() is called on the concrete object.
        FormState &state = form == u"gate"_qs ? static_cast<FormState &>(gate) : halvo;
        gate.setStore(store.get());
        halvo.setStore(store.get());
        if (form == u"gate"_qs)
            QVERIFY(!finishCheck(gate));
        fillSignIn(state, url);
        QSignalSpy busy(&state, &FormState::busyChanged);
        form == u"gate"_qs ? gate.login() : halvo.login();
        // The message has to name the limit, so that the user knows how far to shorten the
        // address.
        QVERIFY2(state.errorText().contains(QString::number(workspace_limits::maxUrlLength)),
                 qPrintable(state.errorText()));
        QVERIFY(busy.isEmpty());
        // Looking at once is enough: the form did not become busy, so no request is still on its
        // way that could arrive later.
        QCOMPARE(server->requests.size(), 0);
        QVERIFY(!store.fileExists());
    }

    // An address with a user and password would keep the password in the workspaces file and on
    // the tile; one with a query or a fragment would send "/graphql" inside them. Every form that
    // saves an address refuses them before anything is sent or stored.
    void aUrlWithCredentialsQueryOrFragmentIsRefused_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("suffix"); // how the server's own address is spoilt
        QTest::addColumn<QString>("named");  // a word the message must hold
        // Three forms with three kinds of address give nine rows, with the form's name in front so
        // that a failure shows which one let the address through.
        for (const QString &form : {u"gate"_qs, u"halvo"_qs, u"manual"_qs}) {
            QTest::addRow("%s, user and password", qPrintable(form)) << form << u"userinfo"_qs << u"senha"_qs;
            QTest::addRow("%s, query", qPrintable(form)) << form << u"?a=b"_qs << u"consulta"_qs;
            QTest::addRow("%s, fragment", qPrintable(form)) << form << u"#x"_qs << u"fragmento"_qs;
        }
    }

    void aUrlWithCredentialsQueryOrFragmentIsRefused()
    {
        QFETCH(QString, form);
        QFETCH(QString, suffix);
        QFETCH(QString, named);
        const auto server = backendWithNames(u"Ana"_qs, {{u"p-1"_qs, u"P"_qs}});
        QString url = server->baseUrl() + suffix;
        if (suffix == u"userinfo"_qs)
            url = server->baseUrl().replace(u"://"_qs, u"://ana:segredo@"_qs);
        ShellStore store;
        AuthGateState gate;
        AddWorkspaceHalvoState halvo;
        AddWorkspaceManualState manual;
        gate.setStore(store.get());
        halvo.setStore(store.get());
        manual.setStore(store.get());
        // Points to the manual form unless the row names another. As in the test above, the base
        // class is enough for the spies and messages, and the action itself is called on the
        // concrete form.
        FormState *state = &manual;
        if (form == u"gate"_qs) {
            QVERIFY(!finishCheck(gate));
            state = &gate;
        } else if (form == u"halvo"_qs) {
            state = &halvo;
        }
        // The manual form asks for a name and has no e-mail or password, so fillSignIn() does not
        // suit it. All its required inputs are filled, or the message about missing inputs would
        // come instead of the one under test.
        if (form == u"manual"_qs) {
            manual.setProperty("name", u"Loja"_qs);
            manual.setProperty("url", url);
            manual.setProperty("key", u"k"_qs);
        } else {
            fillSignIn(*state, url);
        }
        QSignalSpy busy(state, &FormState::busyChanged);
        if (form == u"gate"_qs)
            gate.login();
        else if (form == u"halvo"_qs)
            halvo.login();
        else
            manual.save();
        QVERIFY2(state->errorText().contains(named), qPrintable(state->errorText()));
        // The message may quote part of the address to explain the refusal, but the password typed
        // into it must not appear on the screen.
        QVERIFY2(!state->errorText().contains(u"segredo"_qs), "the message repeats the password");
        QVERIFY(busy.isEmpty());
        QCOMPARE(server->requests.size(), 0);
        QVERIFY(!store.fileExists());
    }

    // ---- manual add ----------------------------------------------------------------------------

    // A name or URL at its limit is saved (blanks around it do not count); one character more is
    // refused with a message before anything is stored.
    void manualSaveRefusesANameOrUrlTooLong_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("refusedFor"); // the limit named in the message; 0: saved
        // The same numbers build the inputs and serve as the expected limit in the message, so the
        // table stays right when a limit changes.
        const int name = int(workspace_limits::maxNameLength);
        const int url = int(workspace_limits::maxUrlLength);
        const QString https = u"https://"_qs;
        // With its three blanks this name is longer than the limit as typed. It passes only if the
        // form trims it first and measures it afterwards.
        QTest::newRow("name at the limit, blanks around")
            << u"  "_qs + QString(name, u'n') + u" "_qs << https + u"x"_qs << 0;
        QTest::newRow("name one over") << QString(name + 1, u'n') << https + u"x"_qs << name;
        QTest::newRow("URL at the limit") << u"Loja"_qs << https + QString(url - https.size(), u'u') << 0;
        QTest::newRow("URL one over") << u"Loja"_qs << https + QString(url + 1 - https.size(), u'u') << url;
    }

    void manualSaveRefusesANameOrUrlTooLong()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(int, refusedFor);
        ShellStore store;
        AddWorkspaceManualState form;
        form.setStore(store.get());
        form.setProperty("name", name);
        form.setProperty("url", url);
        form.setProperty("key", u"k"_qs);
        QSignalSpy saved(&form, &AddWorkspaceManualState::saved);
        QSignalSpy busy(&form, &FormState::busyChanged);
        form.save();
        // A refused row ends here, with the message, the file and the secrets all checked at once
        // because nothing was started. The accepted rows go on to wait for the save.
        if (refusedFor) {
            QVERIFY2(form.errorText().contains(QString::number(refusedFor)), qPrintable(form.errorText()));
            QVERIFY(busy.isEmpty());
            QVERIFY(!store.fileExists());
            QCOMPARE(store.secretNames(), QStringList());
            return;
        }
        QTRY_COMPARE(saved.size(), 1);
        const WorkspaceLoadResult loaded = store.load();
        QCOMPARE(loaded.workspaces.size(), 1);
        QCOMPARE(loaded.workspaces.first().name, name.trimmed());
        QCOMPARE(loaded.workspaces.first().baseUrl, url);
    }

    void manualSaveRequiresNameUrlAndKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("name of blanks") << "   " << defaultBackendBaseUrl() << "k";
        QTest::newRow("URL cleared") << "Loja"
                                     << ""
                                     << "k";
        // The address starts out with the default, so a form left untouched lacks just the name
        // and the key; an empty address needs a user who cleared it.
        QTest::newRow("no key") << "Loja" << defaultBackendBaseUrl() << "";
    }

    void manualSaveRequiresNameUrlAndKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, key);
        ShellStore store;
        AddWorkspaceManualState form;
        form.setStore(store.get());
        QCOMPARE(form.property("url").toString(), defaultBackendBaseUrl());
        form.setProperty("name", name);
        form.setProperty("url", url);
        form.setProperty("key", key);
        QSignalSpy busy(&form, &FormState::busyChanged);
        form.save();
        QCOMPARE(form.errorText(), u"Preencha nome, URL e chave."_qs);
        QVERIFY(busy.isEmpty());
        QVERIFY(!store.fileExists());
    }

    void manualSaveStoresAnActiveWorkspaceWithoutToken()
    {
        ShellStore store;
        AddWorkspaceManualState form;
        form.setStore(store.get());
        // The quotation marks have to come back unchanged from the workspaces file, so this name
        // also tests how it escapes text. The blanks at both ends are trimmed.
        form.setProperty("name", u"  Loja \"QA\"  "_qs);
        form.setProperty("url", u" not even a URL "_qs); // stored as typed, never tried
        form.setProperty("key", u"  k-1  "_qs);
        QSignalSpy saved(&form, &AddWorkspaceManualState::saved);
        form.save();
        QTRY_COMPARE(saved.size(), 1);
        waitIdle(form);
        // The manual form asks for no credentials, so its result carries no session. The list
        // relies on this to tell a manual add from an import.
        QVERIFY(!saved.first().first().value<AddWorkspaceResult>().signedIn());

        // The same name and URL again make a second workspace.
        form.save();
        // The spy counts both saves, hence 2. The form has kept its inputs after the first save,
        // and nothing is typed again.
        QTRY_COMPARE(saved.size(), 2);

        const WorkspaceLoadResult loaded = store.load();
        QCOMPARE(loaded.workspaces.size(), 2);
        const Workspace first = loaded.workspaces.at(0);
        const Workspace second = loaded.workspaces.at(1);
        QCOMPARE(first.name, u"Loja \"QA\""_qs);
        QCOMPARE(first.baseUrl, u"not even a URL"_qs);
        QCOMPARE(first.source, WorkspaceSource::Manual);
        QVERIFY(first.id != second.id);
        // The workspace saved last becomes the active one, even though its name and address equal
        // the first one's.
        QCOMPARE(loaded.activeWorkspaceId, std::optional<QString>(second.id));
        QVERIFY(await(store->readVarnholtKey(first.id)) == std::optional<QString>(u"k-1"_qs));
        // The ids are random, so which of the two key names comes first differs from run to run;
        // sorting puts them in the order in which the store's secrets are listed. The exact
        // comparison also shows that no token was written.
        QStringList keysOnly{WorkspaceStore::keySecretKey(first.id), WorkspaceStore::keySecretKey(second.id)};
        keysOnly.sort();
        QCOMPARE(store.secretNames(), keysOnly);

        // Active without a token: the next start shows the sign-in form.
        AuthGateState nextStart;
        nextStart.setStore(store.get());
        QVERIFY(!finishCheck(nextStart));
    }

    void manualSaveFailureKeepsTheFormAndClearsBusy()
    {
        QTemporaryDir root;
        WorkspaceStore store({}, vek::test::providerFor(vek::test::unusableDirectory(root)));
        AddWorkspaceManualState form;
        form.setStore(&store);
        // The address is not set here: the default one stands in its input, so the form passes the
        // check for required inputs and the save fails in the store, which is the case under test.
        form.setProperty("name", u"Loja"_qs);
        form.setProperty("key", u"k"_qs);
        QSignalSpy saved(&form, &AddWorkspaceManualState::saved);
        form.save();
        // The save starts and fails later, so the form must come back from busy by itself;
        // otherwise the user could not try again.
        QVERIFY(form.busy());
        waitIdle(form);
        QVERIFY(form.hasError());
        QVERIFY(!form.errorText().isEmpty());
        QVERIFY(saved.isEmpty());
        QCOMPARE(form.property("name").toString(), u"Loja"_qs);
    }

    // ---- import from Halvo ---------------------------------------------------------------------

    void halvoSignInFailuresStayInTheSignInPhase_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("e-mail of blanks") << "vek-dev-key"
                                          << "  "
                                          << "x" << missingPassword;
        // The key in this row has to be the one that the backend accepts. With a wrong key the
        // message of the last row would appear instead, and the password would not be tested.
        QTest::newRow("wrong password") << "vek-dev-key"
                                        << "dev@varnholt.test"
                                        << "wrong" << u"Exception: Credenciais inválidas"_qs;
        QTest::newRow("wrong key") << "not-the-key"
                                   << "dev@varnholt.test"
                                   << "vek-dev-password"
                                   << u"Exception: varnholt_bff error (401): invalid Varnholt key"_qs;
    }

    void halvoSignInFailuresStayInTheSignInPhase()
    {
        QFETCH(QString, key);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        ShellStore store;
        AddWorkspaceHalvoState form;
        form.setStore(store.get());
        QCOMPARE(form.property("url").toString(), defaultBackendBaseUrl());
        form.setProperty("url", backend.baseUrl());
        form.setProperty("key", key);
        form.setProperty("email", email);
        form.setProperty("password", password);
        form.login();
        // Serves both kinds of row: with a blank e-mail the form is refused within the call and is
        // already idle, while the other rows wait here for the backend's answer.
        waitIdle(form);
        QCOMPARE(form.errorText(), message);
        // The form must not move on to choosing a project, and the inputs stay filled for another
        // attempt.
        QVERIFY(!form.signedIn());
        QCOMPARE(form.property("password").toString(), password);
        QVERIFY(!store.fileExists());
        QCOMPARE(store.secretNames(), QStringList());
    }

    void halvoImportStoresKeyTokenAndWorkspaceAndHandsOnTheSession()
    {
        ShellStore store;
        AddWorkspaceHalvoState form;
        form.setStore(store.get());
        form.setProperty("url", u" "_qs + backend.baseUrl() + u" "_qs);
        form.setProperty("key", backend.key() + u" "_qs);
        form.setProperty("email", backend.email());
        form.setProperty("password", backend.password());
        form.login();
        QVERIFY(form.busy());
        waitIdle(form);
        QVERIFY2(form.signedIn(), qPrintable(form.errorText()));

        HalvoProjectListModel *projects = form.projects();
        QStringList names;
        for (int row = 0; row < projects->rowCount(); ++row)
            names << projects->index(row).data(HalvoProjectListModel::NameRole).toString();
        // The projects appear in the order in which the backend sends them. The row taken next,
        // index 1, is therefore "Pagamentos".
        QCOMPARE(names, (QStringList{u"Loja Online"_qs, u"Pagamentos"_qs, u"Logística"_qs}));
        const auto project =
            projects->index(1).data(HalvoProjectListModel::ProjectRole).value<vek::VekProject>();

        // The fields no longer matter once signed in.
        form.setProperty("url", u"https://elsewhere.example.com"_qs);
        form.setProperty("key", u"other"_qs);

        // From here on the form has to work with the address and key it signed in with. The inputs
        // now hold other values, and the saved workspace is compared with the backend's below.
        QSignalSpy imported(&form, &AddWorkspaceHalvoState::imported);
        form.selectProject(project);
        QVERIFY(form.busy());
        form.selectProject(project); // a second click while saving has no effect
        QTRY_VERIFY_WITH_TIMEOUT(!imported.isEmpty(), 30000);
        waitIdle(form);
        // Counted again after the form is idle: the wait above ends with the first import, and one
        // started by the second click would show up here.
        QCOMPARE(imported.size(), 1);
        const auto result = imported.first().first().value<AddWorkspaceResult>();
        QVERIFY(result.signedIn());
        QCOMPARE(result.session->email, backend.email());
        QVERIFY(result.client->isBound());

        const WorkspaceLoadResult loaded = store.load();
        QCOMPARE(loaded.workspaces.size(), 1);
        const Workspace saved = loaded.workspaces.first();
        // Compares all the fields in one text, joined with "|": id, name, address, source, project
        // id and project name. The project's name appears twice because it also becomes the name
        // of the workspace.
        QCOMPARE(describe(saved), QStringList({saved.id, u"Pagamentos"_qs, backend.baseUrl(), u"halvo"_qs,
                                               project.id, u"Pagamentos"_qs})
                                      .join(u'|'));
        QCOMPARE(loaded.activeWorkspaceId, std::optional<QString>(saved.id));
        QVERIFY(await(store->readVarnholtKey(saved.id)) == std::optional<QString>(backend.key()));
        // The stored token must be the very one of the session handed on, so the next start
        // continues the session that the home page is using now.
        QVERIFY(await(store->readCachedToken(saved.id)) == std::optional<QString>(result.session->token));

        // The client handed on really is signed in.
        const QList<vek::VekProject> seen = await(result.client->getProjects());
        QCOMPARE(seen.size(), 3);

        AuthGateState nextStart;
        nextStart.setStore(store.get());
        QVERIFY(finishCheck(nextStart));
    }

    // A project name from the backend that is too long to keep is refused with a message when the
    // project is chosen: nothing is stored, and the form stays signed in for another choice.
    void halvoImportRefusesAProjectNameTooLong()
    {
        const qsizetype limit = workspace_limits::maxNameLength;
        const QString atLimit(limit, u'p');
        // The projects stand in the order in which the rows are used below: about 600,000
        // characters, one over the limit, and exactly at the limit.
        const auto server = backendWithNames(u"Ana"_qs, {{u"p-huge"_qs, QString(600 * 1024, u'h')},
                                                         {u"p-over"_qs, QString(limit + 1, u'o')},
                                                         {u"p-limit"_qs, atLimit}});
        ShellStore store;
        AddWorkspaceHalvoState form;
        form.setStore(store.get());
        fillSignIn(form, server->baseUrl());
        form.login();
        waitIdle(form);
        QVERIFY2(form.signedIn(), qPrintable(form.errorText()));
        // Reads the project from the model in the same way as a click in the list would pass it
        // on, so the long names travel the whole path from the backend's answer to the form.
        const auto projectAt = [&](int row) {
            return form.projects()
                ->index(row)
                .data(HalvoProjectListModel::ProjectRole)
                .value<vek::VekProject>();
        };

        QSignalSpy imported(&form, &AddWorkspaceHalvoState::imported);
        // Both choices are made in the same signed-in form, one after the other, so the first
        // refusal must not get in the way of the second, nor of the accepted choice after the
        // loop.
        for (int row : {0, 1}) {
            form.selectProject(projectAt(row));
            waitIdle(form);
            QVERIFY2(form.errorText().contains(QString::number(limit)) &&
                         form.errorText().contains(u"projeto"_qs),
                     qPrintable(form.errorText()));
            QVERIFY(form.signedIn());
            QVERIFY(imported.isEmpty());
            QVERIFY(!store.fileExists());
            QCOMPARE(store.secretNames(), QStringList());
        }

        form.selectProject(projectAt(2));
        QTRY_COMPARE_WITH_TIMEOUT(imported.size(), 1, 30000);
        const QList<Workspace> saved = store.load().workspaces;
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().name, atLimit);
        // The workspace's name and the project's name are both kept at full length: at the limit
        // nothing is cut, unlike the name of a session, which is shortened when it is too long.
        QCOMPARE(saved.first().halvoProjectName, std::optional(atLimit));
    }

    // ---- workspace list --------------------------------------------------------------------------

    void listShowsTheStoredWorkspacesInOrder()
    {
        ShellStore store;
        // The workspace's own name differs from the project's name, so the detail text below shows
        // which of the two it is made from.
        const Workspace imported{
            newId(), u"Loja"_qs,       u"https://a.example.com"_qs, WorkspaceSource::Halvo,
            u"p"_qs, u"Loja Online"_qs};
        // An imported workspace without a project name: its detail text has to fall back on a
        // general word instead of starting with the separator.
        const Workspace unnamed{
            newId(),      u"Sem nome"_qs, u"https://b.example.com"_qs, WorkspaceSource::Halvo,
            std::nullopt, std::nullopt};
        const Workspace typed = manualWorkspace(u"Manual"_qs, u"https://c.example.com"_qs);
        await(store->saveAll({imported, unnamed, typed}, std::nullopt));

        WorkspaceListState list;
        list.setStore(store.get());
        QVERIFY(list.busy()); // the busy indicator is what shows first
        list.reload();
        waitLoaded(list);
        WorkspaceListModel *model = list.workspaces();
        QCOMPARE(model->property("count").toInt(), 3);
        QStringList details;
        for (int row = 0; row < 3; ++row)
            details << model->index(row).data(WorkspaceListModel::DetailRole).toString();
        // Three cases of the second line of a tile: project name and address, "Halvo" and address
        // when the project has no name, and the bare address for a workspace added by hand.
        QCOMPARE(details,
                 (QStringList{u"Loja Online \u00b7 https://a.example.com"_qs,
                              u"Halvo \u00b7 https://b.example.com"_qs, u"https://c.example.com"_qs}));
        QVERIFY(model->index(0).data(WorkspaceListModel::IsHalvoRole).toBool());
        QVERIFY(!model->index(2).data(WorkspaceListModel::IsHalvoRole).toBool());
    }

    void listLoadFailureEndsBusyWithAMessage()
    {
        QTemporaryDir root;
        WorkspaceStore store({}, vek::test::providerFor(vek::test::unusableDirectory(root)));
        WorkspaceListState list;
        list.setStore(&store);
        // The list has no error text of its own to look at as the forms do; it reports a failure
        // through this signal, and exactly one message is expected for one failed load.
        QSignalSpy messages(&list, &WorkspaceListState::message);
        list.reload();
        waitLoaded(list);
        QCOMPARE(messages.size(), 1);
        QVERIFY(!messages.first().first().toString().isEmpty());
    }

    void listDeleteRemovesTheEntryAndBothSecrets()
    {
        ShellStore store;
        const Workspace kept = saveBackendWorkspace(store, u"Mantido"_qs);
        // Saved last and therefore active. Removing it also tests that the store does not keep the
        // id of a workspace that no longer exists.
        const Workspace doomed = saveBackendWorkspace(store, u"Removido"_qs);
        // Both workspaces get a token, so the removal has two secrets to delete and two to leave
        // alone.
        await(store->writeCachedToken(doomed.id, u"t"_qs));
        await(store->writeCachedToken(kept.id, u"t"_qs));

        WorkspaceListState list;
        list.setStore(store.get());
        list.reload();
        waitLoaded(list);
        list.remove(doomed);
        // Removing goes on after the call returns, so the test waits for the row to disappear from
        // the model.
        QTRY_COMPARE(list.workspaces()->property("count").toInt(), 1);
        waitLoaded(list);

        const WorkspaceLoadResult loaded = store.load();
        QCOMPARE(namesOf(loaded.workspaces), QStringList{u"Mantido"_qs});
        QVERIFY(!loaded.activeWorkspaceId); // it was the active one
        QCOMPARE(store.secretNames(), secretNamesFor(kept.id));

        list.remove(kept);
        QTRY_COMPARE(list.workspaces()->property("count").toInt(), 0);
        // Checked with no further wait: by the time the last row is gone, its secrets must be gone
        // too.
        QCOMPARE(store.secretNames(), QStringList());
    }

    void listWithoutAUsableKeyShowsTheMessageAndNoDialog_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::newRow("no key") << std::optional<QString>();
        QTest::newRow("empty key") << std::optional<QString>(u""_qs);
    }

    void listWithoutAUsableKeyShowsTheMessageAndNoDialog()
    {
        QFETCH(std::optional<QString>, key);
        ShellStore store;
        const Workspace workspace = manualWorkspace(u"Sem chave"_qs, backend.baseUrl());
        await(store->upsert(workspace));
        // Without a value no key is written, which leaves the workspace with no secret at all. The
        // other row stores an empty key, which exists but is of no more use for signing in.
        if (key)
            await(store->writeVarnholtKey(workspace.id, *key));

        WorkspaceListState list;
        list.setStore(store.get());
        QSignalSpy messages(&list, &WorkspaceListState::message);
        QSignalSpy dialogs(&list, &WorkspaceListState::loginDialogRequested);
        // This is the list's own connect(), which opens a workspace, and not QObject::connect().
        // It takes the workspace itself, so the list need not have been loaded first.
        list.connect(workspace);
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(),
                 u"Este workspace não tem uma Varnholt Key salva. Remova-o e adicione de novo."_qs);
        QVERIFY(dialogs.isEmpty());
    }

    void listConnectCachesTheTokenAndLeavesTheActiveWorkspace()
    {
        ShellStore store;
        // Saved before the other one, so the workspace to be connected is not the active one.
        // Saved the other way round, the last check would pass even if connecting did change the
        // active workspace.
        const Workspace target = saveBackendWorkspace(store, u"Alvo"_qs);
        const Workspace active = saveBackendWorkspace(store, u"Ativo"_qs);

        WorkspaceListState list;
        list.setStore(store.get());
        QSignalSpy dialogs(&list, &WorkspaceListState::loginDialogRequested);
        QSignalSpy homes(&list, &WorkspaceListState::homeRequested);
        list.connect(target);
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().at(0).value<Workspace>().id, target.id);
        // The request for the dialog carries the workspace and its key, the latter in a wrapper
        // that has to be opened with reveal() for comparing.
        const auto key = dialogs.first().at(1).value<SecretText>();
        QVERIFY(key.reveal() == backend.key());

        // Dismissed: nothing is written and nothing opens.
        list.loginDialogClosed(target, QVariant());
        QVERIFY(await(store->readCachedToken(target.id)) == std::nullopt);

        // The dialog runs only now, after the dismissal was checked, so the token found below can
        // come only from this sign-in.
        const WorkspaceLoginResult signedIn = signInThroughDialog(target, key);
        QVERIFY(signedIn.client.isBound());
        QCOMPARE(signedIn.client.baseUrl(), backend.baseUrl());
        list.loginDialogClosed(target, QVariant::fromValue(signedIn));
        // The home page is requested with two arguments, the client first and the session second;
        // the token is expected in the store by the time the request arrives.
        QTRY_COMPARE(homes.size(), 1);
        QVERIFY(homes.first().at(1).value<vek::VekSession>() == signedIn.session);
        QVERIFY(await(store->readCachedToken(target.id)) == std::optional<QString>(signedIn.session.token));
        QCOMPARE(store.load().activeWorkspaceId, std::optional<QString>(active.id));
    }

    void listAfterAddReloadsAndOpensOnlyAnImport()
    {
        ShellStore store;
        WorkspaceListState list;
        list.setStore(store.get());
        list.reload();
        waitLoaded(list);
        // Attached after the first load has ended, so its changes of the busy state do not count
        // in the 2 expected below.
        QSignalSpy busy(&list, &WorkspaceListState::busyChanged);
        QSignalSpy homes(&list, &WorkspaceListState::homeRequested);

        // Left without a result: no reload, nothing opens.
        list.addWorkspaceClosed(QVariant());
        QVERIFY(busy.isEmpty());

        // A manual add: reloaded, the new workspace shows last, nothing opens.
        saveBackendWorkspace(store, u"Primeiro"_qs);
        saveBackendWorkspace(store, u"Manual"_qs);
        // A result without a session is what the manual form hands over; it asks for a reload and
        // nothing more.
        list.addWorkspaceClosed(QVariant::fromValue(AddWorkspaceResult{}));
        waitLoaded(list);
        QCOMPARE(busy.size(), 2); // set for the reload, then cleared
        QCOMPARE(list.workspaces()->index(1).data(WorkspaceListModel::NameRole).toString(), u"Manual"_qs);
        QVERIFY(homes.isEmpty());

        // An import: reloaded first, then the home page with the import's client and session.
        const vek::VekClient client(backend.baseUrl(), backend.key());
        // A real sign-in, because the result of an import needs a session that the backend knows.
        // The client stays unbound; withSession() returns the bound one that goes into the result.
        const vek::VekSession session = await(client.login(backend.email(), backend.password()));
        list.addWorkspaceClosed(
            QVariant::fromValue(AddWorkspaceResult{client.withSession(session), session}));
        QTRY_COMPARE(homes.size(), 1);
        // No wait here: the list must have finished reloading when it asks for the home page, or a
        // user coming back would find it still loading.
        QVERIFY(!list.busy());
        QVERIFY(homes.first().at(1).value<vek::VekSession>() == session);
        QVERIFY(homes.first().at(0).value<vek::VekClient>().isBound());
    }

    // ---- login dialog ----------------------------------------------------------------------------

    void dialogIgnoresEmptyInputs_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty password") << "dev@varnholt.test"
                                        << "";
        QTest::newRow("e-mail of blanks") << "  "
                                          << "x";
    }

    void dialogIgnoresEmptyInputs()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        WorkspaceLoginState dialog;
        dialog.setWorkspace(manualWorkspace(u"W"_qs, backend.baseUrl()));
        dialog.setVarnholtKey(SecretText(backend.key()));
        dialog.setProperty("email", email);
        dialog.setProperty("password", password);
        // Both spies must stay empty: unlike the gate and the add forms, the dialog answers a
        // missing input with no message at all and simply does not start.
        QSignalSpy busy(&dialog, &FormState::busyChanged);
        QSignalSpy errors(&dialog, &FormState::errorChanged);
        dialog.login();
        QVERIFY(busy.isEmpty());
        QVERIFY(errors.isEmpty());
    }

    void dialogWrongPasswordKeepsTheInputs()
    {
        WorkspaceLoginState dialog;
        dialog.setWorkspace(manualWorkspace(u"W"_qs, backend.baseUrl()));
        dialog.setVarnholtKey(SecretText(backend.key()));
        dialog.setProperty("email", u" "_qs + backend.email() + u" "_qs);
        // The blank in front is part of the password as sent, so the backend refuses it, while the
        // blanks around the e-mail above are removed. After the refusal both inputs must still
        // hold exactly what was typed.
        dialog.setProperty("password", u" "_qs + backend.password()); // sent as typed: wrong
        QSignalSpy signedIn(&dialog, &WorkspaceLoginState::signedIn);
        dialog.login();
        QVERIFY(dialog.busy());
        waitIdle(dialog);
        QCOMPARE(dialog.errorText(), u"Exception: Credenciais inválidas"_qs);
        QVERIFY(signedIn.isEmpty());
        QCOMPARE(dialog.property("email").toString(), u" "_qs + backend.email() + u" "_qs);

        // Corrected, the same dialog signs in (the e-mail is trimmed) and the old message goes.
        dialog.setProperty("password", backend.password());
        dialog.login();
        // As in the gate, the message of the failed attempt goes when the next one starts, not
        // when it succeeds.
        QVERIFY(!dialog.hasError());
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.size(), 1, 30000);
        QCOMPARE(signedIn.first().first().value<WorkspaceLoginResult>().session.email, backend.email());
    }
};

// The class is defined in this source file and uses Q_OBJECT, so its generated meta-object code
// has to be included below, after the class. Without it the program would not link.
QTEST_MAIN(ShellStatesTest)
#include "tst_shell_states.moc"
