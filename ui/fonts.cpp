#include "ui/fonts.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QtDebug>

namespace vek::ui {

namespace {

// The icon font's bytes where the binary holds them. It is stored uncompressed (ui/CMakeLists.txt)
// so that the font database can read it in place: through QFile the whole file would be copied to
// the heap for the few glyphs a screen draws.
QByteArray iconFontData()
{
    const QResource resource(QStringLiteral(":/vek/fonts/MaterialIcons-Regular.ttf"));
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
}

} // namespace

void installFonts()
{
    // A font added before the database has read the installed ones loses to an installed font of
    // the same family and style: the system's Material Icons (a WOFF2, which FreeType unpacks in
    // every thread that draws an icon) would be drawn instead of the embedded one. The first text
    // reads them anyway; read first, the embedded font is registered last and wins.
    (void)QFontDatabase::families();
    if (QFontDatabase::addApplicationFontFromData(iconFontData()) < 0)
        qWarning("Could not load the embedded Material Icons font; icons will show as text");

    QFont font(QStringLiteral("Roboto"));
    // Emoji such as the globe come from Noto Color Emoji through font fallback.
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("Noto Color Emoji")});
    QGuiApplication::setFont(font);
}

} // namespace vek::ui
