#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace vek::app {

// A secret (a workspace key) that QML may hold and hand on to another screen but never read: it
// has no properties, so neither a binding nor a console.log can show it.
class SecretText
{
    Q_GADGET
    QML_VALUE_TYPE(secretText)

public:
    SecretText() = default;
    explicit SecretText(QString value) : m_value(std::move(value)) {}

    const QString &reveal() const { return m_value; }
    bool isEmpty() const { return m_value.isEmpty(); }

private:
    QString m_value;
};

} // namespace vek::app
