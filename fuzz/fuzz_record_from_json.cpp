// Each record read from any JSON value the client accepts, by both readers: fromJson over
// nlohmann's parse, and fromAnswer over the client's own parse (vek::graphql::readDocument,
// simdjson). Byte 0 picks the record, the rest is the JSON text; a text nlohmann does not read, or
// one nested deeper than an answer may be, is skipped (both are fuzz_graphql_response's part).
// Expected: the same record from both, or the same failure (kind and text). And what a record
// sends (toJson) reads back as the same record, less the fields that are never sent.

#include "backend/client/graphql_response.h"
#include "backend/records/answer_object.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "backend/records/sync_result.h"
#include "backend/records/sync_target.h"
#include "backend/records/vek_project.h"
#include "backend/records/vek_session.h"
#include "core/failure.h"
#include "differential.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// The record as both readers read it, or the failure both gave.
template <typename Record>
std::optional<Record> readBoth(const Json &value, const vek::graphql::Answer &answer, const char *what)
{
    const auto reference = vekfuzz::outcomeOf([&] { return Record::fromJson(value); });
    vekfuzz::checkSame(reference, vekfuzz::outcomeOf([&] { return Record::fromAnswer(answer.data()); }),
                       what);
    return reference.value;
}

void contract(const Json &value, const vek::graphql::Answer &answer)
{
    const auto record = readBoth<vek::Contract>(value, answer, "Contract");
    if (!record)
        return;
    vek::Contract sent = *record;
    sent.id = QStringLiteral("null");
    sent.corporationId.reset();
    sent.source = vek::ContractSource::Manual;
    VEK_FUZZ_CHECK(vek::Contract::fromJson(record->toJson()) == sent);
}

void contractExample(const Json &value, const vek::graphql::Answer &answer)
{
    const auto record = readBoth<vek::ContractExample>(value, answer, "ContractExample");
    if (!record)
        return;
    vek::ContractExample sent = *record;
    sent.id = QStringLiteral("null");
    sent.contractId = QStringLiteral("null");
    VEK_FUZZ_CHECK(vek::ContractExample::fromJson(record->toJson()) == sent);
}

void syncTarget(const Json &value, const vek::graphql::Answer &answer)
{
    const auto record = readBoth<vek::SyncTarget>(value, answer, "SyncTarget");
    if (!record)
        return;
    vek::SyncTarget sent = *record;
    sent.id = QStringLiteral("null");
    sent.lastSyncedAt.reset();
    sent.lastSyncStatus.reset();
    sent.lastSyncError.reset();
    const Json input = record->toJson(record->name, record->baseUrl);
    VEK_FUZZ_CHECK(vek::SyncTarget::fromJson(input) == sent);
    VEK_FUZZ_CHECK(input.at("authHeaderValue").get<std::string>() == record->baseUrl.toStdString());
}

void vekProject(const Json &value, const vek::graphql::Answer &answer)
{
    readBoth<vek::VekProject>(value, answer, "VekProject");
}

void vekSession(const Json &value, const vek::graphql::Answer &answer)
{
    readBoth<vek::VekSession>(value, answer, "VekSession");
}

void syncResult(const Json &value, const vek::graphql::Answer &answer)
{
    readBoth<vek::SyncResult>(value, answer, "SyncResult");
}

constexpr void (*readers[])(const Json &, const vek::graphql::Answer &) = {
    contract, contractExample, syncTarget, vekProject, vekSession, syncResult};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto reader = readers[data[0] % std::size(readers)];
    if (!vek::graphql::nestingWithinLimit(QByteArrayView(data + 1, qsizetype(size - 1))))
        return 0;
    const Json value = Json::parse(data + 1, data + size, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return 0;
    // Whatever nlohmann reads, the client's own parse reads too.
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const auto parsed = vekfuzz::outcomeOf([&] { return vek::graphql::readDocument(text); });
    if (!parsed.value) {
        std::fprintf(stderr, "readers differ on the text: nlohmann reads it, the client's parse gives %s\n",
                     parsed.failure.toUtf8().constData());
        std::abort();
    }
    reader(value, *parsed.value);
    return 0;
}
