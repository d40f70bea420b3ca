// One answer of varnholt_bff read twice: as the client reads it (vek::graphql::readAnswer, simdjson,
// then every list and object the client reads, through the records' fromAnswer), and by the
// reference reading all through nlohmann (the same steps over nlohmann's parse, through fromJson).
// Expected: both give the same records, or fail alike (same kind, same text), member by member.
// Anything else (a difference, a crash, any other exception, a sanitizer report) is a finding.
//
// Input layout: byte 0 picks the status, byte 1 the Content-Type (from a table, or, past its end,
// the next bytes up to a newline as the header's value), and the rest is the body.

#include "backend/client/graphql_response.h"
#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "backend/records/json_read.h"
#include "backend/records/sync_result.h"
#include "backend/records/sync_target.h"
#include "backend/records/vek_project.h"
#include "backend/records/vek_session.h"
#include "differential.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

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

// The answer's "data" as the client read it before simdjson, all through nlohmann: the same
// failures, for the same reasons, in the same order.
vek::graphql::Json referenceData(int status, const QByteArray &contentType, const QByteArray &body)
{
    using vek::graphql::Json;
    if (status != 200) {
        throw vek::VekException(QStringLiteral("varnholt_bff error (") + QString::number(status) +
                                QStringLiteral("): ") + vek::graphql::decodeBody(contentType, body));
    }
    const QByteArray utf8 = vek::graphql::nonUtf8Encoding(contentType)
                                ? vek::graphql::decodeBody(contentType, body).toUtf8()
                                : body;
    if (!vek::graphql::nestingWithinLimit(utf8)) {
        throw vek::JsonFailure(
            QStringLiteral("arrays and objects nested deeper than %1 levels").arg(vek::graphql::maxNesting));
    }
    Json document;
    try {
        document = Json::parse(utf8.cbegin(), utf8.cend());
    } catch (const Json::exception &e) {
        throw vek::JsonFailure(QString::fromUtf8(e.what()));
    }
    if (!document.is_object())
        throw vek::TypeFailure(QStringLiteral("Expected the response body to be a JSON object"));
    if (const Json *errors = vek::json::member(document, "errors")) {
        std::optional<QString> message;
        if (errors->is_array() && !errors->empty() && errors->front().is_object())
            message = vek::json::optionalText(errors->front(), "message");
        throw vek::VekException(std::move(message));
    }
    const Json *data = vek::json::member(document, "data");
    if (!data)
        throw vek::VekException(QStringLiteral("Invalid response from varnholt_bff"));
    if (!data->is_object())
        throw vek::TypeFailure::forField(QStringLiteral("data"), QStringLiteral("an object"));
    return *data;
}

template <typename Record>
void readBoth(const vek::graphql::Json &reference, const vek::graphql::Answer &answer, const char *name)
{
    vekfuzz::checkSame(vekfuzz::outcomeOf([&] { return vek::graphql::readList<Record>(reference, name); }),
                       vekfuzz::outcomeOf([&] { return vek::graphql::readList<Record>(answer, name); }),
                       name);
    vekfuzz::checkSame(vekfuzz::outcomeOf([&] { return vek::graphql::readObject<Record>(reference, name); }),
                       vekfuzz::outcomeOf([&] { return vek::graphql::readObject<Record>(answer, name); }),
                       name);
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

    const auto reference = vekfuzz::outcomeOf([&] { return referenceData(status, contentType, body); });
    std::optional<vek::graphql::Answer> answer;
    const auto product = vekfuzz::outcomeOf([&] {
        answer.emplace(vek::graphql::readAnswer(status, contentType, body));
        return true;
    });
    // The answer as a whole: the same failure, or data on both sides (compared below record by
    // record, which is what the client makes of it).
    const vekfuzz::Outcome<bool> referenceAnswer{reference.value ? std::optional<bool>(true) : std::nullopt,
                                                 reference.failure};
    vekfuzz::checkSame(referenceAnswer, product, "the answer");
    if (!answer)
        return 0;
    VEK_FUZZ_CHECK(status == 200 && reference.value->is_object());

    // Every member the client reads, with the record it reads there.
    const vek::graphql::Json &fields = *reference.value;
    readBoth<vek::VekSession>(fields, *answer, "login");
    readBoth<vek::VekProject>(fields, *answer, "projects");
    readBoth<vek::Contract>(fields, *answer, "contracts");
    readBoth<vek::Contract>(fields, *answer, "createContract");
    readBoth<vek::Contract>(fields, *answer, "updateContract");
    readBoth<vek::ContractExample>(fields, *answer, "contractExamples");
    readBoth<vek::ContractExample>(fields, *answer, "createContractExample");
    readBoth<vek::ContractExample>(fields, *answer, "updateContractExample");
    readBoth<vek::SyncTarget>(fields, *answer, "syncTargets");
    readBoth<vek::SyncTarget>(fields, *answer, "createSyncTarget");
    readBoth<vek::SyncResult>(fields, *answer, "runSync");
    return 0;
}
