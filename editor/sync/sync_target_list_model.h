#pragma once

#include "backend/records/sync_target.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The line under a target's name: its last failure, or when it last ran, or that it never did.
// Only "FAILED" counts as a failure; any other status falls through to the time stamp, which is
// shown exactly as the backend wrote it.
QString syncStatusLabel(const SyncTarget &target);

// The synchronisation targets of one project, in the order they are shown. Owned by the section
// that loads them; the panel draws it.
class SyncTargetListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by SyncTargetSectionState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        TargetRole = Qt::UserRole + 1,
        TargetIdRole,
        NameRole,
        StatusLabelRole,
        StatusFailedRole,
    };

    explicit SyncTargetListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_targets.size()); }
    const QList<SyncTarget> &targets() const { return m_targets; }

    void setTargets(QList<SyncTarget> targets);
    void append(const SyncTarget &target);
    // Every row with this id goes, should the backend ever have listed one twice.
    void removeId(const QString &id);

signals:
    void countChanged();

private:
    QList<SyncTarget> m_targets;
};

} // namespace vek
