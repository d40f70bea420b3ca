// One answer of varnholt_bff as the client handles it: status, Content-Type and body through
// vek::graphql::readResponse, then the data read as every list and object the client reads.
// Expected: data, or a vek::Failure. Anything else (a crash, any other exception, a sanitizer
// report) is a finding.
//
// Input layout: byte 0 picks the status, byte 1 the Content-Type (from a table, or, past its end,
// the next bytes up to a newline as the header's value), and the rest is the body.

#include "backend/client/graphql_response.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "backend/records/sync_result.h"
#include "backend/records/sync_target.h"
#include "backend/records/vek_project.h"
#include "backend/records/vek_session.h"
#include "fuzz_support.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

constexpr int statuses[] = {0, -1, 100, 201, 204, 301, 400, 401, 403, 404, 500, 502, 503, 999, 65536};

constexpr const char *contentTypes[] = {
    "",
    "application/json",
    "application/json; charset=utf-8",
    "application/json;charset=\"UTF-8\"",
    "application/json; charset=ISO-8859-1",
    "application/json; charset=latin1",
    "application/json; charset=utf-16",
    "application/json; charset=UTF-16LE",
    "application/json; charset=utf-16be",
    "application/json; charset=utf-32",
    "application/json; charset=\"\"",
    "application/json; charset=\"",
    "application/json; charset=x-unknown",
    "text/html; boundary=x; charset = windows-1252",
    ";;;=;charset",
};

int statusOf(std::uint8_t byte)
{
    // Most answers are 200, so that the body's handling gets most of the time.
    if (byte < 160)
        return 200;
    const std::size_t index = byte - 160;
    return index < std::size(statuses) ? statuses[index] : int(byte) * 3;
}

template <typename Record> void readBoth(const vek::graphql::Json &data, const char *name)
{
    try {
        const QList<Record> records = vek::graphql::readList<Record>(data, name);
        for (const Record &record : records)
            VEK_FUZZ_CHECK(record == record);
    } catch (const vek::Failure &failure) {
        VEK_FUZZ_CHECK(!failure.text().isEmpty());
    }
    try {
        const Record record = vek::graphql::readObject<Record>(data, name);
        VEK_FUZZ_CHECK(record == record);
    } catch (const vek::Failure &failure) {
        VEK_FUZZ_CHECK(!failure.text().isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int status = statusOf(data[0]);
    const std::uint8_t typeByte = data[1];
    data += 2;
    size -= 2;

    QByteArray contentType;
    if (typeByte < std::size(contentTypes)) {
        contentType = contentTypes[typeByte];
    } else {
        std::size_t length = 0;
        while (length < size && data[length] != '\n')
            ++length;
        contentType = QByteArray(reinterpret_cast<const char *>(data), qsizetype(length));
        const std::size_t used = length < size ? length + 1 : length;
        data += used;
        size -= used;
    }
    // Owned bytes, as QNetworkReply::readAll gives them.
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));

    vek::graphql::Json answer;
    try {
        answer = vek::graphql::readResponse(status, contentType, body);
    } catch (const vek::Failure &failure) {
        VEK_FUZZ_CHECK(!failure.text().isEmpty());
        return 0;
    }
    VEK_FUZZ_CHECK(status == 200 && answer.is_object());

    // Every member the client reads, with the record it reads there.
    readBoth<vek::VekSession>(answer, "login");
    readBoth<vek::VekProject>(answer, "projects");
    readBoth<vek::Contract>(answer, "contracts");
    readBoth<vek::Contract>(answer, "createContract");
    readBoth<vek::Contract>(answer, "updateContract");
    readBoth<vek::ContractExample>(answer, "contractExamples");
    readBoth<vek::ContractExample>(answer, "createContractExample");
    readBoth<vek::ContractExample>(answer, "updateContractExample");
    readBoth<vek::SyncTarget>(answer, "syncTargets");
    readBoth<vek::SyncTarget>(answer, "createSyncTarget");
    readBoth<vek::SyncResult>(answer, "runSync");
    return 0;
}
