/*
 * Reads a JSON list of contracts into ImportedContract records, entry by entry. read() moves the
 * location to each item and readEntry takes the entry's origin and its skipped lines from that
 * location. Texts are copied through tables that pair a JSON key with a record field, so a new
 * text field needs only a row there.
 */
#include "openapi/listed_contract_reader.h"

#include "openapi/document_location.h"
#include "openapi/document_members.h"
#include "openapi/document_terms.h"
#include "openapi/openapi_document_reader.h"

#include <utility>

namespace vek::openapi {

using Json = nlohmann::ordered_json;

namespace {

// The members of an entry and of its examples that are texts of the record as they are.
const std::pair<const char *, std::optional<QString> Contract::*> contractTexts[] = {
    {"pathOrOperation", &Contract::pathOrOperation},
    {"requestShape", &Contract::requestShape},
    {"responseShape", &Contract::responseShape},
    {"repositoryId", &Contract::repositoryId},
};
// The name and statusCode are read apart from this table: the first is required, the second is an
// integer.
const std::pair<const char *, std::optional<QString> ContractExample::*> exampleTexts[] = {
    {"requestExample", &ContractExample::requestExample},
    {"responseExample", &ContractExample::responseExample},
};

void readEntry(const Json &value, DocumentLocation &at, QList<ImportedContract> &out)
{
    // Without a name the whole entry is dropped, whereas a bad example further down drops only
    // itself.
    if (!value.is_object() || !textMember(value, "name")) {
        at.skip(QStringLiteral("sem nome; ignorado"));
        return;
    }
    ImportedContract item;
    item.origin = at.text();
    item.vekId = textMember(value, vekId);
    Contract &c = item.contract;
    c.name = *textMember(value, "name");
    if (!acceptableName(c.name, at.text(), at))
        return;
    c.kind = contractKindFromString(textMember(value, "kind"));
    for (const auto &[name, field] : contractTexts)
        c.*field = textMember(value, name);
    // A missing or non-boolean value leaves the record's default in place.
    if (const Json *active = member(value, "active"); active && active->is_boolean())
        c.active = active->get<bool>();
    if (const Json *examples = member(value, "examples"); examples && examples->is_array()) {
        for (const Json &e : *examples) {
            const std::optional<QString> name = textMember(e, "name");
            if (!name || name->size() > OpenapiDocumentReader::maxNameChars) {
                at.skip(QStringLiteral("exemplo sem nome ou com nome longo demais; ignorado"));
                continue;
            }
            ContractExample example;
            example.name = *name;
            for (const auto &[key, field] : exampleTexts)
                example.*field = textMember(e, key);
            if (const Json *status = member(e, "statusCode"); status && status->is_number_integer())
                example.statusCode = status->get<qint64>();
            item.examples.append(example);
        }
    }
    out.append(item);
}

} // namespace

void ListedContractReader::read(const Json &listed, DocumentLocation &at, QList<ImportedContract> &out)
{
    for (size_t i = 0; i < listed.size(); ++i) {
        // Named so that it lives until readEntry has returned, since readEntry asks the location
        // where it is.
        const DocumentLocation::Entered entry = at.enterItem(i);
        readEntry(listed[i], at, out);
    }
}

} // namespace vek::openapi
