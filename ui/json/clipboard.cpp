#include "ui/json/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vek {

void Clipboard::copy(const QString &text) const
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace vek
