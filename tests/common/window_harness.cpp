#include "common/window_harness.h"

#include "backend/client/application_network.h"
#include "common/open_replies.h"
#include "common/quick_helpers.h"

#include <QQuickWindow>
#include <QtTest>

namespace vek::test {

namespace {

void saveScreenshotIfFailed(QQuickWindow *window)
{
    // Outside a test function (the harness going with the test object) there is nothing to name
    // the picture after.
    const char *function = QTest::currentTestFunction();
    if (!window || !function || !QTest::currentTestFailed())
        return;
    QString name = QString::fromLatin1(function);
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        name += u'-' + QString::fromUtf8(tag).replace(u'/', u'_');
    window->grabWindow().save(name + QStringLiteral("-failed.png"));
}

} // namespace

bool WindowHarness::load(const std::function<bool(QQmlApplicationEngine &)> &fill)
{
    close();
    m_engine.reset(new QQmlApplicationEngine);
    // Failed by hand: QVERIFY would return no answer to the caller.
    if (!fill(*m_engine) || m_engine->rootObjects().isEmpty()) {
        QTest::qFail("the window's QML did not load", __FILE__, __LINE__);
        return false;
    }
    window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (!window) {
        QTest::qFail("the QML's root is no window", __FILE__, __LINE__);
        return false;
    }
    if (!QTest::qWaitForWindowExposed(window)) {
        QTest::qFail("the window was never exposed", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool WindowHarness::loadQml(const QByteArray &qml, const QVariantMap &properties)
{
    return load([&](QQmlApplicationEngine &engine) {
        prepareEngine(engine);
        engine.setInitialProperties(properties);
        engine.loadData(qml);
        return true;
    });
}

void WindowHarness::saveScreenshotIfFailed() const
{
    vek::test::saveScreenshotIfFailed(window);
}

void WindowHarness::close()
{
    window = nullptr;
    m_engine.reset();
}

void WindowHarness::EngineCloser::operator()(QQmlApplicationEngine *engine) const
{
    const QList<QObject *> roots = engine->rootObjects();
    if (!roots.isEmpty())
        vek::test::saveScreenshotIfFailed(qobject_cast<QQuickWindow *>(roots.first()));
    delete engine;
    // Each request the window's screens left open ends soon: answered, or failed when the test's
    // servers are already gone.
    if (!vektest::awaitOpenReplies(applicationNetwork()))
        QTest::qFail("a request of the closed window never ended", __FILE__, __LINE__);
}

} // namespace vek::test
