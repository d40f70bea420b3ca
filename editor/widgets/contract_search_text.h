#pragma once

#include "editor/models/contract.h"

#include <QString>
#include <QStringList>

namespace vek {

// Text as searches compare it: without accents and case, so "acao" finds "Ação". Marks are
// dropped after canonical decomposition; case is folded after that.
QString foldForSearch(const QString &text);

// The words of what the user typed, folded; empty when there is nothing but blanks.
QStringList foldedSearchTerms(const QString &query);

// What searches look at in one contract, folded once when the contract arrives, so that a
// keystroke over a hundred thousand rows only compares strings. One string per row: the name and
// the path are views into it, which keeps a large list half as heavy as three copies would.
struct ContractSearchText
{
    // Name, path, kind ("REST"/"GraphQL") and source badge, one per line so that a word never
    // runs across two of them.
    QString haystack;
    qsizetype nameLength = 0;
    qsizetype pathLength = 0;

    QStringView name() const { return QStringView(haystack).first(nameLength); }
    // Empty when the contract has none.
    QStringView path() const { return QStringView(haystack).sliced(nameLength + 1, pathLength); }

    static ContractSearchText of(const Contract &contract);

    // Every term is somewhere in the haystack.
    bool containsAll(const QStringList &terms) const;
};

} // namespace vek
