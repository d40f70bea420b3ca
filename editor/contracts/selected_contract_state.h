#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <optional>

namespace vek {

// The contract selected in the editor with its examples, and the operations on those examples.
// The editor page owns it and shows what it holds; the example forms stay in the view, as the
// page's contract forms do: exampleFormRequested asks for one, finishExampleForm takes its answer.
//
// Every selection (a contract selected again included) and every clearing gets a serial number:
// the examples on show belong to the current one, and an answer to a request started under
// another is dropped (its failure text still reaches failed()).
class SelectedContractState : public QObject
{
    Q_OBJECT

public:
    explicit SelectedContractState(QObject *parent = nullptr);

    void setClient(const VekClient &client) { m_client = client; }

    const std::optional<Contract> &contract() const { return m_contract; }
    const QList<ContractExample> &examples() const { return m_examples; }
    bool loadingExamples() const { return m_loadingExamples; }
    // The serial of the current selection: changes with every selection and clearing.
    quint64 serial() const { return m_selection; }

    // Shows contract and loads its examples.
    void select(const Contract &contract);
    void clear();
    // The backend answered with new fields of a contract: shown when it is the one selected. Its
    // examples stay, since they belong to the same contract.
    void contractUpdated(const Contract &contract);
    // Only the deleted contract leaves the detail pane, not one selected since.
    void contractDeleted(const QString &id);

    void createExample();
    void editExample(const ContractExample &example);
    void deleteExample(const ContractExample &example);
    // Creates a deleted example again under contractId, with a new id; shown when that contract
    // is still the one selected.
    void restoreExample(const QString &contractId, const ContractExample &example);
    // The view's answer to exampleFormRequested: an example, or null when the form was cancelled.
    void finishExampleForm(const QVariant &record);

signals:
    void contractChanged();
    void examplesChanged();
    void loadingExamplesChanged();
    // existing: the example to edit, or undefined for a new one. typed and failure: the example the
    // user saved and the backend's refusal, when the form opens again after a failed save;
    // undefined and empty otherwise.
    void exampleFormRequested(const QString &contractId, const QVariant &existing, const QVariant &typed,
                              const QString &failure);
    // A request failed; text is the failure as the banner shows it.
    void failed(const QString &text);
    // The backend deleted example of contractId: what restoreExample would bring back.
    void exampleDeleted(const QString &contractId, const vek::ContractExample &example);

private:
    struct PendingExampleForm
    {
        QString contractId;
        quint64 selection;
        std::optional<ContractExample> existing;
    };

    void setLoadingExamples(bool loading);
    // The save of record failed: the banner shows why, and the form opens again with what was typed.
    void reopenForm(PendingExampleForm form, const ContractExample &record, const QString &failure);
    void reportFailure(const QString &text) { emit failed(text); }

    QCoro::Task<> runLoadExamples(quint64 selection, QString contractId);
    QCoro::Task<> runCreateExample(PendingExampleForm form, ContractExample record);
    QCoro::Task<> runUpdateExample(PendingExampleForm form, ContractExample record);
    QCoro::Task<> runDeleteExample(quint64 selection, QString contractId, ContractExample example);
    QCoro::Task<> runRestoreExample(QString contractId, ContractExample example);

    VekClient m_client;
    std::optional<Contract> m_contract;
    QList<ContractExample> m_examples;
    bool m_loadingExamples = false;
    // Serial of the current selection, bumped whenever a contract is selected (again) or the
    // selection is cleared.
    quint64 m_selection = 0;
    std::optional<PendingExampleForm> m_exampleForm;
};

} // namespace vek
