#include "editor/widgets/contract_search_text.h"

#include "editor/widgets/contract_list_view.h"

namespace vek {

QString foldForSearch(const QString &text)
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
