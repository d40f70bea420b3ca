#include "app/shell/app_setup.h"
#include "common/quick_helpers.h"
#include "ui/json/json_text.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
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
    void initTestCase()
    {
        vek::app::configureApplication();
        // As when a screen reader is connected: Qt Quick then marks hidden inputs as password
        // inputs in their Accessible attached object, which blanks the name it gives.
        QAccessible::setActive(true);
    }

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
                property string json: ""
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
                    JsonField {
                        width: parent.width
                        label: "Shape"; text: window.json
                        maxLines: 3
                        onEdited: (t) => window.json = t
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
        QVERIFY(QAccessible::queryAccessibleInterface(input)->state().passwordEdit);
        QCOMPARE(QAccessible::queryAccessibleInterface(input)->text(QAccessible::Description), QString());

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

    // Every input reads out its name and tells where each character is drawn, for magnifiers
    // and caret tracking; a hidden input differs only in reading bullets, and reads its text
    // again once shown, bullets once hidden again.
    void inputsAreNamedAndLocated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("readable");

        QTest::newRow("ordinary") << QStringLiteral("E-mail") << false << QStringLiteral("ana@x.br");
        QTest::newRow("hidden") << QStringLiteral("Senha") << true << QString(5, QChar(0x2022));
        QTest::newRow("hidden, then shown") << QStringLiteral("Senha") << false << QStringLiteral("s3nha");
        QTest::newRow("shown, then hidden again") << QStringLiteral("Senha") << true << QString(5, QChar(0x2022));
    }

    void inputsAreNamedAndLocated()
    {
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        QFETCH(QString, readable);
        window->setProperty("email", QStringLiteral("ana@x.br"));
        QQuickItem *input = findByAccessibleName(window, name);
        QVERIFY(input);
        // The interface the input had before is the one asked again after a change.
        const QByteArray tag(QTest::currentDataTag());
        if (tag.contains("shown")) {
            window->setProperty("hidden", false);
            QCOMPARE(QAccessible::queryAccessibleInterface(input)->textInterface()->text(0, 5), QStringLiteral("s3nha"));
        }
        if (tag.contains("again"))
            window->setProperty("hidden", true);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(input);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(bool(iface->state().passwordEdit), hidden);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), readable.size());
        QCOMPARE(text->text(0, readable.size()), readable);

        const QRect drawn(window->mapToGlobal(input->mapToScene(QPointF(0, 0)).toPoint()), input->size().toSize());
        const QRect first = text->characterRect(0);
        const QRect second = text->characterRect(1);
        QVERIFY2(!first.isEmpty() && drawn.contains(first.center()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                     .arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height())));
        QVERIFY(second.left() >= first.right());
        QCOMPARE(text->offsetAtPoint(second.center()), 1);
        QCOMPARE(text->offsetAtPoint(drawn.topLeft() - QPoint(5, 5)), -1);
    }

    // A text too large to lay out never enters the shape input: a note stands in its place, the
    // text is kept as it is, formatted on the thread pool and emptied by "Limpar". A paste that
    // would make the text that large goes to the owner without entering the input either.
    void largeJsonStaysOutOfTheInput()
    {
        QQuickItem *input = findByAccessibleName(window, QStringLiteral("Shape"));
        QVERIFY(input);
        typeInto(input, QStringLiteral("[1,"));
        QCOMPARE(window->property("json").toString(), QStringLiteral("[1,"));
        const QString pasted = QStringLiteral("{\"a\":1},").repeated(vek::longestLaidOutJson / 8) + QStringLiteral("{}]");
        QGuiApplication::clipboard()->setText(pasted);
        pressKey(window, Qt::Key_V, Qt::ControlModifier);
        const QString large = QStringLiteral("[1,") + pasted;
        QCOMPARE(window->property("json").toString(), large);
        QCOMPARE(input->property("text").toString(), QString());
        QVERIFY(!isShown(input));
        QQuickItem *note = findByObjectName(window, QStringLiteral("jsonLargeNote"));
        QVERIFY(note);
        QVERIFY(note->property("text").toString().startsWith(QStringLiteral("Texto de ")));
        QCOMPARE(accessibleName(note), QStringLiteral("Shape"));
        // Keys typed on go nowhere near the text.
        pressKey(window, Qt::Key_B);
        QCOMPARE(window->property("json").toString(), large);

        QQuickItem *format = findByAccessibleName(window, QStringLiteral("Formatar"));
        QVERIFY(format);
        QTRY_VERIFY(format->isEnabled()); // once the thread pool has checked it
        click(format);
        QTRY_COMPARE(window->property("json").toString(), vek::formatJson(large));
        QVERIFY(!isShown(input));

        QQuickItem *clear = findByAccessibleName(window, QStringLiteral("Limpar"));
        QVERIFY(clear);
        click(clear);
        QCOMPARE(window->property("json").toString(), QString());
        QTRY_VERIFY(isShown(input));
        QVERIFY(!findByAccessibleName(window, QStringLiteral("Limpar")));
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
