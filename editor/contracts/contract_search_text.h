#pragma once

#include "backend/records/contract.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

namespace vek {

// Text as searches compare it: without accents and case, so "acao" finds "Ação". Marks are
// dropped after canonical decomposition; case is folded after that.
QString foldForSearch(const QString &text);

// The words of what the user typed, folded, in both forms a row's search text may be kept in.
struct SearchTerms
{
    QStringList words;
    // The same words one byte per character; empty when a word holds a character beyond Latin-1,
    // which no text kept in Latin-1 can hold.
    QList<QByteArray> latin1Words;

    // Empty when there is nothing but blanks.
    static SearchTerms of(const QString &query);

    bool isEmpty() const { return words.isEmpty(); }
    // Every word is Latin-1, so latin1Words holds them all.
    bool latin1() const { return latin1Words.size() == words.size(); }
    bool operator==(const SearchTerms &other) const { return words == other.words; }
};

// What searches look at in one contract, folded once when the contract arrives, so that a
// keystroke over a hundred thousand rows only compares strings. One string per row, the name
// and the path at its start; one byte per character when every character is Latin-1, as nearly
// every folded name and path is (folding strips the accents), else UTF-16: a large list holds
// half the bytes it would in UTF-16 alone.
class ContractSearchText
{
public:
    static ContractSearchText of(const Contract &contract);

    // Every word is somewhere in the text.
    bool containsAll(const SearchTerms &terms) const;

    // Calls see(name, path) with the two as QLatin1StringView or QStringView, as they are kept;
    // the path is empty when the contract has none.
    template <typename See> auto withNameAndPath(See see) const
    {
        if (m_wide) {
            const QStringView all = wideText();
            return see(all.first(m_nameLength), all.sliced(m_nameLength + 1, m_pathLength));
        }
        const QLatin1StringView all(m_text);
        return see(all.first(m_nameLength), all.sliced(m_nameLength + 1, m_pathLength));
    }

private:
    // The text as kept when it is UTF-16.
    QStringView wideText() const
    {
        return QStringView(reinterpret_cast<const QChar *>(m_text.constData()), m_text.size() / 2);
    }

    // Name, path, kind ("rest"/"graphql") and source badge, one per line so that a word never
    // runs across two of them.
    QByteArray m_text;
    // In characters. 32 bits keep a row of the list in 40 bytes.
    qint32 m_nameLength = 0;
    qint32 m_pathLength = 0;
    bool m_wide = false;
};

} // namespace vek
