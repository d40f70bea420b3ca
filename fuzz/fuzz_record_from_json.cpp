// Each record's fromJson on any JSON value the client accepts. Byte 0 picks the record, the rest
// is parsed as JSON; input that is no JSON, or nests deeper than readResponse lets through, is
// skipped (both are fuzz_graphql_response's part).
// Expected: a record, or a vek::Failure. And what a record sends (toJson) reads back as the same
// record, less the fields that are never sent.

#include "core/failure.h"
#include "backend/client/graphql_response.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "backend/records/sync_result.h"
#include "backend/records/sync_target.h"
#include "backend/records/vek_project.h"
#include "backend/records/vek_session.h"
#include "fuzz_support.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

namespace {

using Json = nlohmann::ordered_json;

void contract(const Json &value)
{
    const vek::Contract record = vek::Contract::fromJson(value);
    VEK_FUZZ_CHECK(record == record);
    vek::Contract sent = record;
    sent.id = QStringLiteral("null");
    sent.corporationId.reset();
    sent.source = vek::ContractSource::Manual;
    VEK_FUZZ_CHECK(vek::Contract::fromJson(record.toJson()) == sent);
}

void contractExample(const Json &value)
{
    const vek::ContractExample record = vek::ContractExample::fromJson(value);
    VEK_FUZZ_CHECK(record == record);
    vek::ContractExample sent = record;
    sent.id = QStringLiteral("null");
    sent.contractId = QStringLiteral("null");
    VEK_FUZZ_CHECK(vek::ContractExample::fromJson(record.toJson()) == sent);
}

void syncTarget(const Json &value)
{
    const vek::SyncTarget record = vek::SyncTarget::fromJson(value);
    VEK_FUZZ_CHECK(record == record);
    vek::SyncTarget sent = record;
    sent.id = QStringLiteral("null");
    sent.lastSyncedAt.reset();
    sent.lastSyncStatus.reset();
    sent.lastSyncError.reset();
    const Json input = record.toJson(record.name, record.baseUrl);
    VEK_FUZZ_CHECK(vek::SyncTarget::fromJson(input) == sent);
    VEK_FUZZ_CHECK(input.at("authHeaderValue").get<std::string>() == record.baseUrl.toStdString());
}

void vekProject(const Json &value)
{
    const vek::VekProject record = vek::VekProject::fromJson(value);
    VEK_FUZZ_CHECK(record == record);
}

void vekSession(const Json &value)
{
    const vek::VekSession record = vek::VekSession::fromJson(value);
    VEK_FUZZ_CHECK(record == record);
}

void syncResult(const Json &value)
{
    const vek::SyncResult record = vek::SyncResult::fromJson(value);
    VEK_FUZZ_CHECK(record == record);
}

constexpr void (*readers[])(const Json &) = {contract,   contractExample, syncTarget,
                                             vekProject, vekSession,      syncResult};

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
    try {
        reader(value);
    } catch (const vek::Failure &failure) {
        VEK_FUZZ_CHECK(!failure.text().isEmpty());
    }
    return 0;
}
