/*
 * Reads bytes into one JSON value, accepting exactly one YAML document. The bytes are first
 * checked for unprintable characters, then FyamlEventParser yields events one by one and buildFrom
 * hands them to a YamlValueBuilder. Two kinds of failure are kept apart: bad syntax or a second
 * document ends the loop at once, while a value the builder refuses is reported only after the
 * stream has ended cleanly.
 */
#include "core/yaml/yaml_tree_reader.h"

#include "core/yaml/fyaml_event_parser.h"
#include "core/yaml/yaml_printable.h"
#include "core/yaml/yaml_value_builder.h"

#include <libfyaml.h>

#include <string_view>

namespace vek {

using Json = nlohmann::ordered_json;

namespace {

// The view points at libfyaml's text, not a copy, so use it before the next event is pulled. A
// missing token, such as an absent anchor or tag, gives an empty view.
std::string_view tokenText(fy_token *token)
{
    size_t length = 0;
    const char *text = token ? fy_token_get_text(token, &length) : nullptr;
    return text ? std::string_view(text, length) : std::string_view();
}

// False means the builder refused the event. Events that carry no value, such as the start of the
// stream or document, count as success.
bool buildFrom(YamlValueBuilder &builder, fy_event *event, YamlScalars scalars)
{
    switch (event->type) {
    case FYET_SCALAR: {
        const fy_event_scalar_data &data = event->scalar;
        const std::string_view text = tokenText(data.value);
        const bool plain = fy_token_scalar_style(data.value) == FYSS_PLAIN;
        return builder.scalar(tokenText(data.anchor), text, yamlScalarValue(text, plain, tokenText(data.tag), scalars));
    }
    case FYET_SEQUENCE_START:
        return builder.open(false, tokenText(event->sequence_start.anchor));
    case FYET_MAPPING_START:
        return builder.open(true, tokenText(event->mapping_start.anchor));
    case FYET_SEQUENCE_END:
    case FYET_MAPPING_END:
        return builder.close();
    case FYET_ALIAS:
        return builder.alias(tokenText(event->alias.anchor));
    default:
        return true;
    }
}

// Line and column (from 1) of a byte offset.
std::pair<int, int> placeOfOffset(QByteArrayView bytes, qsizetype offset)
{
    const QByteArrayView before = bytes.first(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return {int(before.count('\n')) + 1, int(offset - lineStart) + 1};
}

} // namespace

std::optional<Json> YamlTreeReader::read(QByteArrayView bytes, YamlFailure *failure, const YamlLimits &limits,
                                         YamlScalars scalars)
{
    const auto failed = [&](const QString &why, std::pair<int, int> place = {}) -> std::optional<Json> {
        if (failure)
            *failure = YamlFailure{why, place.first, place.second};
        return std::nullopt;
    };
    const QString notYaml = QStringLiteral("O arquivo não é YAML nem JSON válido");
    const QString notOne =
        QStringLiteral("O arquivo tem mais de um documento YAML, ou algo ilegível depois do primeiro");

    if (const qsizetype unprintable = firstNonYamlPrintable(bytes); unprintable >= 0)
        return failed(notYaml, placeOfOffset(bytes, unprintable));

    FyamlEventParser parser(bytes);
    if (!parser.isOpen())
        return failed(notYaml);

    // With no text limit set, a 1000-byte input may expand to 5024 bytes of scalar text.
    YamlValueBuilder builder(limits.nodes, limits.textBytes > 0 ? limits.textBytes : 4 * qint64(bytes.size()) + 1024,
                             limits.depth);
    // A failure of the value waits for the end of the stream: the text must read as one YAML
    // document first, and a failure to parse, or a second document, is what is said then.
    bool building = true;
    std::pair<int, int> builderFailedAt;
    int documents = 0;
    bool ended = false; // the first document
    int nesting = 0;    // collections open in the text, aliases not followed
    for (;;) {
        fy_event *event = parser.next();
        // A good stream leaves the loop at its end event below, so null here is a failure; whether
        // the first document had ended picks the message.
        if (!event)
            return failed(ended ? notOne : notYaml, parser.errorPlace());
        if (event->type == FYET_STREAM_END)
            break;
        if (event->type == FYET_DOCUMENT_START && ++documents > 1)
            return failed(notOne, FyamlEventParser::placeOf(event));
        if (event->type == FYET_SEQUENCE_START || event->type == FYET_MAPPING_START) {
            // libfyaml's document loader refuses nesting from its guaranteed limit on: that
            // stays the line between what reads as YAML and what does not.
            if (++nesting >= FYPCF_GUARANTEED_MINIMUM_DEPTH_LIMIT)
                return failed(notYaml, FyamlEventParser::placeOf(event));
        } else if (event->type == FYET_SEQUENCE_END || event->type == FYET_MAPPING_END) {
            --nesting;
        }
        if (event->type == FYET_DOCUMENT_END) {
            if (parser.gotError())
                return failed(notYaml, parser.errorPlace());
            ended = true;
            // Reading goes on after the first document, because only later events can reveal a
            // second one.
            continue;
        }
        // After the first refusal the builder gets no more events, but the loop still checks the
        // syntax of the rest.
        if (building && !buildFrom(builder, event, scalars)) {
            building = false;
            builderFailedAt = FyamlEventParser::placeOf(event);
            builder.drop();
        }
    }
    // A stream without any document, as from an empty text, arrives here with ended false.
    if (!ended || parser.gotError())
        return failed(ended ? notOne : notYaml, parser.errorPlace());
    // The reason is fetched after drop() was called, so drop() must leave failure() intact.
    if (!building)
        return failed(builder.failure(), builderFailedAt);
    return builder.takeRoot();
}

} // namespace vek
