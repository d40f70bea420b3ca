#pragma once

#include "backend/client/vek_client.h"
#include "core/form_state.h"
#include "editor/openapi/editor_scope.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// What the OpenAPI export and import share: the signed-in client and the scope on show, as the
// editor's drop-down gives it, with the project's name; the busy flag and error text of FormState.
class ScopeTransferState : public vek::FormState
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(vek::VekClient client READ client WRITE setClient NOTIFY clientChanged)
    // A project id or the common scope's value.
    Q_PROPERTY(QVariant scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The project's name: the exported document's title.
    Q_PROPERTY(QString scopeTitle READ scopeTitle WRITE setScopeTitle NOTIFY scopeChanged)

public:
    using FormState::FormState;

    VekClient client() const { return m_client; }
    void setClient(const VekClient &client);
    QVariant scope() const { return m_scope; }
    void setScope(const QVariant &scope);
    QString scopeTitle() const { return m_scopeTitle; }
    void setScopeTitle(const QString &title);

    // The scope as the backend knows it, or none before a project or the common contracts is chosen.
    std::optional<EditorScope> chosenScope() const { return EditorScope::from(m_scope, m_scopeTitle); }

signals:
    void clientChanged();
    void scopeChanged();

private:
    VekClient m_client;
    QVariant m_scope;
    QString m_scopeTitle;
};

} // namespace vek
