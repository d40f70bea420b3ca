/*
 * Holds what is typed into the form for a new sync target and turns it into a draft. The setters
 * keep the text as given; submit() trims and checks it and stores a draft, which takeResult() or
 * takeDraft() then hands out once. clear() empties the form for another entry but keeps the
 * project.
 */
#include "editor/widgets/sync_target_form_dialog.h"

#include "editor/widgets/form_text.h"
#include "editor/widgets/record_variants.h"

namespace vek {

SyncTargetFormDialogState::SyncTargetFormDialogState(QObject *parent) : QObject(parent)
{}

void SyncTargetFormDialogState::setProjectId(const QString &projectId)
{
    if (m_projectId == projectId)
        return;
    m_projectId = projectId;
    emit projectIdChanged();
}

void SyncTargetFormDialogState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void SyncTargetFormDialogState::setBaseUrl(const QString &baseUrl)
{
    if (m_baseUrl == baseUrl)
        return;
    m_baseUrl = baseUrl;
    emit baseUrlChanged();
}

void SyncTargetFormDialogState::setGraphqlPath(const QString &graphqlPath)
{
    if (m_graphqlPath == graphqlPath)
        return;
    m_graphqlPath = graphqlPath;
    emit graphqlPathChanged();
}

void SyncTargetFormDialogState::setAuthHeaderName(const QString &authHeaderName)
{
    if (m_authHeaderName == authHeaderName)
        return;
    m_authHeaderName = authHeaderName;
    emit authHeaderNameChanged();
}

void SyncTargetFormDialogState::setAuthHeaderValue(const QString &authHeaderValue)
{
    // Stored without a change signal, unlike the other fields.
    m_authHeaderValue = authHeaderValue;
}

bool SyncTargetFormDialogState::submit()
{
    // Trimmed before the check, so a name of three spaces is refused like an empty one.
    const QString name = m_name.trimmed();
    if (name.isEmpty())
        return false;
    const QString baseUrl = m_baseUrl.trimmed();
    if (baseUrl.isEmpty())
        return false;

    SyncTarget target;
    target.id = QString(); // not yet known: the backend gives it
    target.projectId = m_projectId;
    target.name = name;
    target.kind = SyncTargetKind::Graphql; // introspection is the only kind the backend reads for now
    target.baseUrl = baseUrl;
    target.graphqlPath = trimmedOrNone(m_graphqlPath);
    target.active = true;

    // The header value is kept as typed: two spaces stay two spaces, and only an empty text
    // becomes nullopt.
    m_result = SyncTargetDraft{
        .target = std::move(target),
        .authHeaderName = trimmedOrNone(m_authHeaderName),
        .authHeaderValue =
            m_authHeaderValue.isEmpty() ? std::nullopt : std::optional<QString>(m_authHeaderValue),
    };
    return true;
}

std::optional<SyncTargetDraft> SyncTargetFormDialogState::takeResult()
{
    // Empties m_result, so a second call gives nullopt until submit() succeeds again.
    return std::exchange(m_result, std::nullopt);
}

QVariant SyncTargetFormDialogState::takeDraft()
{
    return variantFromRecord(takeResult());
}

void SyncTargetFormDialogState::clear()
{
    // Through the setters, so that only fields that really change signal it.
    setName(QString());
    setBaseUrl(QString());
    setGraphqlPath(defaultGraphqlPath());
    setAuthHeaderName(QString());
    m_authHeaderValue.clear();
    m_result.reset();
}

} // namespace vek
