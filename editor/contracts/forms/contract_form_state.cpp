/*
 * Holds the fields of the contract form between opening and submitting. begin() fills them from a
 * typed draft, an existing contract or defaults and announces them; the setters then change one
 * field each and signal only real changes. result() builds a contract from the fields plus the
 * parts of m_existing that the form does not show, and submit() hands it over as a QVariant. The
 * scope is kept as a project id or commonScope, and translated to and from a list index.
 */
#include "editor/contracts/forms/contract_form_state.h"

#include "core/form_text.h"
#include "core/record_variants.h"

namespace vek {

ContractFormState::ContractFormState(QObject *parent) : FormState(parent)
{}

void ContractFormState::begin(QList<VekProject> projects, std::optional<Contract> existing,
                              const std::optional<Contract> &typed, std::optional<QString> failure)
{
    m_projects = std::move(projects);
    m_existing = std::move(existing);
    // A typed draft wins for the visible fields only: result() still takes the id, source and
    // active flag from m_existing.
    const std::optional<Contract> &shown = typed ? typed : m_existing;
    m_name = shown ? shown->name : QString();
    m_kind = shown ? shown->kind : ContractKind::Rest;
    m_path = shown ? shown->pathOrOperation.value_or(QString()) : QString();
    m_requestShape = shown ? shown->requestShape.value_or(QString()) : QString();
    m_responseShape = shown ? shown->responseShape.value_or(QString()) : QString();
    m_scope = shown && shown->projectId ? *shown->projectId : commonScope;
    setError(std::move(failure));
    // Signals go out once all fields are set, so a handler never reads a mix of the old and new
    // contract.
    emit begun();
    emit nameChanged();
    emit kindChanged();
    emit pathChanged();
    emit requestShapeChanged();
    emit responseShapeChanged();
    emit scopeChanged();
}

void ContractFormState::begin(const QVariantList &projects, const QVariant &existing, const QVariant &typed,
                              const QString &failure)
{
    begin(recordsFromVariantList<VekProject, QList<VekProject>>(projects), recordFromVariant<Contract>(existing),
          recordFromVariant<Contract>(typed), failure.isEmpty() ? std::nullopt : std::optional<QString>(failure));
}

std::optional<Contract> ContractFormState::result() const
{
    const QString name = m_name.trimmed();
    // A name of only blanks gives no contract at all.
    if (name.isEmpty())
        return std::nullopt;

    Contract contract;
    contract.id = m_existing ? m_existing->id : QString();
    contract.corporationId = std::nullopt;
    contract.projectId = m_scope == commonScope ? std::nullopt : std::optional<QString>(m_scope);
    // What the form does not show belongs to the backend and must survive an edit unchanged.
    contract.repositoryId = m_existing ? m_existing->repositoryId : std::nullopt;
    contract.name = name;
    contract.kind = m_kind;
    contract.source = m_existing ? m_existing->source : ContractSource::Manual;
    contract.pathOrOperation = trimmedOrNone(m_path);
    contract.requestShape = trimmedOrNone(m_requestShape);
    contract.responseShape = trimmedOrNone(m_responseShape);
    contract.active = m_existing ? m_existing->active : true;
    return contract;
}

QVariant ContractFormState::submit() const
{
    return variantFromRecord(result());
}

void ContractFormState::chooseScope(int index)
{
    // Entry 0 is the common scope, so projects are shifted by one: with two projects, index 2
    // picks m_projects.at(1), while -1 and 3 change nothing.
    if (index == 0)
        setScope(commonScope);
    else if (index > 0 && index <= m_projects.size())
        setScope(m_projects.at(index - 1).id);
}

QString ContractFormState::title() const
{
    return editing() ? QStringLiteral("Editar Contrato") : QStringLiteral("Novo Contrato");
}

// Text is stored as typed, blanks included; trimming waits for result(), so it never alters the
// field during typing.
void ContractFormState::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void ContractFormState::setKindIndex(int index)
{
    // Any index but 1 means Rest, -1 included.
    const ContractKind kind = index == 1 ? ContractKind::Graphql : ContractKind::Rest;
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

QString ContractFormState::pathLabel() const
{
    return m_kind == ContractKind::Rest ? QStringLiteral("Método + path (ex: GET /api/domains)")
                                        : QStringLiteral("Operação GraphQL (ex: getDomains)");
}

void ContractFormState::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
}

void ContractFormState::setRequestShape(const QString &text)
{
    if (text == m_requestShape)
        return;
    m_requestShape = text;
    emit requestShapeChanged();
}

void ContractFormState::setResponseShape(const QString &text)
{
    if (text == m_responseShape)
        return;
    m_responseShape = text;
    emit responseShapeChanged();
}

void ContractFormState::setScope(const QString &scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

QVariantList ContractFormState::scopeEntries() const
{
    return makeScopeEntries(m_projects, QStringLiteral("🌐 Comum a todos os projetos"));
}

int ContractFormState::scopeIndex() const
{
    if (m_scope == commonScope)
        return 0;
    for (qsizetype i = 0; i < m_projects.size(); ++i) {
        if (m_projects.at(i).id == m_scope)
            return int(i) + 1;
    }
    // The scope's project is not in the list. m_scope keeps its id, so result() still returns it
    // unless another scope is chosen.
    return -1;
}

} // namespace vek
