/*
 * Opens the root window on a store kept in a temporary directory and checks its title and colour,
 * first as properties and then in a grabbed frame. The other tests open no window: one reads the
 * application-wide locale and fonts, the other matches the code points of the Icons singleton
 * against the embedded font. What they share is the global setup done once before them.
 */
#include "app/shell/app_setup.h"
#include "app/storage/workspace_store.h"
#include "tests/app/store_test_support.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QRawFont>
#include <QResource>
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
        vek::app::WorkspaceStore store(vek::app::SecureSecretStore(),
                                       vek::test::providerFor(directory.path()));
        // Declared last so that it is destroyed first: the window goes while the store it points
        // to, and the directory under that, still exist.
        QQmlApplicationEngine engine;
        QVERIFY(vek::app::loadRootWindow(engine, &store));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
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
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Material Icons")));
    }

    // The embedded icon font holds only the glyphs the build took from Icons.qml; an icon it
    // missed would be drawn as an empty box.
    void embeddedIconFontDrawsEveryIcon()
    {
        const QResource resource(QStringLiteral(":/vek/fonts/MaterialIcons-Regular.ttf"));
        QVERIFY(resource.isValid());
        const QRawFont font(resource.uncompressedData(), 24);
        QVERIFY(font.isValid());
        QCOMPARE(font.familyName(), QStringLiteral("Material Icons"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The wrapper hands the Icons singleton to C++ through a property; holder owns only the
        // wrapper.
        component.setData("import QtQml\nimport Vek.Ui\nQtObject { readonly property QtObject icons: Icons }", {});
        std::unique_ptr<QObject> holder(component.create());
        QVERIFY2(holder, qPrintable(component.errorString()));
        const auto *icons = holder->property("icons").value<QObject *>();
        QVERIFY(icons);

        const QMetaObject *meta = icons->metaObject();
        int checked = 0;
        // Starting at propertyOffset skips what Icons inherits, such as objectName, which is no
        // glyph and would fail the one-code-point check.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // Counted in code points, not UTF-16 units: a glyph at U+F0000 takes two QChars but is
            // one entry here.
            const QList<uint> codePoints = property.read(icons).toString().toUcs4();
            QVERIFY2(codePoints.size() == 1, property.name());
            QVERIFY2(font.supportsCharacter(codePoints.first()), property.name());
            ++checked;
        }
        // Without this, an Icons with no properties would pass, the loop never having run.
        QVERIFY(checked > 0);
    }
};

QTEST_MAIN(AppWindowTest)
#include "tst_app_window.moc"
