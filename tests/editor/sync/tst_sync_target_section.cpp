/*
 * Exercises SyncTargetSectionState, and the SyncTargetSection item in a window, against two kinds
 * of server. After useDevBackend() a test talks to a local backend with real data; after
 * useScript() it talks to a ScriptedServer whose answers it writes itself or holds back. Either
 * call sets the shared client, so it has to come before showSection() or showSectionWindow(),
 * which pass that client on. Spies on modelReset tell a reload of the list from a change in place.
 * cleanup() drops the client and waits for open replies, so that no answer reaches the next test.
 */
#include "backend/client/application_network.h"
#include "backend/client/vek_client.h"
#include "common/dev_backend.h"
#include "common/open_replies.h"
#include "common/quick_helpers.h"
#include "common/scripted_server.h"
#include "editor/sync/sync_target_form_state.h"
#include "editor/sync/sync_target_section_state.h"
#include "tests/common/client_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

// What the section sends: a load of its targets, or a run of one.
bool isLoad(const ScriptedServer::Request &request)
{
    return request.field == QLatin1String("syncTargets");
}
bool isRun(const ScriptedServer::Request &request)
{
    return request.field == QLatin1String("runSync");
}

// The last run's time, status and error are left out, as the scripted tests look at ids and names
// only.
QJsonObject targetJson(const QString &id, const QString &projectId, const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("projectId"), projectId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("kind"), QStringLiteral("GRAPHQL")},
                       {QStringLiteral("baseUrl"), QStringLiteral("https://api.example.com")},
                       {QStringLiteral("graphqlPath"), QStringLiteral("/graphql")},
                       {QStringLiteral("active"), true}};
}

// A GraphQL answer carries its result under "data", keyed by the name of the field that was asked
// for.
ScriptedServer::Answer targetsAnswer(const QJsonArray &targets)
{
    const QJsonObject data{{QStringLiteral("syncTargets"), targets}};
    return {200, "application/json",
            QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact), {}};
}

// GraphQL reports a failure with HTTP status 200 and an "errors" array, so the client has to read
// the body to notice it. The section's error text is this message with "Exception: " in front.
ScriptedServer::Answer errorAnswer(const QString &message)
{
    const QJsonArray errors{QJsonObject{{QStringLiteral("message"), message}}};
    return {200, "application/json",
            QJsonDocument(QJsonObject{{QStringLiteral("errors"), errors}}).toJson(QJsonDocument::Compact), {}};
}

// Keeps the order of the list, so a comparison also catches a target that landed in the wrong
// place.
QStringList names(SyncTargetSectionState &section)
{
    QStringList out;
    for (const SyncTarget &t : section.targets()->targets())
        out << t.name;
    return out;
}

// Null if the id is not in the list. The pointer leads into the list's data, so look the target up
// again after a reload instead of keeping it.
const SyncTarget *findTarget(SyncTargetSectionState &section, const QString &id)
{
    for (const SyncTarget &t : section.targets()->targets()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

// The id stays empty, as the backend hands one out when the target is created.
SyncTarget newTarget(const QString &projectId, const QString &name, const QString &baseUrl)
{
    SyncTarget t;
    t.projectId = projectId;
    t.name = name;
    t.baseUrl = baseUrl;
    t.graphqlPath = QStringLiteral("/graphql");
    return t;
}

// Every message Qt would print, so a test can show that a secret never reaches one.
QStringList g_messages;
// A Qt message handler is a plain function with no object to it, which is why the list it fills is
// a global. While it is installed, messages are recorded and not printed.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// The one target that proj-1 has after a reset of the backend. It points at the backend itself, so
// a run against it can succeed.
const QString kSelfTarget = QStringLiteral("Este servidor (dev backend)");
// A port on which nothing listens: a run against it fails at once with a refused connection.
const QString kUnreachable = QStringLiteral("http://127.0.0.1:1");

} // namespace

// The section's state object against the local backend, and against scripted answers for what
// the backend does not do on demand (failing calls, answers held back or given out of order).
class SyncTargetSectionTest : public QObject
{
    Q_OBJECT

    DevBackend backend; // one for the whole run, reset for each test that uses it
    VekClient client;
    // Set while recordMessage is installed, so that cleanup() can restore the handler even if the
    // test stopped half way.
    QtMessageHandler previousHandler = nullptr;
    // What noteStatus() calls, if anything. The snack bar host is a QML object whose signal is
    // connected by name, which takes a slot and not a lambda, so the test puts its lambda here.
    std::function<void()> statusProbe;

    // A section shown for the project, with its first load done.
    std::unique_ptr<SyncTargetSectionState> showSection(const QString &projectId)
    {
        auto section = std::make_unique<SyncTargetSectionState>();
        // A model reset marks the end of a load. The spy is attached before the section has a
        // client, so the first one cannot be missed.
        QSignalSpy loaded(section->targets(), &QAbstractItemModel::modelReset);
        // Client and project are set before componentComplete(), in the order QML itself would do
        // it. Together they lead to one load, which failingRunSetsErrorAndEndsTheRun() counts.
        section->setClient(client);
        section->setProjectId(projectId);
        section->componentComplete();
        // Only a warning, because QVERIFY returns without a value and cannot stand in a function
        // that has to return one. The test then fails at its own checks of the list.
        if (!loaded.wait(30000))
            qWarning("the first load of the section never ended");
        return section;
    }

    void useDevBackend()
    {
        QVERIFY2(backend.reset(), qPrintable(backend.errorString()));
        // A client with the key alone is enough to log in. The session it gets makes the client
        // that the tests use.
        const VekClient signIn(backend.baseUrl(), backend.key());
        const VekSession session = vektest::await(signIn.login(backend.email(), backend.password()));
        client = signIn.withSession(session);
    }

    // What the script does not answer waits for the test to answer it.
    void useScript(ScriptedServer &script)
    {
        script.setHolding(true);
        // The base URL is read after this, once the server is up.
        QVERIFY(script.start());
        VekSession session;
        // The session is made by hand, so no login reaches the script and its request counts cover
        // the section's traffic alone.
        session.token = QStringLiteral("t0ken");
        client = VekClient(script.baseUrl(), QStringLiteral("k3y")).withSession(session);
    }

    // The section as the editor page places it, with the window's snack bar host.
    QQuickWindow *showSectionWindow(QQmlApplicationEngine &engine, const QString &projectId)
    {
        // The caller owns the engine, and with it the window that is returned. The initial
        // properties are set before loading, so the section has both client and project from its
        // first moment.
        prepareEngine(engine);
        engine.setInitialProperties({{QStringLiteral("client"), QVariant::fromValue(client)},
                                     {QStringLiteral("projectId"), projectId}});
        // The window counts synced signals and exposes the snack bar host to C++. Setting
        // sectionShown to false makes the Loader destroy the section while the window lives on.
        engine.loadData(R"QML(
            import QtQuick
            import QtQuick.Controls
            import Vek.Ui
            import Vek.Editor
            ApplicationWindow {
                id: window
                width: 900; height: 640; visible: true
                property var client
                property string projectId
                property int syncedCount: 0
                property alias host: host
                property bool sectionShown: true
                Loader {
                    active: window.sectionShown
                    sourceComponent: SyncTargetSection {
                        width: 640
                        height: 420
                        client: window.client
                        projectId: window.projectId
                        onSynced: window.syncedCount++
                    }
                }
                SnackBarHost { id: host }
            })QML");
        // Null tells the caller that the QML did not load, or, below, that the window never
        // appeared. The tests check it with QVERIFY before going on.
        if (engine.rootObjects().isEmpty())
            return nullptr;
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // Until its closing animation has ended, a modal dialog still takes every click.
    static void waitForDialogsClosed(QQuickWindow *window)
    {
        QQuickItem *overlay = nullptr;
        // Qt Quick Controls shows its popups in an overlay item of the window. Its C++ class is
        // not public API, so it is recognised by class name.
        for (QQuickItem *item : allItems(window->contentItem())) {
            if (QByteArray(item->metaObject()->className()) == "QQuickOverlay")
                overlay = item;
        }
        // Call this only after a dialog has been shown in the window, since it takes the overlay
        // for granted.
        QVERIFY(overlay);
        QTRY_VERIFY(!overlay->isVisible());
    }

    // Null when there is no such row, no such part, or the part is hidden. That lets a test wait
    // for a part with QTRY_VERIFY and show its absence with a plain negation.
    static QQuickItem *rowPart(QQuickWindow *window, const QString &id, const QString &part)
    {
        QQuickItem *row = findByObjectName(window, QStringLiteral("targetRow:") + id);
        if (!row)
            return nullptr;
        const auto items = allItems(row);
        for (QQuickItem *item : items) {
            if (item->objectName() == part && isShown(item))
                return item;
        }
        return nullptr;
    }

public slots:
    // The snack bar host's text changed: what the row showed at that moment.
    void noteStatus()
    {
        if (statusProbe)
            statusProbe();
    }

private slots:
    void initTestCase()
    {
        configureForWindowTests();
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    }

    void cleanup()
    {
        // std::exchange empties the member while it hands the old handler back, so a test that has
        // already restored it is not followed by a second restore.
        if (previousHandler)
            qInstallMessageHandler(std::exchange(previousHandler, nullptr));
        client = VekClient();
        // Replies belong to one network object shared by the whole application, so one still under
        // way here would otherwise end in the middle of the next test.
        QVERIFY(vektest::awaitOpenReplies(applicationNetwork()));
    }

    void projectWithoutTargets()
    {
        useDevBackend();
        // No targets is a proper answer: the load ends, and neither an error nor a running id is
        // left behind.
        auto section = showSection(QStringLiteral("proj-2"));
        QCOMPARE(section->targets()->count(), 0);
        QVERIFY(!section->hasError());
        QVERIFY(section->runningIds().isEmpty());
    }

    void createAppendsTheAnswerWithoutReload()
    {
        useDevBackend();
        auto section = showSection(QStringLiteral("proj-1"));
        QCOMPARE(names(*section), QStringList{kSelfTarget});
        // Attached after the first load, so that the reset of that load is not counted.
        QSignalSpy reloads(section->targets(), &QAbstractItemModel::modelReset);

        // Made behind the section's back: a reload would bring it in.
        vektest::await(client.createSyncTarget(
            newTarget(QStringLiteral("proj-1"), QStringLiteral("Alheio"), kUnreachable), {}, {}));

        // The backend's own key as the header value: the run below succeeds only if it was sent.
        g_messages.clear();
        // In place before the key enters the form, so the whole way of the value is covered:
        // submit(), create() and the run.
        previousHandler = qInstallMessageHandler(recordMessage);
        SyncTargetFormState form;
        form.setProjectId(QStringLiteral("proj-1"));
        form.setName(QStringLiteral(" korrimo_bff "));
        form.setBaseUrl(backend.baseUrl());
        form.setAuthHeaderName(QStringLiteral("X-Varnholt-Key"));
        form.setAuthHeaderValue(backend.key());
        QVERIFY(form.submit());
        section->create(*form.takeResult());

        // The list must reach 2, its own target and the new one, while the backend now holds 3
        // with "Alheio". A count of 3 would betray a reload.
        QTRY_COMPARE_WITH_TIMEOUT(section->targets()->count(), 2, 30000);
        QCOMPARE(names(*section), (QStringList{kSelfTarget, QStringLiteral("korrimo_bff")}));
        const SyncTarget created = section->targets()->targets().last();
        QVERIFY(!created.id.isEmpty());
        // Catches a missing id that was turned into the text "null" and so passes the check for
        // emptiness.
        QVERIFY(created.id != QStringLiteral("null"));
        QCOMPARE(created.projectId, std::optional<QString>(QStringLiteral("proj-1")));
        QCOMPARE(created.graphqlPath, std::optional<QString>(QStringLiteral("/graphql")));
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!section->hasError());

        QSignalSpy reported(section.get(), &SyncTargetSectionState::runReported);
        section->sync(created);
        QVERIFY(reported.wait(30000));
        // The summary starts with the stored name, so the blanks typed around it are gone here
        // too. Only the number of created contracts is compared.
        QVERIFY2(reported.first().first().toString().startsWith(QStringLiteral("korrimo_bff: 14 criados, ")),
                 qPrintable(reported.first().first().toString()));
        // Restored before the search, so that no new message is added to the list while the loop
        // walks it.
        qInstallMessageHandler(std::exchange(previousHandler, nullptr));
        for (const QString &message : std::as_const(g_messages))
            QVERIFY2(!message.contains(backend.key()), "the header value reached a log line");
    }

    void deleteRemovesWithoutReload()
    {
        useDevBackend();
        auto section = showSection(QStringLiteral("proj-1"));
        QSignalSpy reloads(section->targets(), &QAbstractItemModel::modelReset);
        // Unknown to the section, which still shows one target. After the deletion its list must
        // be at 0, where a reload would show this one.
        vektest::await(client.createSyncTarget(
            newTarget(QStringLiteral("proj-1"), QStringLiteral("Alheio"), kUnreachable), {}, {}));

        section->deleteTarget(section->targets()->targets().first());
        QTRY_COMPARE_WITH_TIMEOUT(section->targets()->count(), 0, 30000);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!section->hasError());
        // The backend is asked directly, to show that the right target was deleted there and not
        // just dropped from the list.
        const QList<SyncTarget> left = vektest::await(client.getSyncTargets(QStringLiteral("proj-1")));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().name, QStringLiteral("Alheio"));
    }

    void refusedCreateAndDeleteKeepTheList()
    {
        useDevBackend();
        auto section = showSection(QStringLiteral("proj-1"));

        SyncTargetFormState form;
        form.setProjectId(QStringLiteral("proj-1"));
        form.setName(QStringLiteral("torto"));
        // The form accepts this, because it refuses blanks only. It is the backend that turns the
        // URL down.
        form.setBaseUrl(QStringLiteral("sem esquema"));
        QVERIFY(form.submit());
        section->create(*form.takeResult());
        QTRY_VERIFY_WITH_TIMEOUT(section->hasError(), 30000);
        QCOMPARE(section->error(), QStringLiteral("Exception: URL base inválida: sem esquema"));
        QCOMPARE(names(*section), QStringList{kSelfTarget});

        // A real target under an id that does not exist, so the request is complete and only the
        // lookup can fail.
        SyncTarget ghost = section->targets()->targets().first();
        ghost.id = QStringLiteral("target-999");
        // hasError() is already true from the refused create, so waiting for it would prove
        // nothing. The spy waits for the change to the new text.
        QSignalSpy errors(section.get(), &SyncTargetSectionState::errorChanged);
        section->deleteTarget(ghost);
        QVERIFY(errors.wait(30000));
        QCOMPARE(section->error(),
                 QStringLiteral("Exception: Alvo de sincronização não encontrado: target-999"));
        QCOMPARE(names(*section), QStringList{kSelfTarget});
    }

    void runAgainstTheBackendItself()
    {
        useDevBackend();
        auto section = showSection(QStringLiteral("proj-1"));
        const SyncTarget self = section->targets()->targets().first();
        QCOMPARE(self.lastSyncedAt, std::nullopt);

        // What the list and the run held at the moment the summary went out.
        QString summary;
        std::optional<QString> statusAtSummary;
        bool syncedBeforeSummary = false;
        bool runningAtSummary = false;
        QSignalSpy synced(section.get(), &SyncTargetSectionState::synced);
        // Runs at the very moment of the signal and so records the order of events: the list
        // already holds the new status, the id still counts as running, and synced has not been
        // emitted yet. Looking afterwards could not tell these apart.
        connect(section.get(), &SyncTargetSectionState::runReported, this, [&](const QString &text) {
            summary = text;
            statusAtSummary = findTarget(*section, self.id)->lastSyncStatus;
            syncedBeforeSummary = !synced.isEmpty();
            runningAtSummary = section->runningIds().contains(self.id);
        });

        section->sync(self);
        // Compared before the event loop has had a chance to deliver an answer, so sync() itself
        // must have marked the run.
        QCOMPARE(section->runningIds(), QStringList{self.id});
        QTRY_VERIFY_WITH_TIMEOUT(section->runningIds().isEmpty(), 30000);

        QCOMPARE(summary, kSelfTarget + QStringLiteral(": 14 criados, 0 atualizados, 0 desativados."));
        QCOMPARE(statusAtSummary, std::optional<QString>(QStringLiteral("SUCCESS")));
        QVERIFY(!syncedBeforeSummary);
        QVERIFY(runningAtSummary);
        QCOMPARE(synced.count(), 1);
        QVERIFY(findTarget(*section, self.id)->lastSyncedAt.has_value());
        // The same wording as in a row of the panel, with the time stamp as the backend sent it.
        QCOMPARE(syncStatusLabel(*findTarget(*section, self.id)),
                 QStringLiteral("Sincronizado em ") + *findTarget(*section, self.id)->lastSyncedAt);
        QVERIFY(!section->hasError());

        // Its contracts are there for the page to reload.
        const QList<Contract> contracts =
            vektest::await(client.getContracts(std::optional<QString>(QStringLiteral("proj-1"))));
        const auto introspected = std::count_if(contracts.begin(), contracts.end(), [](const Contract &c) {
            return c.source == ContractSource::Introspected;
        });
        // The run created 14. The comparison leaves room for introspected contracts that the
        // project had before.
        QVERIFY(introspected >= 14);
    }

    void runAgainstAnUnreachableService()
    {
        useDevBackend();
        // Created before the section is shown, so that its first load brings the target in.
        vektest::await(client.createSyncTarget(
            newTarget(QStringLiteral("proj-2"), QStringLiteral("Fora do ar"), kUnreachable), {}, {}));
        auto section = showSection(QStringLiteral("proj-2"));
        QSignalSpy reported(section.get(), &SyncTargetSectionState::runReported);
        QSignalSpy synced(section.get(), &SyncTargetSectionState::synced);

        const SyncTarget target = section->targets()->targets().first();
        section->sync(target);
        QVERIFY(reported.wait(30000));
        // The report goes out while the id is still listed as running, so the end of the run is
        // waited for separately.
        QTRY_VERIFY(section->runningIds().isEmpty());

        // Looked up again, because the copy in target dates from before the run and has no status.
        const SyncTarget *reloaded = findTarget(*section, target.id);
        QCOMPARE(reloaded->lastSyncStatus, std::optional<QString>(QStringLiteral("FAILED")));
        QVERIFY(reloaded->lastSyncError.has_value());
        // The text after the dash is the error stored with the target, so the summary and the row
        // give the same reason.
        QCOMPARE(reported.first().first().toString(),
                 QStringLiteral("Fora do ar: falhou — ") + *reloaded->lastSyncError);
        // A failed run does not emit synced, so a page that reloads its contracts on that signal
        // is left alone.
        QCOMPARE(synced.count(), 0);
        QVERIFY(!section->hasError()); // a failed run is reported, not an error of the section
    }

    void twoRunsAtOnce()
    {
        useDevBackend();
        vektest::await(client.createSyncTarget(
            newTarget(QStringLiteral("proj-1"), QStringLiteral("Fora do ar"), kUnreachable), {}, {}));
        auto section = showSection(QStringLiteral("proj-1"));
        QCOMPARE(section->targets()->count(), 2);
        QSignalSpy reported(section.get(), &SyncTargetSectionState::runReported);
        QSignalSpy synced(section.get(), &SyncTargetSectionState::synced);

        const SyncTarget self = section->targets()->targets().at(0);
        const SyncTarget down = section->targets()->targets().at(1);
        section->sync(self);
        section->sync(down);
        section->sync(self); // already running: the panel would not offer it, and it starts nothing
        // The ids stand in the order of the sync() calls, and the repeated call has added no
        // second entry.
        QCOMPARE(section->runningIds(), (QStringList{self.id, down.id}));

        QTRY_COMPARE_WITH_TIMEOUT(reported.count(), 2, 30000);
        QTRY_VERIFY(section->runningIds().isEmpty());
        QStringList summaries{reported.at(0).first().toString(), reported.at(1).first().toString()};
        // Either run may end first. Sorting makes the order certain, as "Este servidor" comes
        // before "Fora do ar".
        summaries.sort();
        QVERIFY2(summaries.at(0).startsWith(kSelfTarget + QStringLiteral(": 14 criados")),
                 qPrintable(summaries.at(0)));
        QVERIFY2(summaries.at(1).startsWith(QStringLiteral("Fora do ar: falhou — ")),
                 qPrintable(summaries.at(1)));
        // Two runs, but only the one that succeeded emits synced.
        QCOMPARE(synced.count(), 1);
        // Whichever run ended last, the list must show the outcome of both.
        QCOMPARE(findTarget(*section, self.id)->lastSyncStatus,
                 std::optional<QString>(QStringLiteral("SUCCESS")));
        QCOMPARE(findTarget(*section, down.id)->lastSyncStatus,
                 std::optional<QString>(QStringLiteral("FAILED")));
    }

    void failingRunSetsErrorAndEndsTheRun()
    {
        ScriptedServer script;
        // Loads succeed and runs get an error, so no request is held here. The call itself fails,
        // unlike a run that the backend carries out and reports as FAILED: this one becomes an
        // error of the section, with no report.
        script.setScript([](const ScriptedServer::Request &request) -> std::optional<ScriptedServer::Answer> {
            if (isRun(request))
                return errorAnswer(QStringLiteral("Falha interna"));
            return targetsAnswer(
                {targetJson(QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("k"))});
        });
        useScript(script);
        auto section = showSection(QStringLiteral("p1"));
        QSignalSpy reported(section.get(), &SyncTargetSectionState::runReported);
        QSignalSpy synced(section.get(), &SyncTargetSectionState::synced);

        section->sync(section->targets()->targets().first());
        QTRY_VERIFY_WITH_TIMEOUT(section->hasError(), 30000);
        QCOMPARE(section->error(), QStringLiteral("Exception: Falha interna"));
        // By the time the error shows, the run must be off the list, or its row would stay busy.
        QVERIFY(section->runningIds().isEmpty());
        QCOMPARE(reported.count(), 0);
        QCOMPARE(synced.count(), 0);
        QCOMPARE(script.countOf(isLoad), 1); // no reload after a call that failed
    }

    void failedLoadKeepsTheListAndItsErrorStays()
    {
        ScriptedServer script;
        bool fail = false;
        // A project is answered with one target named after it, so p1 gives the list {p1} and
        // names() tells whose list is shown. The flag is captured by reference, so the test can
        // switch it between loads.
        script.setScript([&](const ScriptedServer::Request &request) -> std::optional<ScriptedServer::Answer> {
            if (fail)
                return errorAnswer(QStringLiteral("Sem acesso ao projeto"));
            const QString project = request.variables.value(QLatin1String("projectId")).toString();
            return targetsAnswer({targetJson(project + QStringLiteral("-t"), project, project)});
        });
        useScript(script);
        auto section = showSection(QStringLiteral("p1"));
        QCOMPARE(names(*section), QStringList{QStringLiteral("p1")});

        fail = true;
        section->setProjectId(QStringLiteral("p2"));
        QTRY_VERIFY_WITH_TIMEOUT(section->hasError(), 30000);
        QCOMPARE(section->error(), QStringLiteral("Exception: Sem acesso ao projeto"));
        // The section is at p2 by now, yet the list is still that of p1, as a failed load replaces
        // nothing.
        QCOMPARE(names(*section), QStringList{QStringLiteral("p1")});

        // A later success changes the list, not the error text.
        fail = false;
        section->setProjectId(QStringLiteral("p3"));
        QTRY_COMPARE_WITH_TIMEOUT(names(*section), QStringList{QStringLiteral("p3")}, 30000);
        QCOMPARE(section->error(), QStringLiteral("Exception: Sem acesso ao projeto"));
    }

    void projectChange()
    {
        ScriptedServer script;
        bool holding = true;
        // p1 is answered at once so that showSection() can finish. Requests for other projects
        // stay open as long as holding is true, and the test answers them in the order it wants.
        script.setScript([&](const ScriptedServer::Request &request) -> std::optional<ScriptedServer::Answer> {
            const QString project = request.variables.value(QLatin1String("projectId")).toString();
            if (project == QLatin1String("p1"))
                return targetsAnswer({targetJson(QStringLiteral("a"), project, QStringLiteral("A"))});
            if (!holding)
                return targetsAnswer({targetJson(QStringLiteral("c"), project, QStringLiteral("C"))});
            return std::nullopt; // held until the test answers
        });
        useScript(script);
        auto section = showSection(QStringLiteral("p1"));
        QCOMPARE(names(*section), QStringList{QStringLiteral("A")});
        QList<QStringList> shown;
        // Notes the names at each reset, so that a brief appearance of p2's list would be caught
        // even if the right one replaced it at once.
        connect(section->targets(), &QAbstractItemModel::modelReset, this, [&] { shown << names(*section); });

        // The earlier list stays until the new project's answer arrives; the same id loads nothing.
        section->setProjectId(QStringLiteral("p2"));
        section->setProjectId(QStringLiteral("p2"));
        QTRY_COMPARE_WITH_TIMEOUT(script.heldCount(), 1, 30000);
        QCOMPARE(names(*section), QStringList{QStringLiteral("A")});

        // Changed again before p2 answered: p3's answer comes first, p2's late one is not shown.
        section->setProjectId(QStringLiteral("p3"));
        QTRY_COMPARE_WITH_TIMEOUT(script.heldCount(), 2, 30000);
        // Held requests are numbered in order of arrival: 0 is p2 and 1 is p3. Answering 1 first
        // makes p2's answer the late one.
        QCOMPARE(script.held(1).variables.value(QLatin1String("projectId")).toString(), QStringLiteral("p3"));
        script.answerHeld(
            1, targetsAnswer({targetJson(QStringLiteral("c"), QStringLiteral("p3"), QStringLiteral("C"))}));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
        script.answerHeld(
            0, targetsAnswer({targetJson(QStringLiteral("b"), QStringLiteral("p2"), QStringLiteral("B"))}));

        // A further load of p3, sent after p2's late answer went out, marks the end.
        holding = false;
        section->load();
        // The loads of p1, p2 and p3 and this further one make 4. The repeated p2 would have made
        // it 5.
        QTRY_COMPARE_WITH_TIMEOUT(script.countOf(isLoad), 4, 30000); // none for the repeated p2
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 2, 30000);
        // One entry for p3's answer and one for the further load. If p2's late answer had been
        // taken, a list with "B" would stand between them.
        QCOMPARE(shown, (QList<QStringList>{{QStringLiteral("C")}, {QStringLiteral("C")}}));
        QVERIFY(!section->hasError());
    }

    void createRunAndDeleteInAWindow()
    {
        useDevBackend();
        QQmlApplicationEngine engine;
        QQuickWindow *window = showSectionWindow(engine, QStringLiteral("proj-1"));
        QVERIFY(window);
        QObject *host = window->property("host").value<QObject *>();
        // The button in the row of target-1 shows that the first load has ended and that the
        // section can be used.
        QTRY_VERIFY_WITH_TIMEOUT(rowPart(window, QStringLiteral("target-1"), QStringLiteral("syncButton")),
                                 30000);

        // "Cancelar" sends nothing.
        click(findByAccessibleName(window, QStringLiteral("Novo Alvo")));
        QTRY_VERIFY(findByAccessibleName(window, QStringLiteral("Cancelar")));
        // Gives the cancelled form something to forget, which the next opening is checked for.
        typeInto(findByAccessibleName(window, QStringLiteral("Nome (ex: korrimo_bff)")),
                 QStringLiteral("nada"));
        click(findByAccessibleName(window, QStringLiteral("Cancelar")));
        waitForDialogsClosed(window);

        click(findByAccessibleName(window, QStringLiteral("Novo Alvo")));
        QTRY_VERIFY(findByAccessibleName(window, QStringLiteral("Salvar")));
        // A fresh form: nothing of the cancelled one is left.
        QCOMPARE(findByAccessibleName(window, QStringLiteral("Nome (ex: korrimo_bff)"))
                     ->property("text")
                     .toString(),
                 QString());
        typeInto(findByAccessibleName(window, QStringLiteral("Nome (ex: korrimo_bff)")),
                 QStringLiteral("korrimo_bff"));
        typeInto(findByAccessibleName(window, QStringLiteral("URL base (ex: https://api.exemplo.com.br)")),
                 backend.baseUrl());
        typeInto(findByAccessibleName(window,
                                      QStringLiteral("Nome do header de autenticação (ex: X-Varnholt-Key)")),
                 QStringLiteral("X-Varnholt-Key"));
        // The run further down needs this key to have reached the backend as the target's header.
        typeInto(findByAccessibleName(window, QStringLiteral("Valor do header")), backend.key());
        click(findByAccessibleName(window, QStringLiteral("Salvar")));
        waitForDialogsClosed(window);
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window, QStringLiteral("korrimo_bff")), 30000);

        const QList<SyncTarget> stored = vektest::await(client.getSyncTargets(QStringLiteral("proj-1")));
        // Two are target-1 and the saved one. The cancelled "nada" would have made three.
        QCOMPARE(stored.size(), 2);
        // The new target comes last, and its id is needed to find its row.
        const QString id = stored.last().id;
        QCOMPARE(rowPart(window, id, QStringLiteral("targetStatus"))->property("text").toString(),
                 QStringLiteral("Nunca sincronizado"));

        // The run: a named busy indicator in place of the button, then the summary and the new status.
        QString statusAtSummary;
        // Connected by name at run time, as the host is known here only as a QObject from the QML.
        connect(host, SIGNAL(textChanged()), this, SLOT(noteStatus()));
        // Reads the row at the moment the summary appears, when the new status must already be
        // there. A look after the wait below would also pass if the row had followed late.
        statusProbe = [&] {
            if (QQuickItem *status = rowPart(window, id, QStringLiteral("targetStatus")))
                statusAtSummary = status->property("text").toString();
        };
        clickLaidOut(rowPart(window, id, QStringLiteral("syncButton")));
        // Looked up without a wait, so the row must have changed over by the time the click
        // returns.
        QQuickItem *busy = rowPart(window, id, QStringLiteral("syncBusy"));
        QVERIFY(busy);
        QCOMPARE(accessibleName(busy), QStringLiteral("Sincronizando"));
        QVERIFY(!rowPart(window, id, QStringLiteral("syncButton")));

        QTRY_COMPARE_WITH_TIMEOUT(host->property("text").toString(),
                                  QStringLiteral("korrimo_bff: 14 criados, 0 atualizados, 0 desativados."),
                                  30000);
        QVERIFY2(statusAtSummary.startsWith(QStringLiteral("Sincronizado em ")), qPrintable(statusAtSummary));
        // The text property could be set on a snack bar that nobody sees, so the summary is also
        // looked for as an item in the window.
        QTRY_VERIFY(findByAccessibleName(window, host->property("text").toString()));
        QTRY_VERIFY(rowPart(window, id, QStringLiteral("syncButton")));
        QCOMPARE(window->property("syncedCount").toInt(), 1);
        // The probe refers to locals of this function and is dropped before they go.
        statusProbe = nullptr;

        // The bin deletes at once.
        clickLaidOut(rowPart(window, id, QStringLiteral("deleteButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!findByObjectName(window, QStringLiteral("targetRow:") + id), 30000);
        // The other row is still there and no error item is shown, so the delete hit its own
        // target only.
        QVERIFY(findByObjectName(window, QStringLiteral("targetRow:target-1")));
        QVERIFY(!findByObjectName(window, QStringLiteral("syncError")));
    }

    void refusedCreateOpensTheFormAgainWithWhatWasTyped()
    {
        useDevBackend();
        QQmlApplicationEngine engine;
        QQuickWindow *window = showSectionWindow(engine, QStringLiteral("proj-1"));
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(rowPart(window, QStringLiteral("target-1"), QStringLiteral("syncButton")),
                                 30000);
        const QString nameLabel = QStringLiteral("Nome (ex: korrimo_bff)");
        const QString urlLabel = QStringLiteral("URL base (ex: https://api.exemplo.com.br)");
        const QString headerLabel = QStringLiteral("Nome do header de autenticação (ex: X-Varnholt-Key)");
        click(findByAccessibleName(window, QStringLiteral("Novo Alvo")));
        QTRY_VERIFY(findByAccessibleName(window, QStringLiteral("Valor do header")));
        typeInto(findByAccessibleName(window, nameLabel), QStringLiteral("torto"));
        typeInto(findByAccessibleName(window, urlLabel), QStringLiteral("sem esquema"));
        typeInto(findByAccessibleName(window, headerLabel), QStringLiteral("X-Chave"));
        typeInto(findByAccessibleName(window, QStringLiteral("Valor do header")), QStringLiteral("s3gredo"));
        click(findByAccessibleName(window, QStringLiteral("Salvar")));

        // The backend refuses the base URL: the same form again, everything typed in it, and why.
        const QString failure = QStringLiteral("Exception: URL base inválida: sem esquema");
        // Both in one wait, as the error text and the opened form need not appear in the same
        // moment.
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window, failure) && findByAccessibleName(window, nameLabel), 30000);
        QCOMPARE(findByAccessibleName(window, nameLabel)->property("text").toString(), QStringLiteral("torto"));
        QCOMPARE(findByAccessibleName(window, urlLabel)->property("text").toString(), QStringLiteral("sem esquema"));
        QCOMPARE(findByAccessibleName(window, headerLabel)->property("text").toString(), QStringLiteral("X-Chave"));
        QQuickItem *valueField = findByObjectName(window, QStringLiteral("authHeaderValueField"));
        QVERIFY(valueField);
        // Even the header value is back. The form's input forgets it when a saved dialog closes,
        // so it must have been kept outside the input until the backend had answered.
        QCOMPARE(valueField->property("input").value<QObject *>()->property("text").toString(),
                 QStringLiteral("s3gredo"));
        QCOMPARE(findByObjectName(window, QStringLiteral("syncError"))->property("text").toString(), failure);

        // Mended and saved again: the target is made with the header it was typed with.
        QQuickItem *url = findByAccessibleName(window, urlLabel);
        url->forceActiveFocus(Qt::MouseFocusReason);
        // Selects the old text, so that the typed URL replaces "sem esquema" and is not added to
        // it.
        pressKey(window, Qt::Key_A, Qt::ControlModifier);
        typeInto(url, backend.baseUrl());
        click(findByAccessibleName(window, QStringLiteral("Salvar")));
        waitForDialogsClosed(window);
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window, QStringLiteral("torto")), 30000);
        const QList<SyncTarget> stored = vektest::await(client.getSyncTargets(QStringLiteral("proj-1")));
        // target-1 and the mended target. The refused try has stored nothing, or there would be
        // three.
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.last().baseUrl, backend.baseUrl());
    }

    void sectionGoesAwayWithTheFormOpen()
    {
        useDevBackend();
        QQmlApplicationEngine engine;
        QQuickWindow *window = showSectionWindow(engine, QStringLiteral("proj-1"));
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(rowPart(window, QStringLiteral("target-1"), QStringLiteral("syncButton")),
                                 30000);
        click(findByAccessibleName(window, QStringLiteral("Novo Alvo")));
        QTRY_VERIFY(findByAccessibleName(window, QStringLiteral("Valor do header")));
        // Leaves the form open with something typed, so that it is torn down in the middle of use.
        typeInto(findByAccessibleName(window, QStringLiteral("Valor do header")), QStringLiteral("s3gredo"));

        // As when the page reloads its contracts after another target's run.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        // Destroys the section together with its open dialog. From here on a Qt warning fails the
        // test, since the pattern matches any message with a character in it.
        window->setProperty("sectionShown", false);
        QTRY_VERIFY(!findByAccessibleName(window, QStringLiteral("Valor do header")));
        // The overlay belongs to the window and outlives the section. Were it to stay visible, it
        // would go on taking the clicks meant for the rest of the page.
        waitForDialogsClosed(window);
        QVERIFY(!findByAccessibleName(window, QStringLiteral("Novo Alvo")));
        const QList<SyncTarget> stored = vektest::await(client.getSyncTargets(QStringLiteral("proj-1")));
        // Only target-1: a form that is torn down does not save what was typed.
        QCOMPARE(stored.size(), 1);
    }

    void failingRunInAWindow()
    {
        ScriptedServer script;
        script.setScript([](const ScriptedServer::Request &request) -> std::optional<ScriptedServer::Answer> {
            if (isRun(request))
                return errorAnswer(QStringLiteral("Falha interna"));
            return targetsAnswer(
                {targetJson(QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("k"))});
        });
        useScript(script);
        QQmlApplicationEngine engine;
        QQuickWindow *window = showSectionWindow(engine, QStringLiteral("p1"));
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(rowPart(window, QStringLiteral("t1"), QStringLiteral("syncButton")), 30000);

        clickLaidOut(rowPart(window, QStringLiteral("t1"), QStringLiteral("syncButton")));
        // The failed call shows up as the section's error text, found in the window like any other
        // text.
        QTRY_VERIFY_WITH_TIMEOUT(findByAccessibleName(window, QStringLiteral("Exception: Falha interna")),
                                 30000);
        QTRY_VERIFY(rowPart(window, QStringLiteral("t1"), QStringLiteral("syncButton")));
        // The snack bar is for the summary of a run that was reported, so it stays empty here, and
        // the page is not told that anything was synced.
        QCOMPARE(window->property("host").value<QObject *>()->property("text").toString(), QString());
        QCOMPARE(window->property("syncedCount").toInt(), 0);
    }
};

QTEST_MAIN(SyncTargetSectionTest)
#include "tst_sync_target_section.moc"
