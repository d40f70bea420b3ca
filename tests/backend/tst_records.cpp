// Reading the backend's loosely typed JSON into records, and the inputs the records send back.
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "backend/records/sync_result.h"
#include "backend/records/sync_target.h"
#include "backend/records/vek_project.h"
#include "backend/records/vek_session.h"
#include "core/counted_text.h"
#include "core/failure.h"
#include "core/shown_text.h"

#include <QMetaProperty>
#include <QTest>

#include <limits>
#include <nlohmann/json.hpp>

// GCC 12 warns about members left to their defaults even in designated initialisers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace vek;
using Json = nlohmann::ordered_json;

// Qt Test runs these checks table by table: a slot ending in _data fills rows with an input and
// the expected outcome, and the slot of the same name runs once per row, fetching the columns by
// name. The record tables pair JSON text with a whole record, so a reader is checked through the
// record's own operator==. Other slots go the opposite way, comparing the dumped JSON of toJson()
// byte for byte, or test REST routes, the properties views read, and the shortening, quoting and
// counting of texts. A record used as a table column has to be a metatype, hence these
// declarations.
Q_DECLARE_METATYPE(vek::Contract)
Q_DECLARE_METATYPE(vek::ContractExample)
Q_DECLARE_METATYPE(vek::SyncTarget)
Q_DECLARE_METATYPE(vek::SyncResult)
Q_DECLARE_METATYPE(vek::VekSession)

namespace {

// Malformed text raises the JSON library's own parse error, not a TypeFailure, so a mistyped
// literal cannot pass for a reader refusing its input.
Json parse(const char *text)
{
    return Json::parse(text);
}

// The four letters as a text, not a null QString. It is what a missing id reads as, so
// expectations name it explicitly instead of leaving the id empty.
const QString null = QStringLiteral("null");

// The failure text a reader throws, or an empty text when it reads.
template <typename Read> QString typeFailureOf(Read read)
{
    // Only TypeFailure is turned into text. Another exception passes through and is not mistaken
    // for the refusal a row expects.
    try {
        read();
    } catch (const TypeFailure &failure) {
        return failure.text();
    }
    // Empty means nothing was thrown. The rows of typeFailures() all expect some text, so a reader
    // that wrongly accepts its input fails the comparison.
    return {};
}

} // namespace

// The slots share no fields, so none depends on what another left behind. Renaming a slot means
// renaming its _data partner too, since Qt Test pairs them by name and QFETCH needs the rows.
class TstRecords : public QObject
{
    Q_OBJECT

private slots:
    // Designated initialisers leave the other members at their defaults, so a short row also
    // checks what the reader gives for absent keys. Changing a default in Contract therefore
    // changes the meaning of these rows.
    void contractFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Contract>("expected");

        QTest::newRow("only id") << QByteArray(R"({"id":"c1"})") << Contract{.id = QStringLiteral("c1")};
        QTest::newRow("empty object: id is the text null") << QByteArray("{}") << Contract{.id = null};
        // An explicit null must give the same record as an absent key. That includes active, which
        // falls back to true rather than to false.
        QTest::newRow("nulls are missing")
            << QByteArray(
                   R"({"id":null,"name":null,"kind":null,"source":null,"projectId":null,"active":null})")
            << Contract{.id = null};
        // The positional initialiser fills every member, so it depends on their declaration order.
        // The last piece of JSON uses the delimiter json because "(id: ID!)" contains a bracket
        // followed by a quote, which would end a plain raw string early.
        QTest::newRow("everything")
            << QByteArray(
                   R"({"id":"c2","corporationId":"corp","projectId":"p1","repositoryId":"r1","name":"Pedidos",)"
                   R"("kind":"GRAPHQL","source":"INTROSPECTED","pathOrOperation":"orders",)"
                   R"json("requestShape":"(id: ID!)","responseShape":"[Order!]!","active":false})json")
            << Contract{QStringLiteral("c2"),
                        QStringLiteral("corp"),
                        QStringLiteral("p1"),
                        QStringLiteral("r1"),
                        QStringLiteral("Pedidos"),
                        ContractKind::Graphql,
                        ContractSource::Introspected,
                        QStringLiteral("orders"),
                        QStringLiteral("(id: ID!)"),
                        QStringLiteral("[Order!]!"),
                        false};
        // Kinds match by exact case. Other text is not an error but falls back to the default
        // kind, which is why the expected record names no kind.
        QTest::newRow("graphql in lower case is REST")
            << QByteArray(R"({"id":"c","kind":"graphql"})") << Contract{.id = QStringLiteral("c")};
        QTest::newRow("MANUAL in capitals, OPENAPI")
            << QByteArray(R"({"id":"c","source":"MANUAL"})") << Contract{.id = QStringLiteral("c")};
        // A source other than the default, to show that the key is really read; the rows around it
        // would also pass if it were ignored.
        QTest::newRow("OPENAPI") << QByteArray(R"({"id":"c","source":"OPENAPI"})")
                                 << Contract{.id = QStringLiteral("c"), .source = ContractSource::Openapi};
        QTest::newRow("unlisted source")
            << QByteArray(R"({"id":"c","source":"Introspected"})") << Contract{.id = QStringLiteral("c")};
        // Text members take numbers and booleans in their JSON spelling instead of refusing them.
        // The last value is 2^64 - 1: going through a signed 64-bit integer would give -1, and
        // through a double it would lose digits.
        QTest::newRow("scalars in their text form")
            << QByteArray(R"({"id":17,"name":2.5,"projectId":true,"pathOrOperation":false,"requestShape":-3,)"
                          R"("responseShape":18446744073709551615})")
            << Contract{.id = QStringLiteral("17"),
                        .projectId = QStringLiteral("true"),
                        .name = QStringLiteral("2.5"),
                        .pathOrOperation = QStringLiteral("false"),
                        .requestShape = QStringLiteral("-3"),
                        .responseShape = QStringLiteral("18446744073709551615")};
        // The JSON writer's number form: a whole float keeps its ".0".
        QTest::newRow("17.0 keeps its fraction")
            << QByteArray(R"({"id":17.0,"name":1e300})")
            << Contract{.id = QStringLiteral("17.0"), .name = QStringLiteral("1e+300")};
        // Structured values are written back without the blanks of the input, so {"a": [1, "x"]}
        // becomes {"a":[1,"x"]}. An empty array in a text member is the two characters [], not a
        // missing value.
        QTest::newRow("arrays and objects as compact JSON")
            << QByteArray(R"({"id":"c","requestShape":{"a": [1, "x"]},"name":[]})")
            << Contract{.id = QStringLiteral("c"),
                        .name = QStringLiteral("[]"),
                        .requestShape = QStringLiteral(R"({"a":[1,"x"]})")};
        // For the optional members an empty text is a value and differs from none. An empty id
        // likewise stays empty and does not become the text null, which stands for a missing one.
        QTest::newRow("empty texts stay texts")
            << QByteArray(R"({"id":"","projectId":"","pathOrOperation":""})")
            << Contract{.id = QString(), .projectId = QString(), .pathOrOperation = QString()};
    }

    void contractFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(Contract, expected);
        const Contract contract = Contract::fromJson(Json::parse(json.toStdString()));
        // The id is compared first because QCOMPARE prints both texts on a mismatch, while the
        // QVERIFY on the whole record reports only that it was false.
        QCOMPARE(contract.id, expected.id);
        QVERIFY(contract == expected);
        // Equal records must hash alike, or a lookup in a QHash or QSet could miss one that is
        // there.
        QCOMPARE(qHash(contract), qHash(expected));
    }

    void exampleFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ContractExample>("expected");

        // A missing contractId reads as the text null, just like a missing id, so this row has to
        // state it. The rows below give both keys and so can leave null out.
        QTest::newRow("only id") << QByteArray(R"({"id":"e1"})")
                                 << ContractExample{.id = QStringLiteral("e1"), .contractId = null};
        QTest::newRow("everything")
            << QByteArray(R"({"id":"e2","contractId":"c1","name":"Ok","requestExample":"{}",)"
                          R"("responseExample":"[]","statusCode":200})")
            << ContractExample{QStringLiteral("e2"), QStringLiteral("c1"), QStringLiteral("Ok"),
                               QStringLiteral("{}"), QStringLiteral("[]"), 200};
        // A whole number written as a float is still accepted as an integer.
        QTest::newRow("404.0 is 404")
            << QByteArray(R"({"id":"e","contractId":"c","statusCode":404.0})")
            << ContractExample{
                   .id = QStringLiteral("e"), .contractId = QStringLiteral("c"), .statusCode = 404};
        // The negative sign tells truncation from rounding down: -201.9 gives -201, where a floor
        // would give -202.
        QTest::newRow("fractions truncate toward zero")
            << QByteArray(R"({"id":"e","contractId":"c","statusCode":-201.9})")
            << ContractExample{
                   .id = QStringLiteral("e"), .contractId = QStringLiteral("c"), .statusCode = -201};
        // Converting a double outside the range of qint64 is undefined in C++, so the value has to
        // be clamped before the cast. 1e300 ends at the largest qint64.
        QTest::newRow("huge numbers saturate")
            << QByteArray(R"({"id":"e","contractId":"c","statusCode":1e300})")
            << ContractExample{.id = QStringLiteral("e"),
                               .contractId = QStringLiteral("c"),
                               .statusCode = std::numeric_limits<qint64>::max()};
        // This number fits an unsigned 64-bit integer, so the parser keeps it as one and it takes
        // another route than 1e300. A plain cast to qint64 would wrap to -1 instead of saturating.
        QTest::newRow("beyond 64 bits saturates")
            << QByteArray(R"({"id":"e","contractId":"c","statusCode":18446744073709551615})")
            << ContractExample{.id = QStringLiteral("e"),
                               .contractId = QStringLiteral("c"),
                               .statusCode = std::numeric_limits<qint64>::max()};
        QTest::newRow("huge negative saturates")
            << QByteArray(R"({"id":"e","contractId":"c","statusCode":-1e300})")
            << ContractExample{.id = QStringLiteral("e"),
                               .contractId = QStringLiteral("c"),
                               .statusCode = std::numeric_limits<qint64>::min()};
        // None must stay distinct from 0, because toJson() sends a missing status as null.
        QTest::newRow("null status code stays none")
            << QByteArray(R"({"id":"e","contractId":"c","statusCode":null})")
            << ContractExample{.id = QStringLiteral("e"), .contractId = QStringLiteral("c")};
    }

    void exampleFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(ContractExample, expected);
        const ContractExample example = ContractExample::fromJson(Json::parse(json.toStdString()));
        // Compared ahead of the whole record because most rows of this table are about number
        // conversion, so a failure points straight at the status code.
        QCOMPARE(example.statusCode, expected.statusCode);
        QVERIFY(example == expected);
    }

    void syncTargetFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<SyncTarget>("expected");

        QTest::newRow("only id") << QByteArray(R"({"id":"t1"})") << SyncTarget{.id = QStringLiteral("t1")};
        // All twelve members are given by position, again tied to the declaration order. The null
        // graphqlPath must arrive as none while its neighbours are set, which would expose two
        // members read from each other's keys.
        QTest::newRow("everything")
            << QByteArray(
                   R"({"id":"t2","projectId":"p1","repositoryId":"r","name":"Loja","kind":"REST_OPENAPI",)"
                   R"("baseUrl":"https://api.test","graphqlPath":null,"openapiPath":"/openapi.json",)"
                   R"("lastSyncedAt":"2026-01-02T03:04:05Z","lastSyncStatus":"FAILED",)"
                   R"("lastSyncError":"HTTP 500","active":false})")
            << SyncTarget{QStringLiteral("t2"),
                          QStringLiteral("p1"),
                          QStringLiteral("r"),
                          QStringLiteral("Loja"),
                          SyncTargetKind::RestOpenapi,
                          QStringLiteral("https://api.test"),
                          std::nullopt,
                          QStringLiteral("/openapi.json"),
                          QStringLiteral("2026-01-02T03:04:05Z"),
                          QStringLiteral("FAILED"),
                          QStringLiteral("HTTP 500"),
                          false};
        // As with contracts, the match is by exact case, but the fallback differs: an unrecognised
        // target kind becomes GraphQL, while an unrecognised contract kind becomes REST.
        QTest::newRow("rest_openapi in lower case is GraphQL")
            << QByteArray(R"({"id":"t","kind":"rest_openapi"})") << SyncTarget{.id = QStringLiteral("t")};
    }

    void syncTargetFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(SyncTarget, expected);
        const SyncTarget target = SyncTarget::fromJson(Json::parse(json.toStdString()));
        QVERIFY(target == expected);
        QCOMPARE(qHash(target), qHash(expected));
    }

    void syncResultFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<SyncResult>("expected");
        // Success is not a key of the JSON. The column holds what isSuccess() must derive from the
        // status text.
        QTest::addColumn<bool>("success");

        QTest::newRow("empty: failed, nothing counted") << QByteArray("{}") << SyncResult{} << false;
        // Counts truncate toward zero like status codes: 2.9 counts as 2 and -0.5 as 0, which is
        // also the default, so the expected record names only created.
        QTest::newRow("success with fractions")
            << QByteArray(R"({"created":2.9,"updated":0,"deactivated":-0.5,"status":"SUCCESS"})")
            << SyncResult{.created = 2, .status = QStringLiteral("SUCCESS")} << true;
        // The expected record sets no status although the JSON says FAILED. The row passes only
        // because FAILED is the default, which is also why an empty object counts as a failure.
        QTest::newRow("failed with an error")
            << QByteArray(
                   R"({"created":0,"updated":0,"deactivated":0,"status":"FAILED","error":"sem acesso"})")
            << SyncResult{.error = QStringLiteral("sem acesso")} << false;
        // The lower-case text is kept in the record as received; it just does not count as
        // success.
        QTest::newRow("only the exact SUCCESS succeeds")
            << QByteArray(R"({"status":"success"})") << SyncResult{.status = QStringLiteral("success")}
            << false;
    }

    void syncResultFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(SyncResult, expected);
        QFETCH(bool, success);
        const SyncResult result = SyncResult::fromJson(Json::parse(json.toStdString()));
        QVERIFY(result == expected);
        QCOMPARE(result.isSuccess(), success);
    }

    void sessionAndProjectFromJson()
    {
        // Missing members fall into three groups here: the id becomes the text null, token and
        // email become empty texts, and name and avatarUrl become none. The numeric corporationId
        // is taken in its text form.
        const VekSession bare = VekSession::fromJson(parse(R"({"corporationId":42})"));
        QVERIFY(bare ==
                (VekSession{null, QString(), QString(), QStringLiteral("42"), std::nullopt, std::nullopt}));

        const VekSession full = VekSession::fromJson(
            parse(R"({"id":"u","token":"fake-token","email":"a@b.test","name":"Ana","avatarUrl":"x.png"})"));
        QVERIFY(full ==
                (VekSession{QStringLiteral("u"), QStringLiteral("fake-token"), QStringLiteral("a@b.test"),
                            std::nullopt, QStringLiteral("Ana"), QStringLiteral("x.png")}));
        // Only the token differs, so this shows that it takes part in equality: a session with a
        // renewed token is not the same session.
        QVERIFY(full != VekSession::fromJson(parse(R"({"id":"u","token":"other","email":"a@b.test",)"
                                                   R"("name":"Ana","avatarUrl":"x.png"})")));

        QCOMPARE(VekProject::fromJson(parse(R"({"name":"Loja"})")),
                 (VekProject{null, QStringLiteral("Loja")}));
    }

    // The expected text names the offending key, or the record's type when the value is not an
    // object at all. The rows can omit the id because a missing id reads without failing, so the
    // first thing to fail is the key under test.
    void typeFailures_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");

        QTest::newRow("active as text")
            << "Contract" << QByteArray(R"({"active":"false"})") << R"(Expected "active" to be a boolean)";
        QTest::newRow("active as number")
            << "SyncTarget" << QByteArray(R"({"active":1})") << R"(Expected "active" to be a boolean)";
        // Conversion goes one way. A number is accepted where a text is wanted, but digits in a
        // text are refused where a number is wanted.
        QTest::newRow("status code as text") << "ContractExample" << QByteArray(R"({"statusCode":"404"})")
                                             << R"(Expected "statusCode" to be a number)";
        QTest::newRow("count as boolean")
            << "SyncResult" << QByteArray(R"({"updated":true})") << R"(Expected "updated" to be a number)";
        QTest::newRow("count as object") << "SyncResult" << QByteArray(R"({"deactivated":{}})")
                                         << R"(Expected "deactivated" to be a number)";
        QTest::newRow("contract not an object")
            << "Contract" << QByteArray("[]") << R"(Expected "Contract" to be an object)";
        QTest::newRow("example not an object")
            << "ContractExample" << QByteArray(R"("e1")") << R"(Expected "ContractExample" to be an object)";
        // A null member reads as missing, yet a null in place of the whole record is refused.
        QTest::newRow("target not an object")
            << "SyncTarget" << QByteArray("null") << R"(Expected "SyncTarget" to be an object)";
        QTest::newRow("result not an object")
            << "SyncResult" << QByteArray("3") << R"(Expected "SyncResult" to be an object)";
        QTest::newRow("session not an object")
            << "VekSession" << QByteArray("true") << R"(Expected "VekSession" to be an object)";
        // An array is refused even when it holds an object; the reader does not unwrap it.
        QTest::newRow("project not an object")
            << "VekProject" << QByteArray("[{}]") << R"(Expected "VekProject" to be an object)";
    }

    void typeFailures()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        const Json value = Json::parse(json.toStdString());
        // The JSON is parsed before this call, so only the reader's own failure is captured. The
        // final branch takes any name not listed above it, so a new record type needs its own
        // branch or its rows would exercise VekProject.
        const QString failure = typeFailureOf([&] {
            if (record == QLatin1String("Contract"))
                Contract::fromJson(value);
            else if (record == QLatin1String("ContractExample"))
                ContractExample::fromJson(value);
            else if (record == QLatin1String("SyncTarget"))
                SyncTarget::fromJson(value);
            else if (record == QLatin1String("SyncResult"))
                SyncResult::fromJson(value);
            else if (record == QLatin1String("VekSession"))
                VekSession::fromJson(value);
            else
                VekProject::fromJson(value);
        });
        QCOMPARE(failure, text);
    }

    // Inputs go out with every member, in this order, nulls included, and never the id.
    void toJsonOrderAndNulls()
    {
        // The corporationId and source are set on purpose: neither appears in the expected text
        // below, which shows that they stay behind along with the id.
        const Contract common{.id = QStringLiteral("c1"),
                              .corporationId = QStringLiteral("corp"),
                              .name = QStringLiteral("Saúde"),
                              .source = ContractSource::Openapi};
        // The comparison is on the dumped text, not on parsed values, so it fixes the key order as
        // well. That works because ordered_json keeps keys in insertion order. The ú goes out as
        // UTF-8, not as an escape.
        QCOMPARE(common.toJson().dump(),
                 std::string(R"({"name":"Saúde","kind":"REST","pathOrOperation":null,"requestShape":null,)"
                             R"("responseShape":null,"projectId":null,"repositoryId":null,"active":true})"));

        // With every member set, two members written under each other's keys would show up, which
        // the nulls of the previous record could hide.
        const Contract full{QStringLiteral("c2"),
                            QStringLiteral("corp"),
                            QStringLiteral("p1"),
                            QStringLiteral("r1"),
                            QStringLiteral("Pedido"),
                            ContractKind::Graphql,
                            ContractSource::Manual,
                            QStringLiteral("order"),
                            QStringLiteral("(id: ID!)"),
                            QStringLiteral("Order!"),
                            false};
        QCOMPARE(full.toJson().dump(),
                 std::string(
                     R"({"name":"Pedido","kind":"GRAPHQL","pathOrOperation":"order","requestShape":)"
                     R"json("(id: ID!)","responseShape":"Order!","projectId":"p1","repositoryId":"r1",)json"
                     R"("active":false})"));

        // The contractId is set here and absent from the expected text, so an example's input does
        // not say which contract it belongs to.
        const ContractExample noStatus{
            .id = QStringLiteral("e1"), .contractId = QStringLiteral("c1"), .name = QStringLiteral("Vazio")};
        QCOMPARE(noStatus.toJson().dump(),
                 std::string(
                     R"({"name":"Vazio","requestExample":null,"responseExample":null,"statusCode":null})"));
        // Examples that are themselves JSON stay quoted texts: "[1]" goes out as a string, not as
        // an array. The status goes out as a bare number.
        const ContractExample withStatus{QStringLiteral("e2"), QStringLiteral("c1"),  QStringLiteral("Ok"),
                                         QStringLiteral("{}"), QStringLiteral("[1]"), 201};
        QCOMPARE(
            withStatus.toJson().dump(),
            std::string(R"({"name":"Ok","requestExample":"{}","responseExample":"[1]","statusCode":201})"));

        // The three lastSync members are filled to show that they are left out of the input, while
        // the unset ones still go out as null.
        const SyncTarget target{.id = QStringLiteral("t1"),
                                .projectId = QStringLiteral("p1"),
                                .name = QStringLiteral("Loja"),
                                .kind = SyncTargetKind::RestOpenapi,
                                .baseUrl = QStringLiteral("https://api.test"),
                                .openapiPath = QStringLiteral("/openapi.json"),
                                .lastSyncedAt = QStringLiteral("2026-01-01T00:00:00Z"),
                                .lastSyncStatus = QStringLiteral("SUCCESS"),
                                .lastSyncError = QStringLiteral("x")};
        // Called without arguments, toJson() still writes both header keys, as null.
        QCOMPARE(
            target.toJson().dump(),
            std::string(R"({"projectId":"p1","repositoryId":null,"name":"Loja","kind":"REST_OPENAPI",)"
                        R"("baseUrl":"https://api.test","graphqlPath":null,"openapiPath":"/openapi.json",)"
                        R"("authHeaderName":null,"authHeaderValue":null,"active":true})"));
        // The header's name and value are passed as arguments because the record has no members
        // for them. The blanks around the value must go out untrimmed.
        const std::string withHeader =
            target.toJson(QStringLiteral("Authorization"), QStringLiteral("  fake secret ")).dump();
        QVERIFY(withHeader.find(
                    R"("authHeaderName":"Authorization","authHeaderValue":"  fake secret ","active")") !=
                std::string::npos);
    }

    // Read back from what it sent, a contract keeps everything the input carries.
    void contractSurvivesItsOwnInput()
    {
        // The corporationId is none and the source is the default because toJson() omits both, so
        // other values could not come back. The none in requestShape next to the empty
        // responseShape checks that the round trip keeps the two apart.
        const Contract contract{QStringLiteral("c"),
                                std::nullopt,
                                QStringLiteral("p"),
                                std::nullopt,
                                QStringLiteral("Nome"),
                                ContractKind::Graphql,
                                ContractSource::Manual,
                                QStringLiteral("op"),
                                std::nullopt,
                                QString(),
                                false};
        Json echoed = contract.toJson();
        // The input carries no id, so without this line the contract would read back with the text
        // null as its id and compare unequal.
        echoed["id"] = "c";
        QVERIFY(Contract::fromJson(echoed) == contract);
    }

    void equalityOverEveryField()
    {
        const Contract base{.id = QStringLiteral("c"), .projectId = QString()};
        QVERIFY(base == base);
        Contract common = base;
        common.projectId.reset(); // none and the empty text are different scopes
        QVERIFY(base != common);
        // The source takes part in equality even though toJson() does not send it.
        Contract introspected = base;
        introspected.source = ContractSource::Introspected;
        QVERIFY(base != introspected);
        SyncTarget target{.id = QStringLiteral("t")};
        // A change in the sync state alone must make two targets differ, or code comparing them
        // would not notice a finished sync.
        SyncTarget synced = target;
        synced.lastSyncedAt = QStringLiteral("agora");
        QVERIFY(target != synced);
        QVERIFY(SyncResult{} != SyncResult{.deactivated = 1});
    }

    void enumerationsFromText()
    {
        QVERIFY(contractKindFromString(std::nullopt) == ContractKind::Rest);
        QVERIFY(contractKindFromString(QStringLiteral("GRAPHQL")) == ContractKind::Graphql);
        // The trailing blank is not trimmed, so the text no longer matches and the kind falls back
        // to REST.
        QVERIFY(contractKindFromString(QStringLiteral("GRAPHQL ")) == ContractKind::Rest);
        QVERIFY(syncTargetKindFromString(std::nullopt) == SyncTargetKind::Graphql);
        QVERIFY(syncTargetKindFromString(QStringLiteral("REST_OPENAPI")) == SyncTargetKind::RestOpenapi);
        // This text form is not the one used in JSON, where the same kind is REST_OPENAPI, so
        // toString() cannot replace the wire name.
        QCOMPARE(toString(SyncTargetKind::RestOpenapi), QStringLiteral("SyncTargetKind.restOpenapi"));
        QCOMPARE(toString(ContractSource::Introspected), QStringLiteral("ContractSource.introspected"));
    }

    // A route read strictly (an OpenAPI document's operation) and leniently (what the mock
    // serves), and the operation an export names it by. Empty: does not read, or no operation.
    void restRouteReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<QString>("lenient");   // the method and path read leniently
        QTest::addColumn<QString>("operation"); // the lenient route as an OpenAPI operation
        QTest::newRow("plain") << u"GET /health"_qs << true << u"GET /health"_qs << u"GET /health"_qs;
        QTest::newRow("parameters") << u"POST /payments/{id}/refund/{x.y-z}"_qs << true
                                    << u"POST /payments/{id}/refund/{x.y-z}"_qs
                                    << u"POST /payments/{id}/refund/{x.y-z}"_qs;
        QTest::newRow("root") << u"DELETE /"_qs << true << u"DELETE /"_qs << u"DELETE /"_qs;
        QTest::newRow("lower case") << u"get /health"_qs << false << u"GET /health"_qs << u"GET /health"_qs;
        // The lenient reading drops the query, leaving a route that an export can name.
        QTest::newRow("query") << u"GET /busca?q=1"_qs << false << u"GET /busca"_qs << u"GET /busca"_qs;
        QTest::newRow("two spaces") << u"GET  /x"_qs << false << u"GET /x"_qs << u"GET /x"_qs;
        // The lenient reading keeps the control character in the path, but such a path gives no
        // operation.
        QTest::newRow("control") << u"GET /a\u0001b"_qs << false << u"GET /a\u0001b"_qs << QString();
        QTest::newRow("no slash") << u"GET orders"_qs << false << QString() << QString();
        // Two parameters of one name can be matched by the mock, but an operation could not
        // declare them apart, so there is none to export.
        QTest::newRow("repeated parameter") << u"GET /{a}/{a}"_qs << false << u"GET /{a}/{a}"_qs << QString();
        QTest::newRow("open brace") << u"GET /{a"_qs << false << u"GET /{a"_qs << QString();
        QTest::newRow("graphql name") << u"viewer"_qs << false << QString() << QString();
        // What only the lenient reading takes, and where an export can still name it.
        QTest::newRow(":id") << u"get /x/:id"_qs << false << u"GET /x/:id"_qs << u"GET /x/{id}"_qs;
        // The strict reading accepts the route because it sees :id as plain characters. Both
        // readings yield the same text; the rewriting to {id} happens in asOperation().
        QTest::newRow(":id in upper case, a literal colon to OpenAPI")
            << u"GET /x/:id"_qs << true << u"GET /x/:id"_qs << u"GET /x/{id}"_qs;
        QTest::newRow("blanks around, a tab, a fragment")
            << u" \tpatch\t/a/:id/b#parte \n"_qs << false << u"PATCH /a/:id/b"_qs << u"PATCH /a/{id}/b"_qs;
        QTest::newRow("a lone colon is literal")
            << u"GET /a/:"_qs << true << u"GET /a/:"_qs << u"GET /a/:"_qs;
        // The second colon keeps b:c from being a plain parameter name, so it cannot be turned
        // into braces. The route itself still reads both ways.
        QTest::newRow(":name not plain") << u"GET /a/:b:c"_qs << true << u"GET /a/:b:c"_qs << QString();
        // The two parameters look different until :id is rewritten; then {id} would appear twice,
        // which is the repeated parameter case again.
        QTest::newRow(":id and {id}") << u"GET /:id/{id}"_qs << true << u"GET /:id/{id}"_qs << QString();
        // The lenient reading takes any method made of letters and puts it in upper case, so PURGE
        // reads as a route while having no operation.
        QTest::newRow("a method OpenAPI has not")
            << u"purge /cache"_qs << false << u"PURGE /cache"_qs << QString();
        QTest::newRow("a method not of letters") << u"GET2 /x"_qs << false << QString() << QString();
        QTest::newRow("a blank inside the path") << u"GET /a b"_qs << false << QString() << QString();
        // The query is cut off before blanks in the path are judged: the same blank that spoils
        // "/a b" does no harm after the question mark.
        QTest::newRow("a blank after the query") << u"GET /a?b c"_qs << false << u"GET /a"_qs << u"GET /a"_qs;
        // A no-break space is not treated as a separator, so it stays part of the path even in the
        // strict reading.
        QTest::newRow("a no-break space")
            << u"GET /a\u00a0b"_qs << true << u"GET /a\u00a0b"_qs << u"GET /a\u00a0b"_qs;
        QTest::newRow("letters beyond ASCII")
            << u"GET /ação/{id}"_qs << true << u"GET /ação/{id}"_qs << u"GET /ação/{id}"_qs;
        QTest::newRow("empty") << QString() << false << QString() << QString();
    }

    void restRouteReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, strict);
        QFETCH(QString, lenient);
        QFETCH(QString, operation);
        const std::optional<RestRoute> strictly = RestRoute::read(text, RouteReading::Strict);
        QCOMPARE(strictly.has_value(), strict);
        const std::optional<RestRoute> leniently = RestRoute::read(text, RouteReading::Lenient);
        // A text that gives no route is compared as an empty text, matching the empty cells of the
        // table.
        QCOMPARE(leniently ? leniently->text() : QString(), lenient);
        // Whatever reads strictly reads leniently as the very same route.
        if (strictly)
            QCOMPARE(*strictly, *leniently);
        const std::optional<RestRoute> named = leniently ? leniently->asOperation() : std::nullopt;
        QCOMPARE(named ? named->text() : QString(), operation);
    }

    // The segments the mock matches, and the parameters an operation declares.
    void restRouteSegments()
    {
        using S = RestRoute::Segment;
        // The doubled slash and the trailing one add no empty segments, while {} counts as a
        // parameter with an empty name. Both spellings, :id and {x}, give a segment marked true,
        // without their punctuation.
        const std::optional<RestRoute> route =
            RestRoute::read(u"get //pedidos/:id/{x}/itens/{}/"_qs, RouteReading::Lenient);
        QVERIFY(route);
        QCOMPARE(route->segments, (QList<S>{{u"pedidos"_qs, false},
                                            {u"id"_qs, true},
                                            {u"x"_qs, true},
                                            {u"itens"_qs, false},
                                            {QString(), true}}));
        // Unlike the segments, the template path keeps the slashes exactly as written and changes
        // only :id into {id}.
        QCOMPARE(route->templatePath(), u"//pedidos/{id}/{x}/itens/{}/"_qs);
        QVERIFY(!route->asOperation()); // "{}" names no parameter

        const std::optional<RestRoute> operation =
            RestRoute::read(u"get /pedidos/:id/{x}/itens"_qs, RouteReading::Lenient)->asOperation();
        QVERIFY(operation);
        // The parameters come in path order, whichever way they were spelled.
        QCOMPARE(operation->parameters(), (QStringList{u"id"_qs, u"x"_qs}));
        QCOMPARE(operation->segments,
                 (QList<S>{{u"pedidos"_qs, false}, {u"id"_qs, true}, {u"x"_qs, true}, {u"itens"_qs, false}}));

        // A contract has a route only as REST, and only with a path.
        Contract contract{.pathOrOperation = u"get /x/:id"_qs};
        QCOMPARE(contract.restRoute(RouteReading::Lenient)->text(), u"GET /x/:id"_qs);
        // The path is the one that has just read leniently; the strict reading refuses it for its
        // lower-case method.
        QVERIFY(!contract.restRoute(RouteReading::Strict));
        // The path stays the same, so the missing route below is due to the kind alone.
        contract.kind = ContractKind::Graphql;
        QVERIFY(!contract.restRoute(RouteReading::Lenient));
        QVERIFY(!Contract{}.restRoute(RouteReading::Lenient));
    }

    // What the views read through the meta-object: none shows as empty text or a null status.
    void gadgetPropertiesForViews()
    {
        const Contract common{
            .id = QStringLiteral("c"), .kind = ContractKind::Graphql, .source = ContractSource::Introspected};
        // Reads a property by name, as a view would. An unknown name gives a telling text instead
        // of an invalid QVariant, so a misspelt or removed property fails with its name in the
        // message.
        const auto read = [](const QMetaObject &meta, const void *gadget, const char *name) {
            const int index = meta.indexOfProperty(name);
            return index < 0 ? QVariant(QStringLiteral("<no property %1>").arg(QLatin1String(name)))
                             : meta.property(index).readOnGadget(gadget);
        };
        QCOMPARE(read(Contract::staticMetaObject, &common, "isCommon"), QVariant(true));
        QCOMPARE(read(Contract::staticMetaObject, &common, "kindName"), QVariant(QStringLiteral("GRAPHQL")));
        QCOMPARE(read(Contract::staticMetaObject, &common, "isIntrospected"), QVariant(true));
        QCOMPARE(read(Contract::staticMetaObject, &common, "pathOrOperation"), QVariant(QString()));
        // The path shows as empty text both when it is none and when it is empty, so views need
        // this second property to tell the cases apart.
        QCOMPARE(read(Contract::staticMetaObject, &common, "hasPathOrOperation"), QVariant(false));

        const ContractExample noStatus{.id = QStringLiteral("e")};
        const ContractExample created{.id = QStringLiteral("e"), .statusCode = 201};
        // The marker text for an unknown property is not null, so this cannot pass merely because
        // statusCode is gone.
        QVERIFY(read(ContractExample::staticMetaObject, &noStatus, "statusCode").isNull());
        QCOMPARE(read(ContractExample::staticMetaObject, &created, "statusCode").toInt(), 201);

        const SyncTarget failed{.id = QStringLiteral("t"), .lastSyncStatus = QStringLiteral("FAILED")};
        QCOMPARE(read(SyncTarget::staticMetaObject, &failed, "lastSyncFailed"), QVariant(true));
        // The token must not be a property, since any property of the gadget could be read from
        // QML.
        QVERIFY(VekSession::staticMetaObject.indexOfProperty("token") < 0);
    }

    // A name or path of a hundred thousand characters reaches QML cut to a line's limit (laying it
    // out whole stalled the window whenever it was shown); the record keeps every character.
    void longNamesAndPathsAreCutWhereQmlReadsThem()
    {
        const QString huge(100000, u'n');
        vek::Contract contract;
        contract.name = huge;
        contract.pathOrOperation = huge;
        vek::ContractExample example;
        example.name = huge;
        // The count in brackets is the size of the whole text, not of the part cut off. An n takes
        // one byte, so 100000 characters give 100000 bytes.
        const QString cut = QString(vek::maxShownLineChars, u'n') + QStringLiteral("… (100000 bytes)");
        const auto read = [](const QMetaObject &meta, const void *gadget, const char *name) {
            return meta.property(meta.indexOfProperty(name)).readOnGadget(gadget).toString();
        };
        QCOMPARE(read(vek::Contract::staticMetaObject, &contract, "name"), cut);
        QCOMPARE(read(vek::Contract::staticMetaObject, &contract, "pathOrOperation"), cut);
        QCOMPARE(read(vek::ContractExample::staticMetaObject, &example, "name"), cut);
        // The shortening belongs to the property read. Were it done on the member itself, the cut
        // name would be sent back by toJson().
        QCOMPARE(contract.name, huge);
        QCOMPARE(example.name, huge);
    }

    // What a label draws of a text from outside: all of it up to the limit, else its head, never
    // half a character, and the whole length in UTF-8 bytes.
    void shownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const qsizetype limit = vek::maxShownChars;
        const QString atLimit(limit, u'a');
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("at the limit") << atLimit << atLimit;
        QTest::newRow("one over") << atLimit + u'b' << atLimit + QStringLiteral("… (%1 bytes)").arg(limit + 1);
        // "é" is 2 bytes, "€" 3, "𝄞" 4 (a surrogate pair in UTF-16).
        const QString wide = QString(limit - 1, u'é') + QStringLiteral("𝄞€");
        QTest::newRow("a pair across the limit stays whole")
            << wide << QString(limit - 1, u'é') + QStringLiteral("… (%1 bytes)").arg(2 * (limit - 1) + 4 + 3);
    }

    void shownText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(vek::shownText(text), shown);
        // Checks the counted length against a real conversion, since the byte figures in the
        // shortened texts depend on it.
        QCOMPARE(vek::utf8Length(text), text.toUtf8().size());
    }

    // A text from outside inside a one-line message: what could break the line, drive a terminal,
    // reverse the reading order or hide itself is written as \uXXXX; letters of any script are not.
    void quotedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        // With the emoji taking two UTF-16 units this text is exactly 10 long, the limit
        // quotedText() passes, so it also shows that a text at the limit is left whole.
        QTest::newRow("plain, accents and emoji") << u"Café 🌐 ok"_qs << u"\"Café 🌐 ok\""_qs;
        // The limit applies to the source text, not to the result: these 8 characters grow to 18
        // once escaped and are still not cut. Of the terminal sequence only the escape character
        // is replaced; the harmless [31m stays.
        QTest::newRow("line break and escape") << u"a\nb\x1b[31m"_qs << u"\"a\\u000ab\\u001b[31m\""_qs;
        QTest::newRow("C1 and DEL") << u"a\u0085\u007f"_qs << u"\"a\\u0085\\u007f\""_qs;
        QTest::newRow("right-to-left override") << u"txt.\u202Eexe"_qs << u"\"txt.\\u202eexe\""_qs;
        QTest::newRow("isolates") << u"\u2066a\u2069"_qs << u"\"\\u2066a\\u2069\""_qs;
        QTest::newRow("zero-width space and BOM") << u"a\u200Bb\uFEFF"_qs << u"\"a\\u200bb\\ufeff\""_qs;
        // These letters run right to left by nature and are left alone; it is the invisible
        // direction controls of the rows above that get escaped.
        QTest::newRow("Arabic and Hebrew letters stay") << u"مرحبا שלום"_qs << u"\"مرحبا שלום\""_qs;
        // Ten of the thirteen characters are kept. The byte count covers the source text, line
        // break included, and not its escaped form.
        QTest::newRow("cut at the limit, control past it unseen")
            << QString(12, u'x') + u"\n"_qs << u"\"xxxxxxxxxx… (13 bytes)\""_qs;
    }

    void quotedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(vek::quotedText(text, 10), quoted);
        // The expected text is the quoted one with its first and last character exchanged, so the
        // choice of marks must affect neither the escaping nor where the text is cut.
        QCOMPARE(vek::quotedText(text, 10, vek::QuoteMarks::Guillemets),
                 u"«"_qs + quoted.mid(1, quoted.size() - 2) + u"»"_qs);
    }

    // A count takes the singular for exactly one, zero and negatives included in the plural.
    void countedText_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << u"0 itens ignorados"_qs;
        QTest::newRow("one") << qint64(1) << u"1 item ignorado"_qs;
        QTest::newRow("two") << qint64(2) << u"2 itens ignorados"_qs;
        QTest::newRow("minus one") << qint64(-1) << u"-1 itens ignorados"_qs;
        QTest::newRow("eleven") << qint64(11) << u"11 itens ignorados"_qs;
        // The number ends in 1 but is not one, so it takes the plural, and it is written without a
        // thousands separator.
        QTest::newRow("a thousand and one, digits only") << qint64(1001) << u"1001 itens ignorados"_qs;
    }

    void countedText()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(vek::countedText(count, u"item ignorado", u"itens ignorados"), text);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
