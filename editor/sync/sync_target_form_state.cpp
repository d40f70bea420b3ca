/*
 * Holds the texts of a form for a new target and turns them into a draft that is taken once.
 * Setters signal real changes only, so a bound input that writes back the same text starts no
 * loop. submit() leaves its draft in m_result until takeResult() empties it, and begin() refills
 * the form from such a draft. The header value goes its own way, without a change signal.
 */
#include "editor/sync/sync_target_form_state.h"

#include "core/form_text.h"
#include "core/record_variants.h"

namespace vek {

SyncTargetFormState::SyncTargetFormState(QObject *parent) : FormState(parent)
{}

void SyncTargetFormState::setProjectId(const QString &projectId)
{
    if (m_projectId == projectId)
        return;
    m_projectId = projectId;
    emit projectIdChanged();
}

void SyncTargetFormState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void SyncTargetFormState::setBaseUrl(const QString &baseUrl)
{
    if (m_baseUrl == baseUrl)
        return;
    m_baseUrl = baseUrl;
    emit baseUrlChanged();
}

void SyncTargetFormState::setGraphqlPath(const QString &graphqlPath)
{
    if (m_graphqlPath == graphqlPath)
        return;
    m_graphqlPath = graphqlPath;
    emit graphqlPathChanged();
}

void SyncTargetFormState::setAuthHeaderName(const QString &authHeaderName)
{
    if (m_authHeaderName == authHeaderName)
        return;
    m_authHeaderName = authHeaderName;
    emit authHeaderNameChanged();
}

void SyncTargetFormState::setAuthHeaderValue(const QString &authHeaderValue)
{
    m_authHeaderValue = authHeaderValue;
}

void SyncTargetFormState::begin(const QVariant &typed, const QString &failure)
{
    // Only a variant holding exactly a SyncTargetDraft refills the texts; with any other they stay
    // as they are and just the error is set. The draft's project is not read back.
    if (typed.metaType() == QMetaType::fromType<SyncTargetDraft>()) {
        const SyncTargetDraft draft = typed.value<SyncTargetDraft>();
        setName(draft.target.name);
        setBaseUrl(draft.target.baseUrl);
        // A draft without a path brings back an empty field, not the default path.
        setGraphqlPath(draft.target.graphqlPath.value_or(QString()));
        setAuthHeaderName(draft.authHeaderName.value_or(QString()));
        m_authHeaderValue = draft.authHeaderValue.value_or(QString());
    }
    // An empty failure clears the error shown before.
    setError(failure.isEmpty() ? std::nullopt : std::optional<QString>(failure));
}

void SyncTargetFormState::restoreAuthHeaderValue(QObject *field) const
{
    if (m_authHeaderValue.isEmpty() || !field)
        return;
    // A field without an object in its "input" property gives null here and is left alone.
    if (QObject *input = field->property("input").value<QObject *>())
        input->setProperty("text", m_authHeaderValue);
}

// A refused call returns before m_result is touched, so a draft from an earlier submit() still
// waits there.
bool SyncTargetFormState::submit()
{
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

    // The header value is the one text passed on untrimmed: " abc" keeps its blank, and only an
    // empty one becomes none.
    m_result = SyncTargetDraft{
        .target = std::move(target),
        .authHeaderName = trimmedOrNone(m_authHeaderName),
        .authHeaderValue =
            m_authHeaderValue.isEmpty() ? std::nullopt : std::optional<QString>(m_authHeaderValue),
    };
    return true;
}

std::optional<SyncTargetDraft> SyncTargetFormState::takeResult()
{
    // Moving out of an optional leaves it engaged; the exchange empties it, so a second call
    // yields nothing.
    return std::exchange(m_result, std::nullopt);
}

QVariant SyncTargetFormState::takeDraft()
{
    return variantFromRecord(takeResult());
}

void SyncTargetFormState::clear()
{
    // Goes through the setters so that bound inputs follow; the project id is kept.
    setName(QString());
    setBaseUrl(QString());
    setGraphqlPath(defaultGraphqlPath());
    setAuthHeaderName(QString());
    m_authHeaderValue.clear();
    m_result.reset();
    setError(std::nullopt);
}

} // namespace vek
