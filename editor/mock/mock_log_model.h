#pragma once

#include "mock/mock_log_entry.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <deque>

namespace vek {

// The requests the mock server answered, newest first, at most MockServer::logCapacity of them:
// the log list of the "Servir exemplos" panel. Entries arrive in batches; each batch is one insert
// at the top and, past the capacity, one remove at the bottom. A note (another scope served from
// here on) is a row of its own among them, so older requests read as what they were.
class MockLogModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the mock panel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        TimeRole = Qt::UserRole + 1, // "14:03:07", local time
        MethodRole,
        PathRole,
        // "Buscar pedido · Pedido inexistente", or "—" when no contract was chosen
        ChoiceRole,
        StatusRole,
        DurationRole, // "0,4 ms"
        // One line with all of the above, for screen readers and the command line alike; a
        // note's own text
        SummaryRole,
        // A note's text, empty for a request
        NoteRole
    };

    explicit MockLogModel(int capacity, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Oldest first, as the server delivers them.
    void append(const QList<mock::MockLogEntry> &entries);
    // A note at the top, counted against the capacity as a request is.
    void appendNote(const QString &text);
    void clear();

    // The texts of one entry.
    static QString timeText(const mock::MockLogEntry &entry);
    static QString choiceText(const mock::MockLogEntry &entry);
    static QString durationText(qint64 microseconds);
    static QString summaryText(const mock::MockLogEntry &entry);

signals:
    void countChanged();

private:
    struct Row
    {
        mock::MockLogEntry entry;
        QString note; // empty for a request
    };

    // Makes room for this many rows at the top, dropping the oldest past the capacity.
    void dropOldestFor(int incoming);

    int m_capacity;
    std::deque<Row> m_entries; // newest first
};

} // namespace vek
