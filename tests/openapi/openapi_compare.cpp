/*
 * Turns contracts into text that can be compared and printed when a test fails. A stored contract
 * and an imported one go through the same function, so both sides of a round trip are written
 * alike and differ just where their content does. Exported documents are handled as raw text
 * instead, with patterns that rely on how the document is indented.
 */
#include "openapi_compare.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace vek;

QString contentOf(const Contract &c, const QList<ContractExample> &examples)
{
    using Json = nlohmann::ordered_json;
    // An absent text becomes null and an empty one "", so losing that difference shows up as a
    // mismatch.
    const auto text = [](const std::optional<QString> &t) {
        return t ? Json(t->toStdString()) : Json(nullptr);
    };
    Json e = Json::array();
    // Examples keep their order, unlike the contracts in contentsOf, so the same examples in
    // another order make a different text.
    for (const ContractExample &x : examples)
        e.push_back(Json{{"name", x.name.toStdString()},
                         {"requestExample", text(x.requestExample)},
                         {"responseExample", text(x.responseExample)},
                         {"statusCode", x.statusCode ? Json(*x.statusCode) : Json(nullptr)}});
    const Json content = {{"name", c.name.toStdString()},
                          {"kind", c.kind == ContractKind::Graphql ? "GRAPHQL" : "REST"},
                          {"pathOrOperation", text(c.pathOrOperation)},
                          {"requestShape", text(c.requestShape)},
                          {"responseShape", text(c.responseShape)},
                          {"repositoryId", text(c.repositoryId)},
                          {"active", c.active},
                          {"examples", e}};
    return QString::fromStdString(content.dump());
}

QStringList contentsOf(const QList<ContractWithExamples> &contracts)
{
    QStringList all;
    for (const ContractWithExamples &c : contracts)
        all << contentOf(c.contract, c.examples);
    std::sort(all.begin(), all.end());
    return all;
}

QStringList contentsOf(const QList<openapi::ImportedContract> &contracts)
{
    QStringList all;
    for (const openapi::ImportedContract &c : contracts)
        all << contentOf(c.contract, c.examples);
    std::sort(all.begin(), all.end());
    return all;
}

QByteArray withoutIdsAndInfo(const QByteArray &document)
{
    QString text = QString::fromUtf8(document);
    // MultilineOption lets $ match at each line end, so the value goes and the next line stays.
    static const QRegularExpression yamlId(QStringLiteral("(x-vek-id: ).*$"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression jsonId(QStringLiteral("(\"x-vek-id\": )\"[^\"]*\""));
    // The block runs up to the first line not indented by two spaces, such as `paths:`.
    static const QRegularExpression yamlInfo(QStringLiteral("^info:\\n(  .*\\n)*"),
                                             QRegularExpression::MultilineOption);
    static const QRegularExpression jsonInfo(QStringLiteral("^  \"info\": \\{\\n(    .*\\n)*  \\},\\n"),
                                             QRegularExpression::MultilineOption);
    text.replace(yamlId, QStringLiteral("\\1ID"));
    text.replace(jsonId, QStringLiteral("\\1\"ID\""));
    text.replace(yamlInfo, QStringLiteral("info: INFO\n"));
    // The comma after the block goes with it: the result is for comparing, no longer JSON.
    text.replace(jsonInfo, QStringLiteral("  \"info\": INFO\n"));
    return text.toUtf8();
}
