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
};

} // namespace vek
