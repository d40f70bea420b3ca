/*
 * Loads a window holding one JsonField and an opened ShortcutsSheet, then walks both item trees.
 * The key sequences of the shortcuts found under the field are the expected list, and the texts
 * shown in the sheet are what they are looked up in. The check runs one way: a sheet entry that
 * matches no shortcut of the field still passes.
 */
#include "app/shell/app_setup.h"
#include "common/quick_helpers.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace vek::test;

// The F1 sheet against the shortcuts the inputs really have: a key the user can press in a shared
// control is one the sheet lists.
class ShortcutsSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vek::app::configureApplication(); }

    void listsEveryShortcutOfTheJsonInput()
    {
        QQmlApplicationEngine engine;
        prepareEngine(engine);
        engine.loadData(R"QML(
            import QtQuick
            import QtQuick.Controls
            import Vek.Ui
            ApplicationWindow {
                width: 900; height: 700; visible: true
                JsonField { objectName: "json"; width: 400; label: "Resposta"; text: "{}" }
                ShortcutsSheet { id: sheet; objectName: "sheet" }
                Component.onCompleted: sheet.open()
            })QML");
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(waitForAccessibleName(window, QStringLiteral("Atalhos de teclado"), 10000));

        QStringList sequences;
        const QList<QQuickItem *> inJsonInput = allItems(findByObjectName(window, QStringLiteral("json")));
        for (QQuickItem *item : inJsonInput) {
            // A QML Shortcut is a plain QObject, not an item, so it can't be in the item list
            // itself and is looked for among each item's QObject children.
            for (QObject *child : item->children()) {
                if (!child->inherits("QQuickShortcut"))
                    continue;
                sequences << child->property("sequence").toString();
                sequences << child->property("sequences").toStringList();
            }
        }
        // A shortcut that sets just one of the two properties can leave an empty string for the
        // other.
        sequences.removeAll(QString());
        // With nothing collected, the loop at the end would pass without comparing anything.
        QVERIFY(!sequences.isEmpty());

        auto *sheet = engine.rootObjects().first()->findChild<QObject *>(QStringLiteral("sheet"));
        QVERIFY(sheet);
        QStringList listed;
        const QList<QQuickItem *> inSheet = allItems(sheet->property("contentItem").value<QQuickItem *>());
        for (QQuickItem *item : inSheet) {
            // Items without a text property add an empty string, which matches no sequence left
            // above.
            if (isShown(item))
                listed << item->property("text").toString();
        }
        // The match is on an item's whole text: "Ctrl+F" is not found in an item reading "Ctrl+F /
        // F3".
        for (const QString &sequence : std::as_const(sequences))
            QVERIFY2(listed.contains(sequence), qPrintable(sequence + u" is not in: "_qs + listed.join(u", "_qs)));
    }
};

QTEST_MAIN(ShortcutsSheetTest)
#include "tst_shortcuts_sheet.moc"
