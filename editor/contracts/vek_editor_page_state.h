#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "backend/records/vek_project.h"
#include "editor/contracts/contract_filter_model.h"
#include "editor/contracts/contract_list_model.h"
#include "editor/contracts/scope_entries.h"
#include "editor/contracts/selected_contract_state.h"
#include "editor/quickopen/quick_open_model.h"
#include "editor/sync/sync_changes_tracker.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace vek {

// The contract editor's page: the projects, the chosen scope, its contracts and their
// operations, the busy flag and the last failure. The selected contract with its examples lives
// in SelectedContractState and what synchronisation runs changed in SyncChangesTracker; the page
// owns both and shows what they hold. VekEditorPage.qml draws it and forwards the user's actions
// to the invokables below.
//
// Dialogs stay in the view: an operation that needs a form emits contractFormRequested or
// exampleFormRequested and continues when the view answers with finishContractForm or
// finishExampleForm (a record, or null when the form was cancelled).
//
// Answers are applied as they arrive, but never to something they no longer describe: each
// contract load and each selection of a contract gets a serial number, and an answer whose
// serial is no longer the current one is dropped (its failure text still reaches the banner).
class VekEditorPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vek::VekClient client READ client WRITE setClient NOTIFY clientChanged)
    Q_PROPERTY(QVariantList projects READ projectsForQml NOTIFY projectsChanged)
    // The picker's entries: {value, label} maps, the common scope first, then each project.
    Q_PROPERTY(QVariantList scopeEntries READ scopeEntriesForQml NOTIFY projectsChanged)
    // A project id, globalScope, or undefined before the first choice.
    Q_PROPERTY(QVariant selectedProjectId READ selectedProjectIdForQml NOTIFY selectedProjectIdChanged)
    // A real project is chosen (not the common scope, not nothing).
    Q_PROPERTY(bool projectChosen READ projectChosen NOTIFY selectedProjectIdChanged)
    // The chosen project's name, the common contracts' title, or empty before the first choice:
    // what an exported document is called.
    Q_PROPERTY(QString scopeTitle READ scopeTitle NOTIFY scopeTitleChanged)
    Q_PROPERTY(vek::ContractListModel *contracts READ contractsModel CONSTANT)
    // The contracts as the list shows them, narrowed by its filter; a new scope clears the filter.
    Q_PROPERTY(vek::ContractFilterModel *filteredContracts READ filteredContracts CONSTANT)
    // The quick-open palette's results over the whole list.
    Q_PROPERTY(vek::QuickOpenModel *quickOpen READ quickOpen CONSTANT)
    // What the last synchronisation run changed in the scope's list, for the changes sheet; empty
    // again once another scope is chosen.
    Q_PROPERTY(vek::ContractChangesModel *syncChanges READ syncChanges CONSTANT)
    // Where the synchronisation section reports a finished run.
    Q_PROPERTY(vek::SyncChangesTracker *syncTracker READ syncTracker CONSTANT)
    // A contract value, or undefined.
    Q_PROPERTY(QVariant selectedContract READ selectedContractForQml NOTIFY selectedContractChanged)
    Q_PROPERTY(QVariant selectedContractId READ selectedContractIdForQml NOTIFY selectedContractChanged)
    Q_PROPERTY(bool hasSelectedContract READ hasSelectedContract NOTIFY selectedContractChanged)
    Q_PROPERTY(QVariantList examples READ examplesForQml NOTIFY examplesChanged)
    Q_PROPERTY(bool loadingContracts READ loadingContracts NOTIFY loadingContractsChanged)
    Q_PROPERTY(bool loadingExamples READ loadingExamples NOTIFY loadingExamplesChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)

public:
    // The picker's value for the contracts common to all projects; never sent to the backend.
    static inline const QString &globalScope = commonScopeValue;

    // The picker's entries for these projects.
    static QVariantList scopeEntries(const QList<VekProject> &projects)
    {
        return makeScopeEntries(projects, QStringLiteral("🌐 Comuns a todos os projetos"));
    }

    explicit VekEditorPageState(QObject *parent = nullptr);
    ~VekEditorPageState() override;

    const VekClient &client() const { return m_client; }
    void setClient(const VekClient &client);

    // Loads the projects and the first contracts, side by side, projects first. Once only.
    Q_INVOKABLE void start();

    Q_INVOKABLE void loadProjects();
    Q_INVOKABLE void loadContracts();
    // value: a project id, globalScope, or null/undefined.
    Q_INVOKABLE void selectProject(const QVariant &value);
    void selectProject(std::optional<QString> projectId);
    Q_INVOKABLE void selectContract(const vek::Contract &contract);
    // Selects the contract step rows below (above, when negative) the selected one in the list as
    // filtered, or the first (last) shown row when none is selected; stops at either end. The row
    // selected, for the view to scroll to, or -1 when nothing changed.
    Q_INVOKABLE int selectAdjacent(int step);
    Q_INVOKABLE void createContract();
    Q_INVOKABLE void editContract();
    Q_INVOKABLE void deleteContract();
    Q_INVOKABLE void createExample();
    Q_INVOKABLE void editExample(const vek::ContractExample &example);
    Q_INVOKABLE void deleteExample(const vek::ContractExample &example);
    // Brings back the deletion that deletionUndone announced under this number, once: a contract
    // is created again (its id is new) with its examples and selected; an example is created
    // again under its contract. Nothing for an earlier deletion than the last.
    Q_INVOKABLE void undoDeletion(int deletion);
    Q_INVOKABLE void dismissError();
    // Shows the failure of something the page offers beside its own operations (an export) in
    // the banner.
    Q_INVOKABLE void showFailure(const QString &text);

    // The view's answer to contractFormRequested / exampleFormRequested: a record, or null.
    Q_INVOKABLE void finishContractForm(const QVariant &record);
    Q_INVOKABLE void finishExampleForm(const QVariant &record);

    const QList<VekProject> &projects() const { return m_projects; }
    const std::optional<QString> &selectedProjectId() const { return m_selectedProjectId; }
    bool projectChosen() const { return m_selectedProjectId && *m_selectedProjectId != globalScope; }
    QString scopeTitle() const;
    ContractListModel *contractsModel() { return &m_contracts; }
    ContractFilterModel *filteredContracts() { return &m_filteredContracts; }
    QuickOpenModel *quickOpen() { return &m_quickOpen; }
    ContractChangesModel *syncChanges() { return m_syncTracker.changes(); }
    SyncChangesTracker *syncTracker() { return &m_syncTracker; }
    const QList<Contract> &contracts() const { return m_contracts.contracts(); }
    const std::optional<Contract> &selectedContract() const { return m_selected.contract(); }
    bool hasSelectedContract() const { return m_selected.contract().has_value(); }
    const QList<ContractExample> &examples() const { return m_selected.examples(); }
    bool loadingContracts() const { return m_loadingContracts; }
    bool loadingExamples() const { return m_selected.loadingExamples(); }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }

signals:
    void clientChanged();
    void projectsChanged();
    void selectedProjectIdChanged();
    void scopeTitleChanged();
    void selectedContractChanged();
    void examplesChanged();
    void loadingContractsChanged();
    void loadingExamplesChanged();
    void errorChanged();

    // A reload after a run found changes (now in syncChanges); summary: the run's own account.
    // Not emitted when the lists are alike.
    void syncChangesFound(const QString &summary);

    // A contract or an example was deleted; message says which, and undoDeletion(deletion)
    // brings it back. Deletions ask nothing beforehand: this is their way back.
    void deletionUndoable(const QString &message, int deletion);

    // existing: the contract to edit, or undefined for a new one. Offer the page's projects.
    // typed and failure: the contract the user saved and the backend's refusal, when the form
    // opens again after a failed save so that nothing typed is lost; undefined and empty otherwise.
    void contractFormRequested(const QVariant &existing, const QVariant &typed, const QString &failure);
    // existing: the example to edit, or undefined for a new one; typed and failure as above.
    void exampleFormRequested(const QString &contractId, const QVariant &existing, const QVariant &typed,
                              const QString &failure);

private:
    struct PendingContractForm
    {
        std::optional<Contract> existing;
    };

    // What the last deletion took from the backend.
    struct Deletion
    {
        int number;
        // The deleted contract, created again first; none when only an example was deleted.
        std::optional<Contract> contract;
        // The example's contract, when only an example was deleted.
        QString contractId;
        // The contract's examples as they were before it went, or the one deleted example.
        QList<ContractExample> examples;
    };

    QVariantList projectsForQml() const;
    QVariantList scopeEntriesForQml() const { return scopeEntries(m_projects); }
    QVariant selectedProjectIdForQml() const;
    QVariant selectedContractForQml() const;
    QVariant selectedContractIdForQml() const;
    QVariantList examplesForQml() const;

    void setError(const QString &text);
    void setLoadingContracts(bool loading);

    QCoro::Task<> runLoadProjects();
    QCoro::Task<> runLoadContracts();
    // The save of record failed: the banner shows why, and the form opens again with what was typed.
    void reopenContractForm(const std::optional<Contract> &existing, const Contract &record,
                            const QString &failure);
    QCoro::Task<> runCreateContract(Contract record);
    QCoro::Task<> runUpdateContract(Contract existing, Contract record);
    QCoro::Task<> runDeleteContract(Contract contract);
    QCoro::Task<> runRestoreContract(Contract contract, QList<ContractExample> examples);
    void offerUndo(Deletion deletion, const QString &message);
    void exampleDeleted(const QString &contractId, const ContractExample &example);

    VekClient m_client;
    bool m_started = false;
    QList<VekProject> m_projects;
    std::optional<QString> m_selectedProjectId;
    ContractListModel m_contracts;
    ContractFilterModel m_filteredContracts; // over m_contracts, so declared after it
    QuickOpenModel m_quickOpen;
    SyncChangesTracker m_syncTracker; // over m_contracts, so declared after it
    SelectedContractState m_selected;
    bool m_loadingContracts = true;
    std::optional<QString> m_error;

    // Serial of the latest contract load: only its answer may replace the list.
    quint64 m_contractLoad = 0;
    // The row of the whole list that the last keyboard move selected, under the selection serial
    // it made. Rows are positions: an answer may list two contracts under one id, and a move
    // from the second must not start again from the first.
    struct MovedTo
    {
        quint64 selection;
        int sourceRow;
    };
    std::optional<MovedTo> m_movedTo;

    std::optional<PendingContractForm> m_contractForm;

    std::optional<Deletion> m_lastDeletion;
    int m_deletions = 0;
};

} // namespace vek
