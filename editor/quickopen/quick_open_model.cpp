#include "editor/quickopen/quick_open_model.h"

#include "editor/contracts/contract_search_text.h"

#include <algorithm>
#include <vector>

namespace vek {

namespace {

// Any unbroken match ranks above every scattered one (whose score stays under scatteredCap), and
// a name above a path.
constexpr int unbroken = 100000;
constexpr int scatteredCap = 50000;
constexpr int pathBehindName = 10000;

template <typename View> bool startsWord(View text, qsizetype at)
{
    return at == 0 || !QChar(text.at(at - 1)).isLetterOrNumber();
}

template <typename View> int scoreIn(View text, QStringView query)
{
    if (query.isEmpty())
        return 0;
    if (const qsizetype at = text.indexOf(query); at >= 0) {
        // The nearer the start and the shorter the text, the better: "pedido" ranks "Pedido"
        // over "Cancelar pedido" over "Histórico de pedidos antigos".
        const int where = at == 0 ? 3000 : startsWord(text, at) ? 2000 : 0;
        return unbroken + where - int(std::min<qsizetype>(at, 1000)) - int(std::min<qsizetype>(text.size(), 1000));
    }
    // The letters in order, blanks in the query skipped; each one found at the start of a word
    // or right after the previous one counts more.
    int total = 0;
    qsizetype from = 0;
    qsizetype previous = -2;
    for (const QChar c : query) {
        if (c.isSpace())
            continue;
        const qsizetype at = text.indexOf(c, from);
        if (at < 0)
            return -1;
        total += 1 + (at == previous + 1 ? 5 : 0) + (startsWord(text, at) ? 8 : 0);
        previous = at;
        from = at + 1;
    }
    return std::min(total, scatteredCap);
}

} // namespace

QuickOpenModel::QuickOpenModel(QObject *parent) : QAbstractListModel(parent)
{}

int QuickOpenModel::score(QStringView text, QStringView query)
{
    return scoreIn(text, query);
}

int QuickOpenModel::score(QLatin1StringView text, QStringView query)
{
    return scoreIn(text, query);
}

void QuickOpenModel::setContracts(ContractListModel *contracts)
{
    if (contracts == m_contracts)
        return;
    if (m_contracts)
        disconnect(m_contracts, nullptr, this, nullptr);
    m_contracts = contracts;
    if (contracts) {
        // The palette is open for a moment; a change under it ranks again, so no result points
        // at a row that moved.
        connect(contracts, &QAbstractItemModel::modelReset, this, &QuickOpenModel::rank);
        connect(contracts, &QAbstractItemModel::layoutChanged, this, &QuickOpenModel::rank);
        connect(contracts, &QAbstractItemModel::rowsInserted, this, &QuickOpenModel::rank);
        connect(contracts, &QAbstractItemModel::rowsRemoved, this, &QuickOpenModel::rank);
        connect(contracts, &QAbstractItemModel::dataChanged, this, &QuickOpenModel::rank);
    }
    emit contractsChanged();
    rank();
}

void QuickOpenModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rank();
    // After the results, so that whoever hears it finds them in place.
    emit queryChanged();
}

void QuickOpenModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    rank();
    emit activeChanged();
}

void QuickOpenModel::rank()
{
    if (!m_active) {
        if (m_rows.isEmpty() && m_matchCount == 0)
            return;
        beginResetModel();
        m_rows.clear();
        m_matchCount = 0;
        endResetModel();
        emit resultsChanged();
        return;
    }
    const QString folded = foldForSearch(m_query).simplified();
    std::vector<std::pair<int, int>> matches; // (score, row)
    const int rows = m_contracts ? m_contracts->count() : 0;
    for (int row = 0; row < rows; ++row) {
        const int best = m_contracts->searchText(row).withNameAndPath([&](auto name, auto path) {
            int found = score(name, folded);
            if (!path.isEmpty()) {
                const int inPath = score(path, folded);
                if (inPath >= 0)
                    found = std::max(found, inPath > scatteredCap ? inPath - pathBehindName : inPath / 2);
            }
            return found;
        });
        if (best >= 0 || folded.isEmpty())
            matches.emplace_back(best, row);
    }
    // Best first; equal scores in the list's order.
    const auto better = [](const std::pair<int, int> &a, const std::pair<int, int> &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    const size_t shown = std::min<size_t>(matches.size(), limit);
    std::partial_sort(matches.begin(), matches.begin() + qsizetype(shown), matches.end(), better);

    beginResetModel();
    m_rows.clear();
    for (size_t i = 0; i < shown; ++i)
        m_rows.append(matches[i].second);
    m_matchCount = int(matches.size());
    endResetModel();
    emit resultsChanged();
}

QVariant QuickOpenModel::contractAt(int row) const
{
    if (row < 0 || row >= count() || !m_contracts)
        return QVariant();
    return QVariant::fromValue(m_contracts->contracts().at(m_rows.at(row)));
}

int QuickOpenModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant QuickOpenModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_contracts)
        return QVariant();
    return m_contracts->index(m_rows.at(index.row())).data(role);
}

QHash<int, QByteArray> QuickOpenModel::roleNames() const
{
    return ContractListModel::roles();
}

} // namespace vek
