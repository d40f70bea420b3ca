/*
 * Keeps the selected contract with its examples and runs the requests that load, create, update,
 * delete and restore them. select() and clear() raise a serial number; the load, create, update
 * and delete coroutines compare the one they started with before touching the list, while a
 * restore compares contract ids. An example form is a round trip: a pending form is stored, a
 * signal asks the view for it, and finishExampleForm() consumes it and starts the save. A refused
 * save goes back through reopenForm().
 */
#include "editor/contracts/selected_contract_state.h"

#include "core/guarded_call.h"
#include "core/record_variants.h"

#include <algorithm>
#include <utility>

namespace vek {

SelectedContractState::SelectedContractState(QObject *parent) : QObject(parent) {}

void SelectedContractState::select(const Contract &contract)
{
    // The local copy goes to the load below. If a handler of the signals selects another contract
    // in between, this load still carries its own, now outdated, number and its answer is dropped.
    const quint64 selection = ++m_selection;
    m_contract = contract;
    m_examples.clear();
    // Set before the first signal, so a listener sees the empty list as still loading and not as a
    // contract without examples.
    m_loadingExamples = true;
    emit contractChanged();
    emit examplesChanged();
    emit loadingExamplesChanged();
    runLoadExamples(selection, contract.id);
}

void SelectedContractState::clear()
{
    // Raising the serial here makes the answers to loads and saves still under way fail their
    // comparison, so they cannot fill the cleared list.
    ++m_selection;
    m_contract.reset();
    m_examples.clear();
    // Nothing is selected, so no examples load describes the selection any more.
    m_loadingExamples = false;
    emit contractChanged();
    emit examplesChanged();
    emit loadingExamplesChanged();
}

void SelectedContractState::contractUpdated(const Contract &contract)
{
    // The serial is left alone, so a load of this contract's examples that is still running keeps
    // its claim to the list.
    if (!m_contract || m_contract->id != contract.id)
        return;
    m_contract = contract;
    emit contractChanged();
}

void SelectedContractState::contractDeleted(const QString &id)
{
    if (m_contract && m_contract->id == id)
        clear();
}

void SelectedContractState::createExample()
{
    if (!m_contract)
        return;
    // Stored before the signal, so a view that answers at once finds it. A form that was still
    // pending is replaced.
    m_exampleForm = PendingExampleForm{m_contract->id, m_selection, std::nullopt};
    emit exampleFormRequested(m_contract->id, QVariant(), QVariant(), QString());
}

void SelectedContractState::editExample(const ContractExample &example)
{
    if (!m_contract)
        return;
    m_exampleForm = PendingExampleForm{m_contract->id, m_selection, example};
    emit exampleFormRequested(m_contract->id, QVariant::fromValue(example), QVariant(), QString());
}

void SelectedContractState::deleteExample(const ContractExample &example)
{
    if (!m_contract)
        return;
    runDeleteExample(m_selection, m_contract->id, example);
}

void SelectedContractState::restoreExample(const QString &contractId, const ContractExample &example)
{
    runRestoreExample(contractId, example);
}

void SelectedContractState::finishExampleForm(const QVariant &record)
{
    if (!m_exampleForm)
        return;
    // Taken out before the save starts: a second answer finds nothing pending, and a refusal can
    // open the form again only while this slot is empty.
    const PendingExampleForm form = std::move(*m_exampleForm);
    m_exampleForm.reset();
    // A null record means the form was cancelled; the pending form is already gone by then.
    const std::optional<ContractExample> example = recordFromVariant<ContractExample>(record);
    if (!example)
        return;
    // The example the form was opened with decides between update and create, not the id inside
    // the record.
    if (form.existing)
        runUpdateExample(form, *example);
    else
        runCreateExample(form, *example);
}

void SelectedContractState::reopenForm(PendingExampleForm form, const ContractExample &record,
                                       const QString &failure)
{
    emit failed(failure);
    // A form opened meanwhile holds the one pending answer: the failure stays in the banner.
    if (m_exampleForm)
        return;
    const QVariant existing = form.existing ? QVariant::fromValue(*form.existing) : QVariant();
    // Copied before form is moved from, since the signal still needs it afterwards.
    const QString contractId = form.contractId;
    m_exampleForm = std::move(form);
    emit exampleFormRequested(contractId, existing, QVariant::fromValue(record), failure);
}

void SelectedContractState::setLoadingExamples(bool loading)
{
    if (loading == m_loadingExamples)
        return;
    m_loadingExamples = loading;
    emit loadingExamplesChanged();
}

QCoro::Task<> SelectedContractState::runLoadExamples(quint64 selection, QString contractId)
{
    // Set already by the selection; only a load for the selection still on show may end it.
    const BusyScope busy(this, [selection](SelectedContractState &state, bool loading) {
        // A load started under serial 4 that ends when the serial is 5 leaves the flag as the
        // newer selection or clearing set it.
        if (selection == state.m_selection)
            state.setLoadingExamples(loading);
    });
    std::optional<QList<ContractExample>> examples =
        co_await guardedCall(this, m_client.getExamples(contractId), &SelectedContractState::reportFailure);
    // An empty list is still a value and gets through; only a missing answer or an outdated serial
    // stops here.
    if (!examples || selection != m_selection)
        co_return;
    m_examples = std::move(*examples);
    emit examplesChanged();
}

QCoro::Task<> SelectedContractState::runCreateExample(PendingExampleForm form, ContractExample record)
{
    // The serial from when the form was opened, not from when it was answered. If the user moved
    // on in between, the example is still saved under form.contractId but not added to the list on
    // show.
    const quint64 selection = form.selection;
    // Captured by copy, because the refusal needs both the form and the typed record again after
    // the request was made from them.
    const auto refused = [form, record](SelectedContractState &state, const QString &text) {
        state.reopenForm(form, record, text);
    };
    std::optional<ContractExample> created =
        co_await guardedCall(this, m_client.createExample(form.contractId, record), refused);
    if (!created || selection != m_selection)
        co_return;
    m_examples.append(std::move(*created));
    emit examplesChanged();
}

QCoro::Task<> SelectedContractState::runUpdateExample(PendingExampleForm form, ContractExample record)
{
    const quint64 selection = form.selection;
    const auto refused = [form, record](SelectedContractState &state, const QString &text) {
        state.reopenForm(form, record, text);
    };
    const std::optional<ContractExample> updated = co_await guardedCall(
        this, m_client.updateExample(form.contractId, form.existing->id, record), refused);
    if (!updated || selection != m_selection)
        co_return;
    // Works on a copy and matches by id. If the list does not hold the example, its contents stay
    // the same, though the signal is still emitted.
    QList<ContractExample> examples = m_examples;
    for (ContractExample &example : examples) {
        if (example.id == updated->id)
            example = *updated;
    }
    m_examples = std::move(examples);
    emit examplesChanged();
}

QCoro::Task<> SelectedContractState::runDeleteExample(quint64 selection, QString contractId,
                                                      ContractExample example)
{
    // The list is touched only after the backend has confirmed, so a failed deletion leaves the
    // example on show.
    const bool deleted = co_await guardedCall(this, m_client.deleteExample(contractId, example.id),
                                              &SelectedContractState::reportFailure);
    if (!deleted)
        co_return;
    // Gone from the backend whatever is on show now, so it can be brought back from anywhere.
    emit exampleDeleted(contractId, example);
    // Compared after the signal, so a selection changed by one of its handlers counts too.
    if (selection != m_selection)
        co_return;
    m_examples.removeIf([&](const ContractExample &shown) { return shown.id == example.id; });
    emit examplesChanged();
}

QCoro::Task<> SelectedContractState::runRestoreExample(QString contractId, ContractExample example)
{
    // No serial is passed in: selecting the same contract again raises it, yet the restored
    // example still belongs in that contract's list.
    std::optional<ContractExample> created = co_await guardedCall(
        this, m_client.createExample(contractId, example), &SelectedContractState::reportFailure);
    // A contract selected meanwhile, or again, loads its examples from the backend: the list on
    // show gets the example only when it is still that contract's and lacks it.
    if (!created || !m_contract || m_contract->id != contractId || m_loadingExamples)
        co_return;
    // If the contract was selected again after the backend created the example, the finished load
    // may already list it, and appending would show it twice.
    if (std::any_of(m_examples.cbegin(), m_examples.cend(),
                    [&](const ContractExample &shown) { return shown.id == created->id; }))
        co_return;
    // The backend's answer is added rather than the example passed in, since later edits and
    // deletions go by the id it carries.
    m_examples.append(std::move(*created));
    emit examplesChanged();
}

} // namespace vek
