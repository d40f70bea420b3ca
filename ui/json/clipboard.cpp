/*
 * Reads and writes the system clipboard through QGuiApplication, and works out what a paste would
 * produce without changing either text.
 */
#include "ui/json/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace vek {

void Clipboard::copy(const QString &text) const
{
    QGuiApplication::clipboard()->setText(text);
}

int Clipboard::textLength() const
{
    return int(QGuiApplication::clipboard()->text().size());
}

QString Clipboard::pastedInto(const QString &text, int start, int end) const
{
    // A backward selection works too: start 5 and end 2 over "abcdef" keep "ab" and "f".
    const qsizetype from = std::clamp<qsizetype>(std::min(start, end), 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(std::max(start, end), from, text.size());
    return text.left(from) + QGuiApplication::clipboard()->text() + text.sliced(to);
}

} // namespace vek
