/*
 * Loads the root QML window with a store on a temporary directory and checks its title and drawn
 * background, then the application-wide locale and fonts. Both tests depend on initTestCase, which
 * Qt Test runs first, to configure the application.
 */
#include "app/app_setup.h"
#include "app/services/workspace_store.h"
#include "store_test_support.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The real root window, as the executable loads it: title, theme colours and style.
class AppWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vek::app::configureApplication(); }

    void opensThemedWindow()
    {
        QTemporaryDir directory;
        // Declared before the engine, so that the engine and its window, which are handed a
        // pointer to it, are destroyed first.
        vek::app::WorkspaceStore store(vek::app::SecureSecretStore(),
                                       vek::test::providerFor(directory.path()));
        QQmlApplicationEngine engine;
        QVERIFY(vek::app::loadRootWindow(engine, &store));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        // The window must be exposed before its frame is grabbed below.
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QCOMPARE(window->title(), QStringLiteral("Varnholt Vek"));
        QCOMPARE(window->color(), QColor(QStringLiteral("#14141F")));

        // The first frame really is drawn with the page background.
        const QImage frame = window->grabWindow();
        QVERIFY(!frame.isNull());
        QCOMPARE(frame.pixelColor(2, 2), QColor(QStringLiteral("#14141F")));
    }

    void usesMaterialAndEnglishLocale()
    {
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Roboto"));
        // Checks that the icon font is registered, as a missing family would otherwise be
        // substituted silently.
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Material Icons")));
    }
};

QTEST_MAIN(AppWindowTest)
#include "tst_app_window.moc"
