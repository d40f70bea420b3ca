/*
 * Checks that examples read for 250 contracts come back in the order of the ids asked, in requests
 * of at most 100 contracts, and what a refused request does to the rest. A scripted server builds
 * its answers from the variables of each request and notes how many there were in a list shared
 * with the test. One test reads with every batch answered; the other has the batch with one chosen
 * id refused and runs once per UnreadBatch mode, expecting either a thrown Failure or a gap where
 * that batch stood.
 */
#include "common/await.h"
#include "common/scripted_server.h"

#include "backend/client/vek_client.h"
#include "backend/reads/examples_of_contracts.h"
#include "core/failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using vek::UnreadBatch;

namespace {

QList<QString> contractIds(int count)
{
    QList<QString> ids;
    for (int i = 0; i < count; ++i)
        ids.append(QStringLiteral("contract-%1").arg(i));
    return ids;
}

// Answers the examples request as the backend does, one alias per contract asked (e0: $c0, ...):
// each contract gets one example named after its id. A request that asks for `failing` gets the
// backend's refusal instead.
ScriptedServer::Script examplesAnswers(std::shared_ptr<QList<int>> batchSizes, QString failing = {})
{
    // The shared pointer is captured by value, so the script and the test append to and read the
    // same list, and it lives as long as either holds it.
    return [batchSizes, failing](const ScriptedServer::Request &request) -> std::optional<ScriptedServer::Answer> {
        // Noted before the refusal below, so a refused request counts as well.
        batchSizes->append(int(request.variables.size()));
        QJsonObject data;
        for (auto it = request.variables.begin(); it != request.variables.end(); ++it) {
            const QString id = it.value().toString();
            // One match refuses the whole request, and the examples already gathered in data for
            // the other contracts are dropped.
            if (id == failing) {
                ScriptedServer::Answer refusal;
                refusal.body = R"({"data":null,"errors":[{"message":"Falha ao ler exemplos"}]})";
                return refusal;
            }
            // The number comes from the variable's own name, c12 giving e12, so the order in which
            // the variables are visited does not matter.
            const QString alias = QStringLiteral("e") + it.key().mid(1);
            data.insert(alias, QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("example-of-") + id},
                                                      {QStringLiteral("contractId"), id},
                                                      {QStringLiteral("name"), QStringLiteral("Exemplo de ") + id},
                                                      {QStringLiteral("requestExample"), QJsonValue()},
                                                      {QStringLiteral("responseExample"), QStringLiteral("{}")},
                                                      {QStringLiteral("statusCode"), 200}}});
        }
        ScriptedServer::Answer answer;
        answer.body = QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson();
        return answer;
    };
}

} // namespace

// Reading the examples of many contracts a hundred at a time, and what an unread batch does.
class ExamplesOfContractsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachContractGetsItsOwnExamplesInItsPlace()
    {
        ScriptedServer server;
        QVERIFY(server.start());
        auto batchSizes = std::make_shared<QList<int>>();
        server.setScript(examplesAnswers(batchSizes));
        const vek::VekClient client(server.baseUrl(), QStringLiteral("chave"));

        const QList<QString> ids = contractIds(250);
        const auto read = vektest::await(vek::readExamplesOf(client, ids, UnreadBatch::FailsTheRead));

        // Compared first, since the loop indexes read by the positions of ids.
        QCOMPARE(read.size(), ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            QVERIFY2(read.at(i) && read.at(i)->size() == 1, qPrintable(ids.at(i)));
            QCOMPARE(read.at(i)->first().contractId, ids.at(i));
        }
        // Sorted because the order in which the batches reach the server is not part of what is
        // tested: 250 ids make two batches of 100 and one of 50.
        std::sort(batchSizes->begin(), batchSizes->end());
        QCOMPARE(*batchSizes, (QList<int>{50, 100, 100}));

        // Nothing to read asks nothing.
        QVERIFY(vektest::await(vek::readExamplesOf(client, {}, UnreadBatch::FailsTheRead)).isEmpty());
        // Still the three requests of the first read, so the empty one sent none.
        QCOMPARE(batchSizes->size(), 3);
    }

    void anUnreadBatch_data()
    {
        QTest::addColumn<bool>("leavesItsContracts");
        QTest::newRow("fails the read") << false;
        QTest::newRow("leaves its contracts") << true;
    }

    void anUnreadBatch()
    {
        QFETCH(bool, leavesItsContracts);
        const UnreadBatch unread = leavesItsContracts ? UnreadBatch::LeavesItsContracts : UnreadBatch::FailsTheRead;
        ScriptedServer server;
        QVERIFY(server.start());
        auto batchSizes = std::make_shared<QList<int>>();
        // The second batch of three holds contract-150.
        server.setScript(examplesAnswers(batchSizes, QStringLiteral("contract-150")));
        const vek::VekClient client(server.baseUrl(), QStringLiteral("chave"));
        const QList<QString> ids = contractIds(250);

        // In this mode no partial result comes back to compare: the refusal surfaces as an
        // exception from the await, and the row ends here.
        if (unread == UnreadBatch::FailsTheRead) {
            QVERIFY_THROWS_EXCEPTION(vek::Failure, vektest::await(vek::readExamplesOf(client, ids, unread)));
            return;
        }
        const auto read = vektest::await(vek::readExamplesOf(client, ids, unread));
        QCOMPARE(read.size(), ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // Batches follow the order of the ids, so contract-150 takes positions 100 to 199 down
            // with it, while 0 to 99 and 200 to 249 must be filled.
            const bool inFailedBatch = i >= 100 && i < 200;
            // Holds in both directions: a list has to be there outside the refused batch, and has
            // to be absent inside it, not merely empty.
            QVERIFY2(read.at(i).has_value() != inFailedBatch, qPrintable(ids.at(i)));
            if (!inFailedBatch)
                QCOMPARE(read.at(i)->first().contractId, ids.at(i));
        }
        // Exactly three requests: the refused batch was not asked again, and its refusal did not
        // keep the other two from being sent.
        QCOMPARE(batchSizes->size(), 3);
    }
};

// Runs the tests under a QCoreApplication, which gives the sockets an event loop without needing a
// display.
QTEST_GUILESS_MAIN(ExamplesOfContractsTest)
#include "tst_examples_of_contracts.moc"
