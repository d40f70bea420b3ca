#include "editor/widgets/contract_search_text.h"

#include "editor/widgets/contract_list_view.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

QString foldedByNormalising(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        default:
            kept.append(c);
        }
    }
    return kept.toCaseFolded();
}

// Latin-1 holds no combining marks, so a Latin-1 text decomposes, loses its marks and folds its
// case one character at a time: each character's fold, worked out once, is all it takes. Most
// names and paths are Latin-1, and normalising costs far more than a table.
const std::array<QString, 256> &latin1Folds()
{
    static const std::array<QString, 256> folds = [] {
        std::array<QString, 256> table;
        for (char16_t c = 0; c < 256; ++c)
            table[c] = foldedByNormalising(QString(QChar(c)));
        return table;
    }();
    return folds;
}

} // namespace

QString foldForSearch(const QString &text)
{
    const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 256; });
    if (!latin1)
        return foldedByNormalising(text);
    const std::array<QString, 256> &folds = latin1Folds();
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text)
        folded.append(folds[c.unicode()]);
    return folded;
}

QStringList foldedSearchTerms(const QString &query)
{
    // simplified() turns every run of blanks (tabs and line breaks too) into one space.
    return foldForSearch(query).simplified().split(QChar(u' '), Qt::SkipEmptyParts);
}

ContractSearchText ContractSearchText::of(const Contract &contract)
{
    const QString name = foldForSearch(contract.name);
    const QString path = foldForSearch(contract.pathOrOperation.value_or(QString()));
    const QString kind = contract.kind == ContractKind::Graphql ? QStringLiteral("graphql") : QStringLiteral("rest");
    ContractSearchText text;
    text.haystack = name + u'\n' + path + u'\n' + kind + u'\n' +
                    foldForSearch(ContractListModel::sourceBadge(contract.source));
    // The concatenation reserves room to grow; a row kept for the list's lifetime needs none.
    text.haystack.squeeze();
    text.nameLength = name.size();
    text.pathLength = path.size();
    return text;
}

bool ContractSearchText::containsAll(const QStringList &terms) const
{
    for (const QString &term : terms) {
        if (!haystack.contains(term))
            return false;
    }
    return true;
}

} // namespace vek
