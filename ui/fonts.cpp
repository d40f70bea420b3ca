#include "ui/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtDebug>

namespace vek::ui {

void installFonts()
{
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/vek/fonts/MaterialIcons-Regular.ttf")) < 0)
        qWarning("Could not load the embedded Material Icons font; icons will show as text");

    QFont font(QStringLiteral("Roboto"));
    // Emoji such as the globe come from Noto Color Emoji through font fallback.
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("Noto Color Emoji")});
    QGuiApplication::setFont(font);
}

} // namespace vek::ui
