#pragma once

#include "backend/records/vek_session.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek::app {

// The home page's one rule: whom the title bar names.
class VekHomeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vek::VekSession session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString userLabel READ userLabel NOTIFY sessionChanged)

public:
    using QObject::QObject;

    // The session's name; its e-mail only when it has no name at all (an empty name stays empty).
    static QString userLabelFor(const vek::VekSession &session)
    {
        return session.name.value_or(session.email);
    }

    vek::VekSession session() const { return m_session; }
    void setSession(const vek::VekSession &session);
    QString userLabel() const { return userLabelFor(m_session); }

signals:
    void sessionChanged();

private:
    vek::VekSession m_session;
};

} // namespace vek::app
