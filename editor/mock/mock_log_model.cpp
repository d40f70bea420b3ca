/*
 * Keeps a bounded list of log rows, newest first, and gives a view its texts. Batches and single
 * notes both go in at the front, after dropOldestFor has cut from the back whatever would exceed
 * the capacity. Rows hold raw entries; data turns them into text only when a role is asked for,
 * through the static text functions. Changes to the rows sit between the model's matching begin
 * and end calls, and countChanged follows once the rows are settled.
 */
#include "editor/mock/mock_log_model.h"

#include "core/shown_text.h"

#include <QLocale>

#include <algorithm>

namespace vek {

MockLogModel::MockLogModel(int capacity, QObject *parent) : QAbstractListModel(parent), m_capacity(capacity)
{}

int MockLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QString MockLogModel::timeText(const mock::MockLogEntry &entry)
{
    return entry.time.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

QString MockLogModel::choiceText(const mock::MockLogEntry &entry)
{
    if (entry.contractName.isEmpty())
        return QStringLiteral("—");
    if (entry.exampleName.isEmpty())
        return shownLine(entry.contractName);
    return shownLine(entry.contractName + QStringLiteral(" · ") + entry.exampleName);
}

QString MockLogModel::durationText(qint64 microseconds)
{
    // Tenths below a millisecond, where most answers are; whole milliseconds above.
    const int decimals = microseconds < 1000 ? 1 : 0;
    // The locale is fixed, so the decimal mark is a comma whatever the system uses: 400
    // microseconds give "0,4 ms" and 12000 give "12 ms".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(double(microseconds) / 1000.0, 'f', decimals) +
           QStringLiteral(" ms");
}

QString MockLogModel::summaryText(const mock::MockLogEntry &entry)
{
    return QStringLiteral("%1 %2 %3 → %4 (%5, %6)")
        .arg(timeText(entry), entry.method, shownLine(entry.path))
        .arg(entry.status)
        .arg(choiceText(entry), durationText(entry.microseconds));
}

QVariant MockLogModel::data(const QModelIndex &index, int role) const
{
    // Turns away rows outside the list and children of a row, so at() below gets a row that
    // exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_entries.at(size_t(index.row()));
    const mock::MockLogEntry &entry = row.entry;
    // Non-empty text is what marks a row as a note. The request roles still answer with their
    // usual type, 0 or a string, so a view's bindings need no case for undefined.
    if (!row.note.isEmpty()) {
        switch (role) {
        case NoteRole:
        case SummaryRole:
        case Qt::DisplayRole:
            return row.note;
        case TimeRole:
            return timeText(entry);
        case StatusRole:
            return 0;
        case MethodRole:
        case PathRole:
        case ChoiceRole:
        case DurationRole:
            return QString();
        default:
            return {};
        }
    }
    switch (role) {
    case NoteRole:
        return QString();
    case TimeRole:
        return timeText(entry);
    case MethodRole:
        return entry.method;
    case PathRole:
        return shownLine(entry.path);
    case ChoiceRole:
        return choiceText(entry);
    case StatusRole:
        return entry.status;
    case DurationRole:
        return durationText(entry.microseconds);
    case SummaryRole:
    case Qt::DisplayRole:
        return summaryText(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> MockLogModel::roleNames() const
{
    return {{TimeRole, "time"},         {MethodRole, "method"},     {PathRole, "path"},
            {ChoiceRole, "choice"},     {StatusRole, "status"},     {DurationRole, "duration"},
            {SummaryRole, "summary"},   {NoteRole, "note"}};
}

void MockLogModel::append(const QList<mock::MockLogEntry> &entries)
{
    if (entries.isEmpty() || m_capacity <= 0)
        return;
    // Only the newest of a batch larger than the log can be shown.
    const qsizetype taken = std::min<qsizetype>(entries.size(), m_capacity);
    // Removal is finished before the insertion begins: the two notifications must not nest, and
    // the list stays within its capacity throughout.
    dropOldestFor(int(taken));
    beginInsertRows({}, 0, int(taken) - 1);
    // The batch is oldest first, so pushing to the front leaves the newest at row 0. With 5
    // entries and a capacity of 3, i runs from 2 to 4 and entry 4 ends on top.
    for (qsizetype i = entries.size() - taken; i < entries.size(); ++i)
        m_entries.push_front(Row{entries.at(i), QString()});
    endInsertRows();
    emit countChanged();
}

void MockLogModel::appendNote(const QString &text)
{
    if (m_capacity <= 0)
        return;
    dropOldestFor(1);
    Row row;
    row.entry.time = QDateTime::currentDateTimeUtc();
    row.note = text;
    beginInsertRows({}, 0, 0);
    m_entries.push_front(std::move(row));
    endInsertRows();
    emit countChanged();
}

void MockLogModel::dropOldestFor(int incoming)
{
    // With a capacity of 3, 2 rows held and 2 incoming, overflow is 1 and row 1, the last, goes.
    // incoming must not exceed the capacity, or first would be negative; both callers see to that.
    const int overflow = int(m_entries.size()) + incoming - m_capacity;
    if (overflow <= 0)
        return;
    const int first = int(m_entries.size()) - overflow;
    beginRemoveRows({}, first, int(m_entries.size()) - 1);
    m_entries.erase(m_entries.end() - overflow, m_entries.end());
    endRemoveRows();
}

void MockLogModel::clear()
{
    if (m_entries.empty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    emit countChanged();
}

} // namespace vek
