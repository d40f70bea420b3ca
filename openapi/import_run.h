#pragma once

#include "backend/client/vek_client.h"
#include "openapi/import_plan.h"

#include <QObject>
#include <QStringList>

#include <QCoroTask>

#include <memory>

namespace vek::openapi {

struct ImportSummary
{
    int contractsTotal = 0; // contracts the plan had to send
    int contractsDone = 0;  // contracts whose every request was answered, failed ones included
    int created = 0;
    int updated = 0;
    int examplesCreated = 0;
    int examplesUpdated = 0;
    QStringList failures; // "«name» (GET /x): text", one per contract that failed
    bool cancelled = false;

    // "Importação concluída: 3 contratos criados, 1 atualizado, 4 exemplos criados, 0 exemplos
    // atualizados, 0 falhas." or "Importação cancelada após 2 de 9 contratos: ..."
    QString text() const;
};

// Sends an ImportPlan through the client: each created contract, then its examples in their
// order; each update, then its new and changed examples. At most four requests are in flight, one
// per contract being sent. A contract that fails is listed in the summary and the others go on.
// cancel() stops before the next request: what was sent stays, and the summary says how far the
// run got.
//
//     auto *run = new ImportRun(client, plan, this);
//     connect(run, &ImportRun::progressChanged, ...);
//     const ImportSummary summary = co_await run->run();
//
// The run keeps its own state: the object may be deleted while it runs (signals then stop), and
// the coroutine still ends once the requests in flight are answered.
class ImportRun : public QObject
{
    Q_OBJECT

public:
    ImportRun(VekClient client, ImportPlan plan, QObject *parent = nullptr);
    ~ImportRun() override;

    QCoro::Task<ImportSummary> run();
    void cancel();
    bool isCancelled() const;

    // What the run's coroutines share; outlives the object while requests are in flight.
    struct State;

signals:
    // contracts done (sent, or failed) of total; emitted after each contract
    void progressChanged(int done, int total);

private:
    VekClient m_client;
    ImportPlan m_plan;
    std::shared_ptr<State> m_state;
};

} // namespace vek::openapi
