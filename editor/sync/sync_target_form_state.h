#pragma once

#include "backend/records/sync_target.h"
#include "core/form_state.h"
#include "editor/sync/sync_target_draft.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// The state of the new-target form. The view binds its inputs to the plain texts, runs submit()
// on "Salvar" and closes with the draft of takeDraft(); the section then sends it.
//
// The header value is a secret: it has no readable property, so nothing in QML can read it back
// from here, and clear() (run when the dialog closes) drops every copy the form holds, the draft
// included.
class SyncTargetFormState : public vek::FormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY projectIdChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString baseUrl READ baseUrl WRITE setBaseUrl NOTIFY baseUrlChanged)
    Q_PROPERTY(QString graphqlPath READ graphqlPath WRITE setGraphqlPath NOTIFY graphqlPathChanged)
    Q_PROPERTY(
        QString authHeaderName READ authHeaderName WRITE setAuthHeaderName NOTIFY authHeaderNameChanged)

public:
    explicit SyncTargetFormState(QObject *parent = nullptr);

    static QString defaultGraphqlPath() { return QStringLiteral("/graphql"); }

    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &projectId);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &baseUrl);
    QString graphqlPath() const { return m_graphqlPath; }
    void setGraphqlPath(const QString &graphqlPath);
    QString authHeaderName() const { return m_authHeaderName; }
    void setAuthHeaderName(const QString &authHeaderName);
    // Exactly as typed: blanks are part of a header value.
    Q_INVOKABLE void setAuthHeaderValue(const QString &authHeaderValue);

    // Starts the form again from what was typed before, when the backend refused that draft:
    // typed is the syncTargetDraft the section sent (the header value included, which stays in
    // memory only), failure the refusal, shown under the fields. An undefined typed starts empty.
    Q_INVOKABLE void begin(const QVariant &typed, const QString &failure);
    // Puts the header value of a form begun again back into the hidden input of field (a
    // VekTextField), where it was typed: no property of the form or the field hands it to a script.
    Q_INVOKABLE void restoreAuthHeaderValue(QObject *field) const;

    // Builds the draft from the current texts. False, and nothing built, while the name or the
    // base URL is blank; the dialog then stays open without a word.
    Q_INVOKABLE bool submit();
    // The draft of the last successful submit(), handed over once.
    std::optional<SyncTargetDraft> takeResult();
    // takeResult() for QML: a syncTargetDraft value, or undefined.
    Q_INVOKABLE QVariant takeDraft();
    // Forgets every text and any draft not taken; the path goes back to its default.
    Q_INVOKABLE void clear();

signals:
    void projectIdChanged();
    void nameChanged();
    void baseUrlChanged();
    void graphqlPathChanged();
    void authHeaderNameChanged();

private:
    QString m_projectId;
    QString m_name;
    QString m_baseUrl;
    QString m_graphqlPath = defaultGraphqlPath();
    QString m_authHeaderName;
    QString m_authHeaderValue;
    std::optional<SyncTargetDraft> m_result;
};

} // namespace vek
