#include "openapi/import_plan.h"

#include "core/counted_text.h"
#include "core/shown_text.h"
#include "openapi/openapi_exporter.h"

#include <QHash>
#include <QSet>

namespace vek::openapi {

namespace {

// A name or path in a line of differences: short, since a line shows two of them.
QString shown(const std::optional<QString> &text)
{
    return text ? quotedText(*text, 60) : QStringLiteral("(vazio)");
}

QString statusText(const std::optional<qint64> &status)
{
    return status ? QString::number(*status) : QStringLiteral("(sem status)");
}

void compare(QStringList &lines, const QString &label, const std::optional<QString> &before,
             const std::optional<QString> &after)
{
    if (before != after)
        lines << QStringLiteral("%1: %2 → %3").arg(label, shown(before), shown(after));
}

// What differs from contract a to contract b, a line each; empty when they are alike.
QStringList contractDifferences(const Contract &a, const Contract &b)
{
    QStringList lines;
    compare(lines, QStringLiteral("nome"), a.name, b.name);
    if (a.kind != b.kind)
        lines << QStringLiteral("tipo: %1 → %2").arg(contractKindToWire(a.kind), contractKindToWire(b.kind));
    compare(lines, QStringLiteral("caminho ou operação"), a.pathOrOperation, b.pathOrOperation);
    compare(lines, QStringLiteral("formato da requisição"), a.requestShape, b.requestShape);
    compare(lines, QStringLiteral("formato da resposta"), a.responseShape, b.responseShape);
    compare(lines, QStringLiteral("repositório"), a.repositoryId, b.repositoryId);
    if (a.active != b.active)
        lines << (b.active ? QStringLiteral("passa a ativo") : QStringLiteral("passa a inativo"));
    return lines;
}

} // namespace

ImportPlan ImportPlan::make(const ParsedDocument &document, const ScopeContracts &scope)
{
    ImportPlan plan;
    plan.projectId = scope.projectId;
    plan.skipped = document.skipped;

    // What else makes two contracts the same one: their kind and their method and path, or
    // GraphQL operation, exactly as written; a contract without either, its kind and name.
    // Without these, a document imported twice into a scope its ids do not come from would make
    // every GraphQL contract twice.
    const auto routeKey = [](const Contract &c) -> std::optional<QString> {
        if (!c.pathOrOperation || c.pathOrOperation->isEmpty())
            return contractKindToWire(c.kind) + QStringLiteral(" name ") + c.name;
        return contractKindToWire(c.kind) + u' ' + *c.pathOrOperation;
    };
    QHash<QString, qsizetype> byId;
    QHash<QString, QList<qsizetype>> byRoute;
    for (qsizetype i = 0; i < scope.contracts.size(); ++i) {
        const Contract &c = scope.contracts[i].contract;
        byId.insert(c.id, i);
        if (const std::optional<QString> key = routeKey(c))
            byRoute[*key].append(i);
    }
    QSet<qsizetype> claimed;
    const auto match = [&](const ImportedContract &item) -> std::optional<qsizetype> {
        if (item.vekId) {
            if (const auto it = byId.constFind(*item.vekId); it != byId.cend() && !claimed.contains(*it))
                return *it;
        }
        if (const std::optional<QString> key = routeKey(item.contract)) {
            // Of several contracts on one route, the one alike first: the backend lists them in
            // the order they were created, which an import sending four at a time does not fix.
            // Only so many are compared, so that a document of thousands on one route stays linear.
            constexpr int compared = 64;
            std::optional<qsizetype> first;
            int looked = 0;
            for (qsizetype i : byRoute.value(*key)) {
                if (claimed.contains(i))
                    continue;
                if (!first)
                    first = i;
                if (++looked > compared)
                    break;
                if (contractDifferences(scope.contracts[i].contract, item.contract).isEmpty())
                    return i;
            }
            return first;
        }
        return std::nullopt;
    };

    for (ImportedContract item : document.contracts) {
        item.contract.projectId = scope.projectId;
        const std::optional<qsizetype> found = match(item);
        if (!found) {
            plan.creations.append(item);
            continue;
        }
        claimed.insert(*found);
        const ContractWithExamples &existing = scope.contracts[*found];
        Update update{item, existing.contract, false, {}, contractDifferences(existing.contract, item.contract)};
        update.contractChanged = !update.differences.isEmpty();

        QSet<qsizetype> examplesClaimed;
        for (const ContractExample &wanted : item.examples) {
            std::optional<qsizetype> same;
            for (qsizetype i = 0; i < existing.examples.size(); ++i) {
                if (existing.examples[i].name == wanted.name && !examplesClaimed.contains(i)) {
                    same = i;
                    break;
                }
            }
            if (!same) {
                update.examples.append(ExampleChange{std::nullopt, wanted});
                update.differences << QStringLiteral("exemplo %1: novo").arg(shown(wanted.name));
                continue;
            }
            examplesClaimed.insert(*same);
            const ContractExample &had = existing.examples[*same];
            QStringList changes;
            if (had.statusCode != wanted.statusCode)
                changes << QStringLiteral("status %1 → %2")
                               .arg(statusText(had.statusCode), statusText(wanted.statusCode));
            compare(changes, QStringLiteral("requisição"), had.requestExample, wanted.requestExample);
            compare(changes, QStringLiteral("resposta"), had.responseExample, wanted.responseExample);
            if (!changes.isEmpty()) {
                update.examples.append(ExampleChange{had.id, wanted});
                update.differences << QStringLiteral("exemplo %1: %2")
                                          .arg(shown(wanted.name), changes.join(QStringLiteral("; ")));
            }
        }
        if (update.differences.isEmpty())
            ++plan.unchanged;
        else
            plan.updates.append(update);
    }
    return plan;
}

QStringList ImportPlan::previewLines() const
{
    QStringList lines;
    lines << QStringLiteral("%1, %2 a atualizar, %3 sem alterações, %4.")
                 .arg(countedText(creations.size(), u"contrato a criar", u"contratos a criar"))
                 .arg(updates.size())
                 .arg(unchanged)
                 .arg(countedText(skipped.size(), u"item ignorado", u"itens ignorados"));
    for (const ImportedContract &item : creations)
        lines << QStringLiteral("Criar %1 (%2), %3")
                     .arg(shown(item.contract.name), shown(item.contract.pathOrOperation),
                          countedText(item.examples.size(), u"exemplo", u"exemplos"));
    for (const Update &update : updates) {
        lines << QStringLiteral("Atualizar %1 (%2):")
                     .arg(shown(update.existing.name), shown(update.existing.pathOrOperation));
        for (const QString &difference : update.differences)
            lines << QStringLiteral("  %1").arg(difference);
    }
    for (const QString &line : skipped)
        lines << QStringLiteral("Ignorado: %1").arg(line);
    return lines;
}

} // namespace vek::openapi
