#include "app/shell/app_setup.h"
#include "common/quick_helpers.h"

#include <QAccessible>
#include <QJSEngine>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace vek::test;

// The labelled input and the window's snack bar, drawn in a real window.
class TextFieldAndSnackBarTest : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

private slots:
    void initTestCase() { vek::app::configureApplication(); }

    void init()
    {
        engine = new QQmlApplicationEngine;
        prepareEngine(*engine);
        engine->loadData(R"QML(
            import QtQuick
            import QtQuick.Controls
            import Vek.App
            import Vek.Ui
            ApplicationWindow {
                id: window
                width: 420; height: 320; visible: true
                property string email: ""
                property string password: "s3nha"
                property bool hidden: true
                property string name: ""
                property string nameError: ""
                property QtObject snackBar: SnackBar
                Column {
                    width: 380
                    spacing: 8
                    VekTextField {
                        objectName: "email"; width: parent.width
                        label: "E-mail"; text: window.email
                        keyboardType: Qt.ImhEmailCharactersOnly
                        onEdited: (t) => window.email = t
                    }
                    VekTextField {
                        objectName: "password"; width: parent.width
                        label: "Senha"; text: window.password; obscure: window.hidden
                        onEdited: (t) => window.password = t
                        revealable: true
                        onRevealToggled: window.hidden = !window.hidden
                    }
                    VekTextField {
                        objectName: "name"; width: parent.width
                        label: "Nome"; text: window.name
                        mandatory: true; errorText: window.nameError
                        onEdited: (t) => window.name = t
                    }
                }
                SnackBarHost { objectName: "host" }
            })QML");
        QVERIFY(!engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        delete engine;
        engine = nullptr;
    }

    void labelFloatsAndTextReachesOwner()
    {
        auto *field = findByObjectName(window, QStringLiteral("email"));
        QVERIFY(field);
        QCOMPARE(field->property("floating").toBool(), false);

        QQuickItem *input = findByAccessibleName(window, QStringLiteral("E-mail"));
        QVERIFY(input);
        typeInto(input, QStringLiteral("ana@exemplo.com.br"));
        QCOMPARE(window->property("email").toString(), QStringLiteral("ana@exemplo.com.br"));
        QVERIFY(field->property("floating").toBool());

        // The label stays up while text is held, also without focus.
        input->setFocus(false);
        QVERIFY(field->property("floating").toBool());
        QVERIFY(input->property("inputMethodHints").toInt() & Qt::ImhEmailCharactersOnly);

        // Enter submits nothing: the text stays and the owner is not told anything new.
        pressKey(window, Qt::Key_Return);
        QCOMPARE(window->property("email").toString(), QStringLiteral("ana@exemplo.com.br"));

        // Whatever changes the text reaches the owner, not only typed keys: undo, and a value set
        // from outside as a screen reader or an input method sets it.
        input->forceActiveFocus();
        pressKey(window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(input->property("text").toString() != QStringLiteral("ana@exemplo.com.br"));
        QCOMPARE(window->property("email").toString(), input->property("text").toString());
        input->setProperty("text", QStringLiteral("bia@exemplo.com.br"));
        QCOMPARE(window->property("email").toString(), QStringLiteral("bia@exemplo.com.br"));

        // The owner's own changes show without being echoed back as edits.
        window->setProperty("email", QStringLiteral("caio@exemplo.com.br"));
        QCOMPARE(input->property("text").toString(), QStringLiteral("caio@exemplo.com.br"));
    }

    void markerAndErrorLeaveTheNameAlone()
    {
        QQuickItem *input = findByAccessibleName(window, QStringLiteral("Nome"));
        QVERIFY(input);
        QVERIFY(findByText(window, QStringLiteral("Nome *")));
        QVERIFY(!findByText(window, QStringLiteral("Informe um nome.")));
        auto *field = findByObjectName(window, QStringLiteral("name"));
        const qreal plainHeight = field->height();

        window->setProperty("nameError", QStringLiteral("Informe um nome."));
        QQuickItem *error = findByText(window, QStringLiteral("Informe um nome."));
        QVERIFY(error);
        QVERIFY(field->height() > plainHeight);
        QCOMPARE(accessibleName(input), QStringLiteral("Nome"));
        QCOMPARE(QAccessible::queryAccessibleInterface(input)->text(QAccessible::Description),
                 QStringLiteral("Informe um nome."));

        window->setProperty("nameError", QString());
        QVERIFY(!findByText(window, QStringLiteral("Informe um nome.")));
        QCOMPARE(field->height(), plainHeight);
    }

    void hiddenTextShowsBulletsAndToggleKeepsIt()
    {
        QQuickItem *input = findByAccessibleName(window, QStringLiteral("Senha"));
        QVERIFY(input);
        QCOMPARE(input->property("displayText").toString(), QString(5, QChar(0x2022)));
        // Qt 6.4's AT-SPI bridge blanks a hidden input's name; the description still carries it.
        QCOMPARE(QAccessible::queryAccessibleInterface(input)->text(QAccessible::Description),
                 QStringLiteral("Senha"));

        input->forceActiveFocus();
        input->setProperty("cursorPosition", 2);
        QQuickItem *toggle = findByAccessibleName(window, QStringLiteral("Mostrar"));
        QVERIFY(toggle);
        click(toggle);
        QTRY_COMPARE(window->property("hidden").toBool(), false);
        QCOMPARE(input->property("displayText").toString(), QStringLiteral("s3nha"));
        QCOMPARE(input->property("cursorPosition").toInt(), 2);
        QVERIFY(findByAccessibleName(window, QStringLiteral("Ocultar")));
    }

    void snackBarShowsNewestMessageForItsDuration()
    {
        QQuickItem *host = findByObjectName(window, QStringLiteral("host"));
        QVERIFY(host);
        QObject *snackBar = window->property("snackBar").value<QObject *>();
        QVERIFY(snackBar);

        QMetaObject::invokeMethod(snackBar, "show", Q_ARG(QVariant, QStringLiteral("Primeira")),
                                  Q_ARG(QVariant, QVariant()));
        QCOMPARE(host->property("text").toString(), QStringLiteral("Primeira"));
        QVERIFY(host->property("showing").toBool());
        QVERIFY(findByText(window, QStringLiteral("Primeira")));

        // A newer message replaces the one on show and brings its own duration.
        QMetaObject::invokeMethod(snackBar, "show", Q_ARG(QVariant, QStringLiteral("Segunda")),
                                  Q_ARG(QVariant, 300));
        QCOMPARE(host->property("text").toString(), QStringLiteral("Segunda"));
        QTRY_VERIFY_WITH_TIMEOUT(!host->property("showing").toBool(), 3000);
    }

    // A message with an action: its button, named, runs the action once and dismisses the
    // message; the next message without one shows no button.
    void snackBarActionRunsOnceAndDismisses()
    {
        QObject *snackBar = window->property("snackBar").value<QObject *>();
        QQuickItem *host = findByObjectName(window, QStringLiteral("host"));
        // The action counts its runs in an object of the test's.
        QJSEngine *js = qjsEngine(snackBar);
        QJSValue counter = js->newObject();
        counter.setProperty(QStringLiteral("runs"), 0);
        const QJSValue action =
            js->evaluate(QStringLiteral("(function (counter) { return () => counter.runs++; })")).call({counter});
        QVERIFY(action.isCallable());
        QMetaObject::invokeMethod(snackBar, "showWithAction", Q_ARG(QVariant, QStringLiteral("Feito")),
                                  Q_ARG(QVariant, QStringLiteral("Ver")), Q_ARG(QVariant, QVariant::fromValue(action)));
        QVERIFY(host->property("showing").toBool());
        QCOMPARE(host->property("durationMs").toInt(), snackBar->property("actionDurationMs").toInt());
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = findByAccessibleName(window, QStringLiteral("Ver"))));
        QCOMPARE(accessibleDescription(button), QStringLiteral("Feito"));

        click(button);
        QCOMPARE(counter.property(QStringLiteral("runs")).toInt(), 1);
        QVERIFY(!host->property("showing").toBool());
        QTRY_VERIFY(!findByAccessibleName(window, QStringLiteral("Ver")));

        QMetaObject::invokeMethod(snackBar, "show", Q_ARG(QVariant, QStringLiteral("Outra")),
                                  Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(findByText(window, QStringLiteral("Outra")));
        QVERIFY(!findByAccessibleName(window, QStringLiteral("Ver")));
    }

    void defaultDurationIsFourSeconds()
    {
        QObject *snackBar = window->property("snackBar").value<QObject *>();
        QQuickItem *host = findByObjectName(window, QStringLiteral("host"));
        QMetaObject::invokeMethod(snackBar, "show", Q_ARG(QVariant, QStringLiteral("x")),
                                  Q_ARG(QVariant, QVariant()));
        QCOMPARE(host->property("durationMs").toInt(), 4000);
        QMetaObject::invokeMethod(snackBar, "show", Q_ARG(QVariant, QStringLiteral("y")), Q_ARG(QVariant, 0));
        QCOMPARE(host->property("durationMs").toInt(), 4000);
    }
};

QTEST_MAIN(TextFieldAndSnackBarTest)
#include "tst_text_field_and_snack_bar.moc"
