/*
 * Sends the contracts and examples of an ImportPlan through the client and counts what came of it.
 * run() copies the plan and gives runParallel a job that starts one sendOne per index, along with
 * a stop test. The coroutines share one State, which holds the cancel flag and the summary.
 * cancel() only sets that flag: sendOne looks at it between the requests of one contract, and
 * run() settles at the end whether the import counts as cancelled.
 */
#include "openapi/import_run.h"

#include "backend/client/parallel_requests.h"
#include "core/failure.h"

#include <QPointer>

namespace vek::openapi {

QString ImportSummary::text() const
{
    const QString counts =
        QStringLiteral("%1 contratos criados, %2 atualizados, %3 exemplos criados, %4 exemplos "
                       "atualizados, %5 falhas")
            .arg(created)
            .arg(updated)
            .arg(examplesCreated)
            .arg(examplesUpdated)
            .arg(failures.size());
    QString head = cancelled ? QStringLiteral("Importação cancelada após %1 de %2 contratos: %3.")
                                   .arg(contractsDone)
                                   .arg(contractsTotal)
                                   .arg(counts)
                             : QStringLiteral("Importação concluída: %1.").arg(counts);
    for (const QString &failure : failures)
        head += QStringLiteral("\nFalhou %1").arg(failure);
    return head;
}

struct ImportRun::State
{
    bool cancelled = false;
    bool interrupted = false; // a contract was left half sent
    ImportSummary summary;
    // Null once the ImportRun is destroyed, which is why sendOne tests it before it emits.
    QPointer<ImportRun> owner;
};

namespace {

// The two-argument arg() fills both places at once, so a "%2" inside a contract's name stays as
// text.
QString label(const Contract &c)
{
    return QStringLiteral("\"%1\" (%2)")
        .arg(c.name.left(120), c.pathOrOperation.value_or(QStringLiteral("sem caminho")));
}

// A contract not finished because of a cancel is no failure: the summary's counts say so.
struct Cancelled
{
};

} // namespace

ImportRun::ImportRun(VekClient client, ImportPlan plan, QObject *parent)
    : QObject(parent), m_client(std::move(client)), m_plan(std::move(plan)),
      m_state(std::make_shared<State>())
{
    m_state->owner = this;
}

// Destroying the object does not set the cancel flag: the coroutines hold the state themselves and
// go on without an owner.
ImportRun::~ImportRun() = default;

void ImportRun::cancel()
{
    m_state->cancelled = true;
}

bool ImportRun::isCancelled() const
{
    return m_state->cancelled;
}

namespace {

// The parameters are taken by value so that the coroutine's frame owns them: item and update refer
// into *plan and must stay valid across each co_await. The index runs over the creations first,
// then the updates: with 3 creations, index 4 is updates[1].
QCoro::Task<> sendOne(VekClient client, std::shared_ptr<const ImportPlan> plan,
                      std::shared_ptr<ImportRun::State> state, qsizetype index)
{
    const bool creating = index < plan->creations.size();
    const ImportedContract &item =
        creating ? plan->creations[index] : plan->updates[index - plan->creations.size()].item;
    // Called before each example request but not before the contract's own, so a throw here means
    // the contract was already dealt with and some examples were not.
    const auto checkCancel = [&] {
        if (state->cancelled)
            throw Cancelled{};
    };
    try {
        if (creating) {
            const Contract created = co_await client.createContract(item.contract);
            ++state->summary.created;
            for (const ContractExample &example : item.examples) {
                checkCancel();
                co_await client.createExample(created.id, example);
                ++state->summary.examplesCreated;
            }
        } else {
            const ImportPlan::Update &update = plan->updates[index - plan->creations.size()];
            if (update.contractChanged) {
                co_await client.updateContract(update.existing.id, update.item.contract);
            }
            // Counted before the examples are sent, and also when only examples differ; an example
            // that fails later does not take the count back.
            ++state->summary.updated;
            for (const ImportPlan::ExampleChange &change : update.examples) {
                checkCancel();
                if (change.existingId) {
                    co_await client.updateExample(update.existing.id, *change.existingId, change.example);
                    ++state->summary.examplesUpdated;
                } else {
                    co_await client.createExample(update.existing.id, change.example);
                    ++state->summary.examplesCreated;
                }
            }
        }
    } catch (const Cancelled &) {
        state->interrupted = true;
        state->summary.failures << QStringLiteral("%1: interrompido pelo cancelamento, exemplos incompletos")
                                       .arg(label(item.contract));
    } catch (...) {
        state->summary.failures << QStringLiteral("%1: %2").arg(label(item.contract),
                                                                failureText(std::current_exception()));
    }
    // Reached after success, cancel and failure alike, since both handlers swallow the exception.
    ++state->summary.contractsDone;
    if (state->owner)
        emit state->owner->progressChanged(state->summary.contractsDone, state->summary.contractsTotal);
}

} // namespace

QCoro::Task<ImportSummary> ImportRun::run()
{
    // Everything the run touches is its own: the object may go while requests are in flight.
    auto plan = std::make_shared<const ImportPlan>(m_plan);
    std::shared_ptr<State> state = m_state;
    const VekClient client = m_client;
    state->summary.contractsTotal = int(plan->creations.size() + plan->updates.size());
    // Named, not temporaries of the co_await expression: g++ 12 mishandles those.
    std::function<QCoro::Task<>(qsizetype)> job = [client, plan, state](qsizetype index) {
        return sendOne(client, plan, state, index);
    };
    std::function<bool()> stop = [state] { return state->cancelled; };
    co_await runParallel(state->summary.contractsTotal, maxRequestsInFlight, std::move(job), std::move(stop));
    // An interrupted contract counts as done too, so the counts alone would miss it: with 5 of 5
    // done and the last one cut short, only the flag makes this true. A cancel that comes after
    // everything was sent leaves it false.
    state->summary.cancelled = state->interrupted || (state->cancelled && state->summary.contractsDone <
                                                                              state->summary.contractsTotal);
    co_return state->summary;
}

} // namespace vek::openapi
