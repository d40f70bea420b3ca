#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// What every form shares: the busy flag of an operation under way and the red line
// under the fields (a validation message or a failure's text). The forms derive from it.
class FormState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)

public:
    using QObject::QObject;

    bool busy() const { return m_busy; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }

signals:
    void busyChanged();
    void errorChanged();

protected:
    void setBusy(bool busy);
    void setError(std::optional<QString> text);

private:
    bool m_busy = false;
    std::optional<QString> m_error;
};

} // namespace vek
