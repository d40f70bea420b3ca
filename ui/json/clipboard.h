#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The system clipboard for QML, which has no clipboard of its own beyond a text input's copy().
class Clipboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Clipboard(QObject *parent = nullptr) : QObject(parent) {}

    // Puts text there exactly as given.
    Q_INVOKABLE void copy(const QString &text) const;
    // The number of characters a paste would put in.
    Q_INVOKABLE int textLength() const;
    // text with the characters from start to end replaced by what the clipboard holds, as a
    // paste over that selection makes it.
    Q_INVOKABLE QString pastedInto(const QString &text, int start, int end) const;
};

} // namespace vek
