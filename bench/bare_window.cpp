// The floor of the start-up benchmark: a Qt Quick Controls window in the Material style and dark
// theme, of the app's size, with nothing in it. Same build, same first-frame probe as the app.
// With --text it shows one line of text as well: the first text costs a font, its glyphs and,
// on a software renderer, the compiled shaders that draw them, which any app showing words pays.
#include "bench/first_frame_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    const bool withText = application.arguments().contains(QStringLiteral("--text"));
    engine.loadData(
        QByteArrayLiteral("import QtQuick\n"
                          "import QtQuick.Controls\n"
                          "import QtQuick.Controls.Material\n"
                          "ApplicationWindow {\n"
                          "    width: 1200\n"
                          "    height: 800\n"
                          "    visible: true\n"
                          "    Material.theme: Material.Dark\n") +
        (withText ? QByteArrayLiteral("    Label { anchors.centerIn: parent; text: \"Varnholt Vek\" }\n")
                  : QByteArray()) +
        "}\n");
    if (engine.rootObjects().isEmpty())
        return 2;
    vek::bench::exitAfterFirstFrameIfAsked(engine.rootObjects().constFirst());
    return QGuiApplication::exec();
}
