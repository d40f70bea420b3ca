#include "editor/contracts/vek_editor_page_state.h"

#include "core/guarded_call.h"
#include "core/record_variants.h"

#include <algorithm>
#include <utility>

namespace vek {

VekEditorPageState::VekEditorPageState(QObject *parent)
    : QObject(parent), m_contracts(this), m_filteredContracts(&m_contracts, this), m_quickOpen(this),
      m_syncChanges(this)
{
    // Ranked only while the palette is open.
    m_quickOpen.setActive(false);
    m_quickOpen.setContracts(&m_contracts);
}

// Requests still in flight hold no pointer to this object that they use unchecked: each request
// keeps its own copy of the client, and every wait goes through guardedCall, which looks at a
// QPointer before the operation goes on.
VekEditorPageState::~VekEditorPageState() = default;

void VekEditorPageState::setClient(const VekClient &client)
{
    m_client = client;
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

void VekEditorPageState::reloadAfterSync(quint64 scopeChoice, const QString &summary)
{
    if (scopeChoice == m_scopeChoice) {
        // A baseline still waiting belongs to an earlier run whose reload this one overtakes: it
        // predates both runs, so the comparison covers both, under the latest summary.
        QList<Contract> before = m_syncBaseline ? std::move(m_syncBaseline->contracts) : contracts();
        m_syncBaseline = SyncBaseline{std::move(before), summary};
    }
    loadContracts();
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
    ++m_scopeChoice;
    // What a run changed belongs to the scope it ran in.
    m_syncBaseline.reset();
    m_syncChanges.setChanges({});
    m_contracts.setNewIds({});
    clearSelection();
    // Another scope is another list: words typed for the last one would hide its contracts
    // without a reason the user can see. A reload of the same scope keeps them.
    m_filteredContracts.setFilterText(QString());
    // Busy before the new scope is announced: what is shown only for a loaded scope (the
    // synchronisation section) must not come up for a moment, and load, in between.
    setLoadingContracts(true);
    emit selectedProjectIdChanged();
    loadContracts();
}

void VekEditorPageState::selectContract(const Contract &contract)
{
    const quint64 selection = ++m_selection;
    m_selectedContract = contract;
    m_examples.clear();
    m_loadingExamples = true;
    emit selectedContractChanged();
    emit examplesChanged();
    emit loadingExamplesChanged();
    runLoadExamples(selection, contract.id);
}

int VekEditorPageState::selectAdjacent(int step)
{
    const int count = m_filteredContracts.rowCount();
    if (count == 0 || step == 0)
        return -1;
    const int current = m_selectedContract ? m_filteredContracts.rowOf(m_selectedContract->id) : -1;
    const int row = current < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(current + step, 0, count - 1);
    if (row == current)
        return -1;
    const QModelIndex index = m_filteredContracts.index(row, 0);
    selectContract(index.data(ContractListModel::ContractRole).value<Contract>());
    return row;
}

void VekEditorPageState::createContract()
{
    m_contractForm = PendingContractForm{std::nullopt};
    emit contractFormRequested(QVariant());
}

void VekEditorPageState::editContract()
{
    if (!m_selectedContract)
        return;
    m_contractForm = PendingContractForm{m_selectedContract};
    emit contractFormRequested(QVariant::fromValue(*m_selectedContract));
}

void VekEditorPageState::deleteContract()
{
    if (!m_selectedContract)
        return;
    runDeleteContract(*m_selectedContract);
}

void VekEditorPageState::createExample()
{
    if (!m_selectedContract)
        return;
    m_exampleForm = PendingExampleForm{m_selectedContract->id, m_selection, std::nullopt};
    emit exampleFormRequested(m_selectedContract->id, QVariant());
}

void VekEditorPageState::editExample(const ContractExample &example)
{
    if (!m_selectedContract)
        return;
    m_exampleForm = PendingExampleForm{m_selectedContract->id, m_selection, example};
    emit exampleFormRequested(m_selectedContract->id, QVariant::fromValue(example));
}

void VekEditorPageState::deleteExample(const ContractExample &example)
{
    if (!m_selectedContract)
        return;
    runDeleteExample(m_selection, m_selectedContract->id, example.id);
}

void VekEditorPageState::dismissError()
{
    if (!m_error)
        return;
    m_error.reset();
    emit errorChanged();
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
    if (!m_exampleForm)
        return;
    const PendingExampleForm form = std::move(*m_exampleForm);
    m_exampleForm.reset();
    const std::optional<ContractExample> example = recordFromVariant<ContractExample>(record);
    if (!example)
        return;
    if (form.existing)
        runUpdateExample(form.selection, form.contractId, form.existing->id, *example);
    else
        runCreateExample(form.selection, form.contractId, *example);
}

QVariantList VekEditorPageState::projectsForQml() const
{
    return variantListFromRecords(m_projects);
}

QVariant VekEditorPageState::selectedProjectIdForQml() const
{
    return variantFromText(m_selectedProjectId);
}

QVariant VekEditorPageState::selectedContractForQml() const
{
    return variantFromRecord(m_selectedContract);
}

QVariant VekEditorPageState::selectedContractIdForQml() const
{
    return m_selectedContract ? QVariant(m_selectedContract->id) : QVariant();
}

QVariantList VekEditorPageState::examplesForQml() const
{
    return variantListFromRecords(m_examples);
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

void VekEditorPageState::setLoadingExamples(bool loading)
{
    if (loading == m_loadingExamples)
        return;
    m_loadingExamples = loading;
    emit loadingExamplesChanged();
}

void VekEditorPageState::clearSelection()
{
    ++m_selection;
    m_selectedContract.reset();
    m_examples.clear();
    // Nothing is selected, so no examples load describes the selection any more.
    m_loadingExamples = false;
    emit selectedContractChanged();
    emit examplesChanged();
    emit loadingExamplesChanged();
}

QCoro::Task<> VekEditorPageState::runLoadProjects()
{
    std::optional<QList<VekProject>> projects =
        co_await guardedCall(this, m_client.getProjects(), &VekEditorPageState::setError);
    if (!projects)
        co_return;
    m_projects = std::move(*projects);
    emit projectsChanged();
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
            page.m_syncBaseline.reset();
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
    std::optional<SyncBaseline> baseline = std::exchange(m_syncBaseline, std::nullopt);
    m_contracts.setRows(std::move(*rows));
    if (baseline)
        applySyncBaseline(baseline->contracts, baseline->summary);
}

void VekEditorPageState::applySyncBaseline(const QList<Contract> &before, const QString &summary)
{
    ContractChanges changes = ContractChanges::between(before, contracts());
    // Lists that are alike offer nothing to look at: the run's summary stands alone, and the
    // sheet keeps what an earlier run of this scope changed.
    if (changes.isEmpty())
        return;
    QSet<QString> newIds = m_contracts.newIds();
    for (const Contract &contract : std::as_const(changes.created))
        newIds.insert(contract.id);
    m_contracts.setNewIds(std::move(newIds));
    m_syncChanges.setChanges(std::move(changes));
    emit syncChangesFound(summary);
}

QCoro::Task<> VekEditorPageState::runLoadExamples(quint64 selection, QString contractId)
{
    // Set already by the selection; only a load for the selection still on show may end it.
    const BusyScope busy(this, [selection](VekEditorPageState &page, bool loading) {
        if (selection == page.m_selection)
            page.setLoadingExamples(loading);
    });
    std::optional<QList<ContractExample>> examples =
        co_await guardedCall(this, m_client.getExamples(contractId), &VekEditorPageState::setError);
    if (!examples || selection != m_selection)
        co_return;
    m_examples = std::move(*examples);
    emit examplesChanged();
}

QCoro::Task<> VekEditorPageState::runCreateContract(Contract record)
{
    const std::optional<Contract> created =
        co_await guardedCall(this, m_client.createContract(std::move(record)), &VekEditorPageState::setError);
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
    const std::optional<Contract> updated = co_await guardedCall(
        this, m_client.updateContract(existing.id, std::move(record)), &VekEditorPageState::setError);
    if (!updated)
        co_return;
    m_contracts.replaceById(*updated);
    // The examples on show stay: they belong to the same contract. If the user has moved on to
    // another contract meanwhile, that one stays selected.
    if (m_selectedContract && m_selectedContract->id == updated->id) {
        m_selectedContract = *updated;
        emit selectedContractChanged();
    }
}

QCoro::Task<> VekEditorPageState::runDeleteContract(Contract contract)
{
    const bool deleted =
        co_await guardedCall(this, m_client.deleteContract(contract.id), &VekEditorPageState::setError);
    if (!deleted)
        co_return;
    m_contracts.removeById(contract.id);
    // Only the deleted contract leaves the detail pane, not one selected since.
    if (m_selectedContract && m_selectedContract->id == contract.id)
        clearSelection();
}

QCoro::Task<> VekEditorPageState::runCreateExample(quint64 selection, QString contractId,
                                                   ContractExample record)
{
    std::optional<ContractExample> created = co_await guardedCall(
        this, m_client.createExample(contractId, std::move(record)), &VekEditorPageState::setError);
    if (!created || selection != m_selection)
        co_return;
    m_examples.append(std::move(*created));
    emit examplesChanged();
}

QCoro::Task<> VekEditorPageState::runUpdateExample(quint64 selection, QString contractId, QString exampleId,
                                                   ContractExample record)
{
    const std::optional<ContractExample> updated =
        co_await guardedCall(this, m_client.updateExample(contractId, exampleId, std::move(record)),
                             &VekEditorPageState::setError);
    if (!updated || selection != m_selection)
        co_return;
    QList<ContractExample> examples = m_examples;
    for (ContractExample &example : examples) {
        if (example.id == updated->id)
            example = *updated;
    }
    m_examples = std::move(examples);
    emit examplesChanged();
}

QCoro::Task<> VekEditorPageState::runDeleteExample(quint64 selection, QString contractId, QString exampleId)
{
    const bool deleted = co_await guardedCall(this, m_client.deleteExample(contractId, exampleId),
                                              &VekEditorPageState::setError);
    if (!deleted || selection != m_selection)
        co_return;
    m_examples.removeIf([&](const ContractExample &example) { return example.id == exampleId; });
    emit examplesChanged();
}

} // namespace vek
