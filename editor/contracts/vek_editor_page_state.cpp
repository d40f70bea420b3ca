#include "editor/contracts/vek_editor_page_state.h"

#include "backend/reads/scope_contracts.h"
#include "core/guarded_call.h"
#include "core/record_variants.h"
#include "core/shown_text.h"

#include <algorithm>
#include <utility>

namespace vek {

VekEditorPageState::VekEditorPageState(QObject *parent)
    : QObject(parent), m_contracts(this), m_filteredContracts(&m_contracts, this), m_quickOpen(this),
      m_syncTracker(&m_contracts, this), m_selected(this)
{
    // Ranked only while the palette is open.
    m_quickOpen.setActive(false);
    m_quickOpen.setContracts(&m_contracts);
    connect(&m_syncTracker, &SyncChangesTracker::reloadRequested, this, &VekEditorPageState::loadContracts);
    connect(&m_syncTracker, &SyncChangesTracker::changesFound, this, &VekEditorPageState::syncChangesFound);
    connect(&m_selected, &SelectedContractState::contractChanged, this,
            &VekEditorPageState::selectedContractChanged);
    connect(&m_selected, &SelectedContractState::examplesChanged, this, &VekEditorPageState::examplesChanged);
    connect(&m_selected, &SelectedContractState::loadingExamplesChanged, this,
            &VekEditorPageState::loadingExamplesChanged);
    connect(&m_selected, &SelectedContractState::exampleFormRequested, this,
            &VekEditorPageState::exampleFormRequested);
    connect(&m_selected, &SelectedContractState::failed, this, &VekEditorPageState::setError);
    connect(&m_selected, &SelectedContractState::exampleDeleted, this, &VekEditorPageState::exampleDeleted);
}

// Requests still in flight hold no pointer to this object that they use unchecked: each request
// keeps its own copy of the client, and every wait goes through guardedCall, which looks at a
// QPointer before the operation goes on.
VekEditorPageState::~VekEditorPageState() = default;

void VekEditorPageState::setClient(const VekClient &client)
{
    m_client = client;
    m_selected.setClient(client);
    emit clientChanged();
}

void VekEditorPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    loadProjects();
    loadContracts();
}

void VekEditorPageState::loadProjects()
{
    runLoadProjects();
}

void VekEditorPageState::loadContracts()
{
    runLoadContracts();
}

void VekEditorPageState::selectProject(const QVariant &value)
{
    selectProject(value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString())
                                                       : std::nullopt);
}

void VekEditorPageState::selectProject(std::optional<QString> projectId)
{
    // Not compared with the current value: choosing the same entry again is how the user
    // clears the selection and refreshes the list.
    m_selectedProjectId = std::move(projectId);
    m_syncTracker.scopeChosen();
    m_selected.clear();
    // Another scope is another list: words typed for the last one would hide its contracts
    // without a reason the user can see. A reload of the same scope keeps them.
    m_filteredContracts.setFilterText(QString());
    // Busy before the new scope is announced: what is shown only for a loaded scope (the
    // synchronisation section) must not come up for a moment, and load, in between.
    setLoadingContracts(true);
    emit selectedProjectIdChanged();
    emit scopeTitleChanged();
    loadContracts();
}

void VekEditorPageState::selectContract(const Contract &contract)
{
    m_selected.select(contract);
}

int VekEditorPageState::selectAdjacent(int step)
{
    const int count = m_filteredContracts.rowCount();
    if (count == 0 || step == 0)
        return -1;
    int current = -1;
    if (const std::optional<Contract> &selected = selectedContract()) {
        const QList<Contract> &all = contracts();
        if (m_movedTo && m_movedTo->selection == m_selected.serial() && m_movedTo->sourceRow < all.size() &&
            all.at(m_movedTo->sourceRow).id == selected->id)
            current = m_filteredContracts.mapFromSource(m_contracts.index(m_movedTo->sourceRow)).row();
        else
            current = m_filteredContracts.rowOf(selected->id);
    }
    const int row = current < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(current + step, 0, count - 1);
    if (row == current)
        return -1;
    const QModelIndex index = m_filteredContracts.index(row, 0);
    selectContract(index.data(ContractListModel::ContractRole).value<Contract>());
    m_movedTo = MovedTo{m_selected.serial(), m_filteredContracts.mapToSource(index).row()};
    return row;
}

void VekEditorPageState::createContract()
{
    m_contractForm = PendingContractForm{std::nullopt};
    emit contractFormRequested(QVariant(), QVariant(), QString());
}

void VekEditorPageState::editContract()
{
    if (!selectedContract())
        return;
    m_contractForm = PendingContractForm{selectedContract()};
    emit contractFormRequested(QVariant::fromValue(*selectedContract()), QVariant(), QString());
}

void VekEditorPageState::deleteContract()
{
    if (!selectedContract())
        return;
    runDeleteContract(*selectedContract());
}

void VekEditorPageState::createExample()
{
    m_selected.createExample();
}

void VekEditorPageState::editExample(const ContractExample &example)
{
    m_selected.editExample(example);
}

void VekEditorPageState::deleteExample(const ContractExample &example)
{
    m_selected.deleteExample(example);
}

void VekEditorPageState::undoDeletion(int deletion)
{
    if (!m_lastDeletion || m_lastDeletion->number != deletion)
        return;
    Deletion undone = std::move(*m_lastDeletion);
    m_lastDeletion.reset();
    if (undone.contract) {
        runRestoreContract(std::move(*undone.contract), std::move(undone.examples));
        return;
    }
    for (const ContractExample &example : std::as_const(undone.examples))
        m_selected.restoreExample(undone.contractId, example);
}

void VekEditorPageState::dismissError()
{
    if (!m_error)
        return;
    m_error.reset();
    emit errorChanged();
}

void VekEditorPageState::showFailure(const QString &text)
{
    setError(text);
}

void VekEditorPageState::finishContractForm(const QVariant &record)
{
    if (!m_contractForm)
        return;
    const PendingContractForm form = std::move(*m_contractForm);
    m_contractForm.reset();
    const std::optional<Contract> contract = recordFromVariant<Contract>(record);
    if (!contract)
        return;
    if (form.existing)
        runUpdateContract(*form.existing, *contract);
    else
        runCreateContract(*contract);
}

void VekEditorPageState::finishExampleForm(const QVariant &record)
{
    m_selected.finishExampleForm(record);
}

QVariantList VekEditorPageState::projectsForQml() const
{
    return variantListFromRecords(m_projects);
}

QString VekEditorPageState::scopeTitle() const
{
    if (!m_selectedProjectId)
        return {};
    if (*m_selectedProjectId == globalScope)
        return commonScopeTitle();
    for (const VekProject &project : m_projects) {
        if (project.id == *m_selectedProjectId)
            return project.name;
    }
    return {};
}

QVariant VekEditorPageState::selectedProjectIdForQml() const
{
    return variantFromText(m_selectedProjectId);
}

QVariant VekEditorPageState::selectedContractForQml() const
{
    return variantFromRecord(selectedContract());
}

QVariant VekEditorPageState::selectedContractIdForQml() const
{
    return selectedContract() ? QVariant(selectedContract()->id) : QVariant();
}

QVariantList VekEditorPageState::examplesForQml() const
{
    return variantListFromRecords(examples());
}

void VekEditorPageState::setError(const QString &text)
{
    m_error = text;
    emit errorChanged();
}

void VekEditorPageState::setLoadingContracts(bool loading)
{
    if (loading == m_loadingContracts)
        return;
    m_loadingContracts = loading;
    emit loadingContractsChanged();
}

QCoro::Task<> VekEditorPageState::runLoadProjects()
{
    std::optional<QList<VekProject>> projects =
        co_await guardedCall(this, m_client.getProjects(), &VekEditorPageState::setError);
    if (!projects)
        co_return;
    m_projects = std::move(*projects);
    emit projectsChanged();
    emit scopeTitleChanged();
}

QCoro::Task<> VekEditorPageState::runLoadContracts()
{
    const quint64 load = ++m_contractLoad;
    // Only the latest load ends the busy state: an earlier one that ends first leaves it to it.
    const BusyScope busy(this, [load](VekEditorPageState &page, bool loading) {
        if (loading || load == page.m_contractLoad)
            page.setLoadingContracts(loading);
    });
    const bool global = m_selectedProjectId == globalScope;
    const std::optional<QString> projectId = global ? std::nullopt : m_selectedProjectId;
    const auto report = [load](VekEditorPageState &page, const QString &text) {
        // A run whose reload failed has nothing to compare: its changes are not on show.
        if (load == page.m_contractLoad)
            page.m_syncTracker.loadFailed();
        page.setError(text);
    };
    std::optional<QList<Contract>> contracts =
        co_await guardedCall(this, m_client.getContracts(projectId, global), report);
    // A failed load keeps the list it would have replaced.
    if (!contracts || load != m_contractLoad)
        co_return;
    std::optional<ContractRows> rows = co_await guardedCall(this, ContractRows::folded(std::move(*contracts)), report);
    if (!rows || load != m_contractLoad)
        co_return;
    m_contracts.setRows(std::move(*rows));
    m_syncTracker.listReplaced();
}

void VekEditorPageState::reopenContractForm(const std::optional<Contract> &existing, const Contract &record,
                                            const QString &failure)
{
    setError(failure);
    // A form opened meanwhile holds the page's one pending answer: the failure stays in the banner.
    if (m_contractForm)
        return;
    m_contractForm = PendingContractForm{existing};
    emit contractFormRequested(existing ? QVariant::fromValue(*existing) : QVariant(), QVariant::fromValue(record),
                               failure);
}

QCoro::Task<> VekEditorPageState::runCreateContract(Contract record)
{
    const auto refused = [record](VekEditorPageState &page, const QString &text) {
        page.reopenContractForm(std::nullopt, record, text);
    };
    const std::optional<Contract> created = co_await guardedCall(this, m_client.createContract(record), refused);
    if (!created)
        co_return;
    // Shown whatever scope it belongs to, until the next load. A load that finished while the
    // request was under way may already list it; it must not appear twice.
    if (!m_contracts.replaceById(*created))
        m_contracts.append(*created);
    selectContract(*created);
}

QCoro::Task<> VekEditorPageState::runUpdateContract(Contract existing, Contract record)
{
    const auto refused = [existing, record](VekEditorPageState &page, const QString &text) {
        page.reopenContractForm(existing, record, text);
    };
    const std::optional<Contract> updated =
        co_await guardedCall(this, m_client.updateContract(existing.id, record), refused);
    if (!updated)
        co_return;
    m_contracts.replaceById(*updated);
    // If the user has moved on to another contract meanwhile, that one stays selected.
    m_selected.contractUpdated(*updated);
}

QCoro::Task<> VekEditorPageState::runDeleteContract(Contract contract)
{
    // The examples go with the contract; read as the backend holds them (the ones on show may
    // still be loading, or have failed to), so that "Desfazer" brings them all back. Without them
    // nothing is deleted.
    std::optional<QList<ContractExample>> examples =
        co_await guardedCall(this, m_client.getExamples(contract.id), &VekEditorPageState::setError);
    if (!examples)
        co_return;
    const bool deleted =
        co_await guardedCall(this, m_client.deleteContract(contract.id), &VekEditorPageState::setError);
    if (!deleted)
        co_return;
    m_contracts.removeById(contract.id);
    m_selected.contractDeleted(contract.id);
    const QString message = QStringLiteral("Contrato %1 excluído.").arg(quotedText(contract.name, 60));
    offerUndo(Deletion{0, std::move(contract), QString(), std::move(*examples)}, message);
}

void VekEditorPageState::exampleDeleted(const QString &contractId, const ContractExample &example)
{
    const QString message = QStringLiteral("Exemplo %1 excluído.").arg(quotedText(example.name, 60));
    offerUndo(Deletion{0, std::nullopt, contractId, {example}}, message);
}

void VekEditorPageState::offerUndo(Deletion deletion, const QString &message)
{
    deletion.number = ++m_deletions;
    m_lastDeletion = std::move(deletion);
    emit deletionUndoable(message, m_deletions);
}

QCoro::Task<> VekEditorPageState::runRestoreContract(Contract contract, QList<ContractExample> examples)
{
    const std::optional<Contract> created =
        co_await guardedCall(this, m_client.createContract(contract), &VekEditorPageState::setError);
    if (!created)
        co_return;
    // One after the other, in their order; the first refusal ends it, and the contract is shown
    // with what came back.
    for (const ContractExample &example : std::as_const(examples)) {
        const std::optional<ContractExample> restored = co_await guardedCall(
            this, m_client.createExample(created->id, example), &VekEditorPageState::setError);
        if (!restored)
            break;
    }
    if (!m_contracts.replaceById(*created))
        m_contracts.append(*created);
    selectContract(*created);
}

} // namespace vek
