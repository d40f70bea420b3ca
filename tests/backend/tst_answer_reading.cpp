// An answer's bytes into records through simdjson, held to what nlohmann's reading of the same
// bytes gives (records or failure text), and the client reading large answers off the UI thread.
#include "backend/client/answer_reading.h"
#include "backend/client/graphql_response.h"
#include "backend/client/vek_client.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "common/await.h"
#include "common/scripted_server.h"
#include "core/guarded_call.h"
#include "tests/common/client_test_support.h"

#include <QStringEncoder>
#include <QTest>
#include <QThread>

#include <nlohmann/json.hpp>

using namespace vek;
using Json = nlohmann::ordered_json;

namespace {

template <typename Record> struct Reading
{
    QList<Record> records;
    QString failure; // empty when the answer read
};

// The nesting check, nlohmann's parse of the whole body and the records read from its "data".
template <typename Record> Reading<Record> throughNlohmann(const QByteArray &body, const char *list)
{
    try {
        if (!graphql::nestingWithinLimit(body))
            return {{}, JsonFailure(QStringLiteral("arrays and objects nested deeper than 512 levels")).text()};
        const Json document = Json::parse(body.cbegin(), body.cend());
        return {graphql::readList<Record>(document.at("data"), list), {}};
    } catch (const Json::exception &e) {
        return {{}, JsonFailure(QString::fromUtf8(e.what())).text()};
    } catch (const Failure &f) {
        return {{}, f.text()};
    }
}

template <typename Record> Reading<Record> throughAnswer(const QByteArray &body, const char *list)
{
    try {
        return {graphql::readList<Record>(graphql::readAnswer(200, "application/json", body), list), {}};
    } catch (const Failure &f) {
        return {{}, f.text()};
    }
}

QByteArray contractsAnswer(const QByteArray &contracts)
{
    return R"({"data":{"contracts":[)" + contracts + "]}}";
}

// An answer of count contracts, which share their corporation, come in three projects and give one
// of two response shapes.
Json contractList(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"id", "c-" + std::to_string(i)},
                        {"corporationId", "corp-7f3a"},
                        {"projectId", "proj-" + std::to_string(i % 3)},
                        {"repositoryId", nullptr},
                        {"name", "Operação " + std::to_string(i)},
                        {"kind", i % 2 ? "GRAPHQL" : "REST"},
                        {"requestShape", {{"id", i}, {"tags", {"a", "b"}}}},
                        {"responseShape", i % 2 ? "{ id: ID! }" : "{ id: ID!, nome: String }"},
                        {"active", i % 5 != 0}});
    }
    return list;
}

QByteArray answerOf(const Json &list)
{
    return QByteArray::fromStdString(Json{{"data", {{"contracts", list}}}}.dump());
}

class Owner : public QObject
{
public:
    void setError(const QString &text) { error = text; }
    QString error;
};

} // namespace

class TstAnswerReading : public QObject
{
    Q_OBJECT

private slots:
    void contractsReadAsNlohmannReadsThem_data()
    {
        QTest::addColumn<QByteArray>("body");

        const auto contract = [](const QByteArray &members) { return contractsAnswer("{" + members + "}"); };
        // A repeated key means its last value, null included, here and inside a text form.
        QTest::newRow("duplicate keys") << contract(R"("id":"a","name":"x","id":"b","name":null)");
        QTest::newRow("duplicate keys in a text form")
            << contract(R"("id":"a","requestShape":{"k":1,"j":[{"x":1,"x":2}],"k":3})");
        QTest::newRow("duplicate boolean, last not a boolean") << contract(R"("active":true,"active":"yes")");
        // Numbers in their text form: integers in decimal, fractions as nlohmann writes them,
        // integers beyond 64 bits as the fractions nlohmann makes of them.
        QTest::newRow("integers") << contract(R"("id":-0,"name":18446744073709551615,"projectId":-9223372036854775808)");
        QTest::newRow("integers beyond 64 bits")
            << contract(R"("id":18446744073709551616,"name":-9223372036854775809,"projectId":1e2)");
        QTest::newRow("fractions") << contract(R"("id":17.0,"name":0.1,"projectId":-0.0,"kind":1.5e300,"source":1e-400)");
        QTest::newRow("number beyond a double") << contract(R"("id":1e309)");
        QTest::newRow("number that is no number") << contract(R"("id":01)");
        // Escapes and bytes.
        QTest::newRow("escapes")
            << contract("\"id\":\"a\\u0000b\",\"name\":\"\\ud83d\\ude00 \\/ \\\"\\\\\\b\\f\\n\\r\\t\","
                        "\"pathOrOperation\":\"\\u00e9\"");
        QTest::newRow("lone high surrogate") << contract(R"("id":"\ud800")");
        QTest::newRow("lone low surrogate") << contract(R"("id":"\udc00x")");
        QTest::newRow("high surrogate before a letter") << contract(R"("id":"\ud800\u0041")");
        QTest::newRow("invalid UTF-8 in a value") << contract("\"id\":\"\xc3\x28\"");
        QTest::newRow("invalid UTF-8 in a key") << contract("\"i\xff\":\"a\"");
        QTest::newRow("overlong UTF-8") << contract("\"id\":\"\xc0\xaf\"");
        QTest::newRow("raw control character") << contract("\"id\":\"a\tb\"");
        QTest::newRow("NUL inside a string") << contract(QByteArray("\"id\":\"a\0b\"", 10));
        QTest::newRow("NUL after the answer") << contractsAnswer(R"({"id":"a"})") + QByteArray("\0junk", 5);
        QTest::newRow("byte order mark") << "\xef\xbb\xbf" + contractsAnswer(R"({"id":"a"})");
        QTest::newRow("text after the answer") << contractsAnswer(R"({"id":"a"})") + " x";
        QTest::newRow("truncated") << contractsAnswer(R"({"id":"a"})").chopped(1);
        // Nesting: 512 levels read (the text form of the deepest), 513 do not.
        QTest::newRow("nested 512 deep")
            << contract(R"("requestShape":)" + QByteArray(512 - 4, '[') + QByteArray(512 - 4, ']'));
        QTest::newRow("nested 513 deep")
            << contract(R"("requestShape":)" + QByteArray(513 - 4, '[') + QByteArray(513 - 4, ']'));
        QTest::newRow("nested too deep and invalid")
            << contract(R"("requestShape":)" + QByteArray(600, '[') + "x");
        // Types the records check.
        QTest::newRow("list element not an object") << contractsAnswer(R"({"id":"a"},7)");
        QTest::newRow("active not a boolean") << contract(R"("active":1)");
    }

    void contractsReadAsNlohmannReadsThem()
    {
        QFETCH(QByteArray, body);
        const Reading<Contract> expected = throughNlohmann<Contract>(body, "contracts");
        const Reading<Contract> actual = throughAnswer<Contract>(body, "contracts");
        QCOMPARE(actual.failure, expected.failure);
        QCOMPARE(actual.records, expected.records);
    }

    // Integer fields: checked as numbers, fractions truncated, beyond 64 bits saturated.
    void integersReadAsNlohmannReadsThem_data()
    {
        QTest::addColumn<QByteArray>("statusCode");
        for (const char *n : {"200", "-0", "2.9", "-2.9", "9223372036854775808", "18446744073709551616",
                              "-9223372036854775809", "1e300", "-1e300", "\"200\"", "true", "[]", "null"})
            QTest::newRow(n) << QByteArray(n);
    }

    void integersReadAsNlohmannReadsThem()
    {
        QFETCH(QByteArray, statusCode);
        const QByteArray body = R"({"data":{"contractExamples":[{"id":"e","statusCode":)" + statusCode + "}]}}";
        const auto expected = throughNlohmann<ContractExample>(body, "contractExamples");
        const auto actual = throughAnswer<ContractExample>(body, "contractExamples");
        QCOMPARE(actual.failure, expected.failure);
        QCOMPARE(actual.records, expected.records);
    }

    // "errors" and "data" given twice: the last counts, as for any other key.
    void repeatedEnvelopeKeys_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("data then null data")
            << QByteArray(R"({"data":{"contracts":[]},"data":null})")
            << QStringLiteral("Exception: Invalid response from varnholt_bff");
        QTest::newRow("errors then null errors")
            << QByteArray(R"({"errors":[{"message":"x"}],"errors":null,"data":{"contracts":[]}})") << QString();
        QTest::newRow("null errors then errors")
            << QByteArray(R"({"errors":null,"data":{"contracts":[]},"errors":[{"message":"a","message":"b"}]})")
            << QStringLiteral("Exception: b");
    }

    void repeatedEnvelopeKeys()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QCOMPARE(throughAnswer<Contract>(body, "contracts").failure, failure);
    }

    // Within one answer a repeated id or shape is one string.
    void repeatedTextsShareOneString()
    {
        const QByteArray body = answerOf(contractList(6));
        const QList<Contract> contracts = graphql::readList<Contract>(graphql::readAnswer(200, {}, body), "contracts");
        QCOMPARE(contracts.size(), 6);
        QCOMPARE(contracts[0].projectId, QStringLiteral("proj-0"));
        QCOMPARE(contracts[3].projectId, contracts[0].projectId);
        QCOMPARE(contracts[3].projectId->constData(), contracts[0].projectId->constData());
        QCOMPARE(contracts[5].corporationId->constData(), contracts[0].corporationId->constData());
        QVERIFY(contracts[1].projectId->constData() != contracts[0].projectId->constData());
        QVERIFY(!contracts[0].repositoryId.has_value());
        QCOMPARE(contracts[2].responseShape, QStringLiteral("{ id: ID!, nome: String }"));
        QCOMPARE(contracts[2].responseShape->constData(), contracts[0].responseShape->constData());
        QVERIFY(contracts[1].responseShape->constData() != contracts[0].responseShape->constData());
        // A shape that is no string is written out for each record.
        QCOMPARE(contracts[1].requestShape, QStringLiteral(R"({"id":1,"tags":["a","b"]})"));
    }

    // Answers above the size read on a pool thread, and taken out of the reply in several pieces:
    // the same records, the caller resumed on its own thread, failures as the same type and text,
    // an owner gone meanwhile left alone.
    void largeAnswersThroughTheClient()
    {
        const int count = 20000;
        const QByteArray body = answerOf(contractList(count));
        QVERIFY(body.size() >= graphql::backgroundReadingBytes);
        QVERIFY(body.size() > 2 * 1024 * 1024);
        ScriptedServer server;
        QVERIFY(server.start());
        const VekClient client(server.baseUrl(), QStringLiteral("fake-key"));

        server.setAnswer({200, "application/json", body, {}});
        const QList<Contract> expected = graphql::readList<Contract>(graphql::readAnswer(200, {}, body), "contracts");
        QThread *resumedOn = nullptr;
        const QList<Contract> read = vektest::await([&]() -> QCoro::Task<QList<Contract>> {
            QList<Contract> contracts = co_await client.getContracts();
            resumedOn = QThread::currentThread();
            co_return contracts;
        }());
        QCOMPARE(read.size(), count);
        QCOMPARE(read, expected);
        QCOMPARE(resumedOn, QThread::currentThread());

        // Latin-1, decoded before it is parsed.
        QStringEncoder latin1(QStringConverter::Latin1);
        server.setAnswer({200, "application/json; charset=ISO-8859-1",
                          latin1.encode(QString::fromUtf8(body)), {}});
        QCOMPARE(vektest::await(client.getContracts()), expected);

        // A failure in the last element of a large answer.
        Json broken = contractList(count);
        broken.push_back("last");
        server.setAnswer({200, "application/json", answerOf(broken), {}});
        const vektest::Caught caught = vektest::failureOf(client.getContracts());
        QCOMPARE(caught.type, QStringLiteral("TypeFailure"));
        QCOMPARE(caught.text, QStringLiteral(R"(Expected "contracts[%1]" to be an object)").arg(count));

        // The owner goes while the answer is on its way: nothing of it is touched.
        server.setAnswer({200, "application/json", body, {}});
        auto *owner = new Owner;
        auto call = guardedCall(owner, client.getContracts(), &Owner::setError);
        delete owner;
        QVERIFY(!vektest::await(std::move(call)).has_value());
    }
};

QTEST_GUILESS_MAIN(TstAnswerReading)
#include "tst_answer_reading.moc"
