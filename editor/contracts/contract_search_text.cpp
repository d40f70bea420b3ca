#include "editor/contracts/contract_search_text.h"

#include "backend/records/contract.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

bool isLatin1(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 256; });
}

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
    if (!isLatin1(text))
        return foldedByNormalising(text);
    const std::array<QString, 256> &folds = latin1Folds();
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text)
        folded.append(folds[c.unicode()]);
    return folded;
}

SearchTerms SearchTerms::of(const QString &query)
{
    SearchTerms terms;
    // simplified() turns every run of blanks (tabs and line breaks too) into one space.
    terms.words = foldForSearch(query).simplified().split(QChar(u' '), Qt::SkipEmptyParts);
    if (std::all_of(terms.words.cbegin(), terms.words.cend(), isLatin1)) {
        terms.latin1Words.reserve(terms.words.size());
        for (const QString &word : std::as_const(terms.words))
            terms.latin1Words.append(word.toLatin1());
    }
    return terms;
}

ContractSearchText ContractSearchText::of(const Contract &contract)
{
    const QString name = foldForSearch(contract.name);
    const QString path = foldForSearch(contract.pathOrOperation.value_or(QString()));
    const QString kind = contract.kind == ContractKind::Graphql ? QStringLiteral("graphql") : QStringLiteral("rest");
    const QString whole = name + u'\n' + path + u'\n' + kind + u'\n' +
                          foldForSearch(contract.sourceBadge());
    ContractSearchText text;
    text.m_wide = !isLatin1(whole);
    text.m_text = text.m_wide ? QByteArray(reinterpret_cast<const char *>(whole.constData()), whole.size() * 2)
                              : whole.toLatin1();
    text.m_nameLength = qint32(name.size());
    text.m_pathLength = qint32(path.size());
    return text;
}

bool ContractSearchText::containsAll(const SearchTerms &terms) const
{
    if (m_wide) {
        const QStringView all = wideText();
        return std::all_of(terms.words.cbegin(), terms.words.cend(),
                           [&](const QString &word) { return all.contains(word); });
    }
    if (!terms.latin1())
        return false;
    const QByteArrayView all(m_text);
    return std::all_of(terms.latin1Words.cbegin(), terms.latin1Words.cend(),
                       [&](const QByteArray &word) { return all.contains(word); });
}

} // namespace vek
