/*
 * Keeps a project's targets as list rows and words the status line of each. The status is worked
 * out on every read and never stored, so it follows the record held. Each change to the list is
 * wrapped in the matching model notification, and countChanged() comes after it, when views and
 * count() already agree.
 */
#include "editor/sync/sync_target_list_model.h"

#include "core/shown_text.h"

namespace vek {

QString syncStatusLabel(const SyncTarget &target)
{
    // Tested before the time stamp: a target that failed but still carries the time of a run shows
    // the failure, not that time.
    if (target.lastSyncStatus == QStringLiteral("FAILED"))
        return shownText(QStringLiteral("Falhou: ") +
                         target.lastSyncError.value_or(QStringLiteral("erro desconhecido")));
    if (!target.lastSyncedAt)
        return QStringLiteral("Nunca sincronizado");
    return QStringLiteral("Sincronizado em ") + *target.lastSyncedAt;
}

SyncTargetListModel::SyncTargetListModel(QObject *parent) : QAbstractListModel(parent)
{}

int SyncTargetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SyncTargetListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SyncTarget &target = m_targets.at(index.row());
    switch (role) {
    case TargetRole:
        return QVariant::fromValue(target);
    case TargetIdRole:
        return target.id;
    case Qt::DisplayRole:
    case NameRole:
        return target.name;
    case StatusLabelRole:
        return syncStatusLabel(target);
    case StatusFailedRole:
        return target.lastSyncFailed();
    default:
        return {};
    }
}

QHash<int, QByteArray> SyncTargetListModel::roleNames() const
{
    return {
        {TargetRole, "target"},           {TargetIdRole, "targetId"},         {NameRole, "name"},
        {StatusLabelRole, "statusLabel"}, {StatusFailedRole, "statusFailed"},
    };
}

void SyncTargetListModel::setTargets(QList<SyncTarget> targets)
{
    const int before = count();
    beginResetModel();
    m_targets = std::move(targets);
    endResetModel();
    // Replacing 3 targets with 3 others resets the rows but leaves the count's bindings alone.
    if (count() != before)
        emit countChanged();
}

void SyncTargetListModel::append(const SyncTarget &target)
{
    // First and last new row are inclusive, and both are the count before the append: with 2
    // targets, row 2.
    beginInsertRows(QModelIndex(), count(), count());
    m_targets.append(target);
    endInsertRows();
    emit countChanged();
}

void SyncTargetListModel::removeId(const QString &id)
{
    bool removed = false;
    // Runs from the end because a removal shifts the rows after it: with ids a, b, b, row 2 goes
    // first and row 1 is still in its place.
    for (int row = count() - 1; row >= 0; --row) {
        if (m_targets.at(row).id != id)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_targets.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    // One signal covers all rows removed; an unknown id gives none.
    if (removed)
        emit countChanged();
}

} // namespace vek
