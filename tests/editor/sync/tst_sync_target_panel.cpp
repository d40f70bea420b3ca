/*
 * Draws SyncTargetPanel in a real window from a SyncTargetListModel that the test fills, and
 * checks what a row shows and what its buttons ask for. Data goes in through the model and the
 * window's list of running ids. Requests come back as the window properties createCount, syncedId
 * and deletedId, which the QML handlers write. No backend takes part, so a click changes no target
 * by itself. init() builds model, engine and window, and cleanup() takes them down again.
 */
#include "common/quick_helpers.h"
#include "editor/sync/sync_target_list_model.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

using namespace vek;
using namespace vek::test;

namespace {

// Status, time and error stay unset, so this is a target that never ran until a test fills them
// in.
SyncTarget target(const QString &id, const QString &name)
{
    SyncTarget t;
    t.id = id;
    t.projectId = QStringLiteral("proj-1");
    t.name = name;
    t.baseUrl = QStringLiteral("https://api.korrimo.com.br");
    t.graphqlPath = QStringLiteral("/graphql");
    return t;
}

// The shown item below root with this objectName.
QQuickItem *part(QQuickItem *root, const QString &objectName)
{
    // A hidden item is passed over, so null means that the part is missing or not shown. The tests
    // need no knowledge of whether a row removes its button or just hides it.
    const auto items = allItems(root);
    for (QQuickItem *item : items) {
        if (item->objectName() == objectName && isShown(item))
            return item;
    }
    return nullptr;
}

} // namespace

// The panel drawn in a real window from a list it is given.
class SyncTargetPanelTest : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
    // Owned by the test. The window merely points at it, so it has to outlive the engine.
    SyncTargetListModel *model = nullptr;

    // A row is named by its target's id, so t1 is found as "targetRow:t1". The view may build a
    // row later than the model changes, hence the QTRY_VERIFY around the first lookup.
    QQuickItem *row(const QString &id) const
    {
        return findByObjectName(window, QStringLiteral("targetRow:") + id);
    }

private slots:
    void initTestCase() { vek::test::configureForWindowTests(); }

    // Runs before each data row as well, so the counts and ids written by one test are not seen by
    // the next.
    void init()
    {
        model = new SyncTargetListModel;
        engine = new QQmlApplicationEngine;
        prepareEngine(*engine);
        // The panel is bound to window.targets, which starts as null and gets the model once the
        // window exists. The two colours republish theme values for the C++ side to compare with.
        engine->loadData(R"QML(
            import QtQuick
            import QtQuick.Controls
            import Vek.Ui
            import Vek.Editor
            ApplicationWindow {
                id: window
                width: 700; height: 500; visible: true
                property var targets: null
                property var running: []
                property int createCount: 0
                property string syncedId
                property string deletedId
                readonly property color danger: Theme.danger
                readonly property color dimmed: Theme.dimmedText
                SyncTargetPanel {
                    width: 560
                    height: 400
                    targets: window.targets
                    runningIds: window.running
                    onCreateRequested: window.createCount++
                    onSyncRequested: (target) => window.syncedId = target.id
                    onDeleteRequested: (target) => window.deletedId = target.id
                }
            })QML");
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        window->setProperty("targets", QVariant::fromValue<QObject *>(model));
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        // The engine goes first, as its panel still reads the model.
        delete engine;
        engine = nullptr;
        delete model;
        model = nullptr;
    }

    void emptyListShowsHeaderAndEmptyText()
    {
        QVERIFY(findByAccessibleName(window, QStringLiteral("Sincronização automática")));
        QQuickItem *create = findByAccessibleName(window, QStringLiteral("Novo Alvo"));
        QVERIFY(create);
        QVERIFY(findByAccessibleName(
            window, QStringLiteral("Nenhum alvo configurado — contratos deste projeto continuam manuais.")));
        QVERIFY(!findByAccessibleName(window, QStringLiteral("Sincronizar")));

        // The panel creates nothing: the click only raises createRequested, which the window
        // counts. The target below is added by the test.
        clickLaidOut(create);
        QCOMPARE(window->property("createCount").toInt(), 1);

        // Once there is a target the empty text goes.
        model->append(target(QStringLiteral("t1"), QStringLiteral("korrimo_bff")));
        QTRY_VERIFY(row(QStringLiteral("t1")));
        QVERIFY(!findByAccessibleName(
            window, QStringLiteral("Nenhum alvo configurado — contratos deste projeto continuam manuais.")));
    }

    // The status decides first: FAILED gives the failure text whatever the time says. In the other
    // rows a time gives "Sincronizado em" with that time, and no time gives "Nunca sincronizado".
    void statusLine_data()
    {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<std::optional<QString>>("syncedAt");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("red");

        const std::optional<QString> none;
        const auto some = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        const char *at = "2026-12-15T03:31:01.123Z";

        QTest::newRow("never run") << none << none << none << "Nunca sincronizado" << false;
        QTest::newRow("success, time stamp verbatim")
            << some("SUCCESS") << some(at) << none << "Sincronizado em 2026-12-15T03:31:01.123Z" << false;
        QTest::newRow("failed with error")
            << some("FAILED") << some(at) << some("Conexão recusada (127.0.0.1:1)")
            << "Falhou: Conexão recusada (127.0.0.1:1)" << true;
        // With no error stored the text falls back to "erro desconhecido", and the missing time
        // does not turn the row into one that never ran.
        QTest::newRow("failed without error")
            << some("FAILED") << none << none << "Falhou: erro desconhecido" << true;
        // The time is printed as the text it is, so even "ontem" passes through unparsed. The
        // error is left out because the status is not FAILED.
        QTest::newRow("unknown status with time")
            << some("PARTIAL") << some("ontem") << some("x") << "Sincronizado em ontem" << false;
        // Status is compared with regard to case: "failed" is not "FAILED", so the line is neither
        // red nor about the error.
        QTest::newRow("unknown status, never run")
            << some("failed") << none << some("x") << "Nunca sincronizado" << false;
    }

    void statusLine()
    {
        QFETCH(std::optional<QString>, status);
        QFETCH(std::optional<QString>, syncedAt);
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, expected);
        QFETCH(bool, red);

        SyncTarget t = target(QStringLiteral("t1"), QStringLiteral("korrimo_bff"));
        t.lastSyncStatus = status;
        t.lastSyncedAt = syncedAt;
        t.lastSyncError = error;
        // Given to the model only when complete, so the row is built from the final values.
        model->setTargets({t});

        QTRY_VERIFY(row(QStringLiteral("t1")));
        QQuickItem *line = part(row(QStringLiteral("t1")), QStringLiteral("targetStatus"));
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(), expected);
        QCOMPARE(accessibleName(line), expected);
        // Compared with the colour the theme has at run time, so a change of theme does not break
        // the test.
        QCOMPARE(line->property("color").value<QColor>(),
                 window->property(red ? "danger" : "dimmed").value<QColor>());
        QVERIFY(findByAccessibleName(window, QStringLiteral("korrimo_bff")));
    }

    void runningRowShowsBusyIndicatorAndKeepsDelete()
    {
        // One running and one idle target side by side show that the running list affects only the
        // rows it names.
        model->setTargets({target(QStringLiteral("t1"), QStringLiteral("korrimo_bff")),
                           target(QStringLiteral("t2"), QStringLiteral("pagamentos_bff"))});
        window->setProperty("running", QStringList{QStringLiteral("t1")});
        QTRY_VERIFY(row(QStringLiteral("t2")));

        QQuickItem *running = row(QStringLiteral("t1"));
        QQuickItem *busy = part(running, QStringLiteral("syncBusy"));
        QVERIFY(busy);
        QCOMPARE(accessibleName(busy), QStringLiteral("Sincronizando"));
        QVERIFY(!part(running, QStringLiteral("syncButton")));
        QQuickItem *bin = part(running, QStringLiteral("deleteButton"));
        QVERIFY(bin);
        QVERIFY(bin->isEnabled());
        QCOMPARE(accessibleName(bin), QStringLiteral("Excluir alvo"));
        // Delete stays usable during a run. The id that comes back proves that the row passed on
        // its own target.
        clickLaidOut(bin);
        QCOMPARE(window->property("deletedId").toString(), QStringLiteral("t1"));

        QQuickItem *idle = row(QStringLiteral("t2"));
        QVERIFY(!part(idle, QStringLiteral("syncBusy")));
        QQuickItem *sync = part(idle, QStringLiteral("syncButton"));
        QVERIFY(sync);
        QCOMPARE(accessibleName(sync), QStringLiteral("Sincronizar"));
        clickLaidOut(sync);
        QCOMPARE(window->property("syncedId").toString(), QStringLiteral("t2"));

        // The run ends: the button is back.
        window->setProperty("running", QStringList());
        // The row is looked up anew, in case the change made the view build it again.
        QTRY_VERIFY(part(row(QStringLiteral("t1")), QStringLiteral("syncButton")));
        QVERIFY(!part(row(QStringLiteral("t1")), QStringLiteral("syncBusy")));
    }
};

QTEST_MAIN(SyncTargetPanelTest)
#include "tst_sync_target_panel.moc"
