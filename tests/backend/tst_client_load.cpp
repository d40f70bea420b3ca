// A long session through one bound client: 1,000 creates, updates and deletes of contracts and
// examples in a row against the local backend. Every one must come back with what it asked for,
// and the resident memory after them must stay within a few MB of what it was after the first
// 100: requests, replies and records are all let go once an operation is over.
#include "common/dev_backend.h"
#include "tests/common/client_test_support.h"

#include "backend/client/vek_client.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <malloc.h>

#include <exception>
#include <stdexcept>

using namespace vek;
using vektest::await;

namespace {

constexpr int operationCount = 1000;
// Each cycle: create, update a contract; create, update an example; create another; delete both
// examples; delete the contract.
constexpr int cycleLength = 8;
static_assert(operationCount % cycleLength == 0, "whole cycles only");
// Room for the allocator's own bookkeeping; a leak of a reply, a request or a list of records
// per operation would be several times this over 900 operations.
constexpr double allowedGrowthMB = 3;

// Resident memory now, after handing freed heap pages back, so that what stays is what is held.
double residentMB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() * 1024 / 1e6;
    }
    return -1;
}

QSet<QString> idsOf(const QList<Contract> &contracts)
{
    QSet<QString> ids;
    for (const Contract &c : contracts)
        ids.insert(c.id);
    return ids;
}

// Texts of a size that changes from one operation to the next, so that held replies or records
// could not hide in reused blocks of one size.
QString filler(int n)
{
    return QStringLiteral("{ \"campo\": string, \"preço\": number }").repeated(1 + n % 13);
}

struct Run
{
    int operations = 0;
    double afterFirstHundred = -1;
};

void expect(bool holds, const char *what, int cycle)
{
    if (!holds)
        throw std::runtime_error(
            QStringLiteral("cycle %1: %2").arg(cycle).arg(QLatin1String(what)).toStdString());
}

// The whole run is one coroutine, awaited once, so that each operation follows the last at once.
// Every co_await is a statement of its own, with named arguments: g++ 12 mishandles temporaries
// that live across a co_await inside a larger expression (freeing them twice).
QCoro::Task<Run> runOperations(VekClient client, QStringList projects)
{
    Run run;
    const auto done = [&run] {
        if (++run.operations == 100)
            run.afterFirstHundred = residentMB();
    };
    for (int n = 0; run.operations < operationCount; ++n) {
        Contract draft;
        if (n % 4)
            draft.projectId = projects.at(n % projects.size());
        draft.name = QStringLiteral("Carga nº %1").arg(n);
        draft.kind = n % 2 ? ContractKind::Graphql : ContractKind::Rest;
        draft.pathOrOperation = QStringLiteral("GET /carga/%1").arg(n);
        draft.requestShape = filler(n);
        const Contract created = co_await client.createContract(draft);
        done();
        Contract expected = draft;
        expected.id = created.id;
        expected.corporationId = created.corporationId;
        expect(!created.id.isEmpty() && created == expected, "the created contract differs from the draft",
               n);

        Contract changed = created;
        changed.name += QStringLiteral(" (alterado)");
        changed.responseShape = filler(n + 5);
        changed.active = n % 3 != 0;
        const Contract updated = co_await client.updateContract(created.id, changed);
        done();
        expect(updated == changed, "the update did not take", n);

        ContractExample example;
        example.name = QStringLiteral("Exemplo %1").arg(n);
        example.requestExample = filler(n + 1);
        example.statusCode = 200 + n % 5;
        const ContractExample first = co_await client.createExample(created.id, example);
        done();
        expect(first.contractId == created.id && first.name == example.name &&
                   first.requestExample == example.requestExample && first.statusCode == example.statusCode,
               "the created example differs", n);

        ContractExample edited = first;
        edited.responseExample = filler(n + 2);
        edited.statusCode.reset();
        const ContractExample editedBack = co_await client.updateExample(created.id, first.id, edited);
        done();
        expect(editedBack == edited, "the example update did not take", n);

        ContractExample other;
        other.name = QStringLiteral("Outro %1").arg(n);
        const ContractExample second = co_await client.createExample(created.id, other);
        done();
        expect(!second.id.isEmpty() && second.id != first.id, "the second example has no id of its own", n);

        co_await client.deleteExample(created.id, first.id);
        done();
        co_await client.deleteExample(created.id, second.id);
        done();
        co_await client.deleteContract(created.id);
        done();
    }
    co_return run;
}

} // namespace

class TstClientLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        const VekClient unbound(backend.baseUrl(), backend.key());
        client = unbound.withSession(await(unbound.login(backend.email(), backend.password())));
        const QList<VekProject> found = await(client.getProjects());
        for (const VekProject &p : found)
            projects.append(p.id);
        QVERIFY(!projects.isEmpty());
    }

    void thousandOperations()
    {
        const QSet<QString> before = idsOf(await(client.getContracts()));
        Run run;
        try {
            run = vektest::await(runOperations(client, projects));
        } catch (const std::exception &failure) {
            QFAIL(failure.what());
        }
        QCOMPARE(run.operations, operationCount);
        // Every delete took: the backend holds what it held before.
        QCOMPARE(idsOf(await(client.getContracts())), before);

        const double afterAll = residentMB();
        QVERIFY(run.afterFirstHundred > 0 && afterAll > 0);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed memory in quarantine, so resident memory grows without a
        // leak; LeakSanitizer reports real leaks at exit instead.
        QSKIP("resident memory is not comparable under AddressSanitizer");
#endif
        QVERIFY2(afterAll - run.afterFirstHundred <= allowedGrowthMB,
                 qPrintable(
                     QStringLiteral("resident memory grew from %1 MB after 100 operations to %2 MB after %3")
                         .arg(run.afterFirstHundred, 0, 'f', 1)
                         .arg(afterAll, 0, 'f', 1)
                         .arg(operationCount)));
    }

private:
    DevBackend backend;
    VekClient client;
    QStringList projects;
};

QTEST_GUILESS_MAIN(TstClientLoad)
#include "tst_client_load.moc"
