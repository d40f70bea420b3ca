#pragma once

#include "backend/client/vek_client.h"
#include "backend/records/sync_result.h"
#include "backend/records/sync_target.h"
#include "editor/sync/sync_changes_tracker.h"
#include "editor/sync/sync_target_form_state.h"
#include "editor/sync/sync_target_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The text of the snack bar that reports a finished run of the target called name.
QString syncRunSummary(const QString &name, const SyncResult &result);

// The state of the synchronisation section of one project: its targets, the runs in progress
// and the last failure, and the four operations on them. The view (SyncTargetSection.qml) draws it
// with SyncTargetPanel, opens the new-target form and forwards runReported() to the snack bar.
//
// It starts its first load once QML has given it its client and project. Every operation keeps
// running when the section goes away, but touches nothing of it afterwards: "still shown" is "this
// object still exists". A successful run is still reported to the page's tracker of what runs
// changed (which outlives the section), and the page reloads its contracts.
class SyncTargetSectionState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(vek::VekClient client READ client WRITE setClient NOTIFY clientChanged)
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY projectIdChanged)
    // Where a successful run is reported, so that the page reloads and compares its contracts;
    // none outside the page.
    Q_PROPERTY(
        vek::SyncChangesTracker *syncTracker READ syncTracker WRITE setSyncTracker NOTIFY syncTrackerChanged)
    Q_PROPERTY(vek::SyncTargetListModel *targets READ targets CONSTANT)
    Q_PROPERTY(QStringList runningIds READ runningIds NOTIFY runningIdsChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)

public:
    explicit SyncTargetSectionState(QObject *parent = nullptr);

    VekClient client() const { return m_client; }
    void setClient(const VekClient &client);
    QString projectId() const { return m_projectId; }
    SyncChangesTracker *syncTracker() const { return m_syncTracker; }
    void setSyncTracker(SyncChangesTracker *tracker);
    // A different project is loaded (its list replaces the one on show when it arrives); the
    // same one again loads nothing.
    void setProjectId(const QString &projectId);

    SyncTargetListModel *targets() { return &m_targets; }
    QStringList runningIds() const { return m_runningIds; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }

    void classBegin() override {}
    // The section is shown: its first load starts.
    void componentComplete() override;

    // Fills the list with the backend's targets of the current project.
    Q_INVOKABLE void load();
    // Sends the draft of a submitted form; the backend's answer joins the end of the list. When
    // the backend refuses it, formReopenRequested hands the draft back with the failure, so that
    // the form opens again with what was typed.
    Q_INVOKABLE void create(const vek::SyncTargetDraft &draft);
    // Deletes at once, without a question, and drops the target from the list.
    Q_INVOKABLE void deleteTarget(const vek::SyncTarget &target);
    // Runs a synchronisation of the target, reloads the list and reports the outcome; on success
    // the tracker has the page reload its contracts, also when the section is gone by then, and
    // compares them with the list it showed when it still shows the scope the run started in.
    Q_INVOKABLE void sync(const vek::SyncTarget &target);

signals:
    void clientChanged();
    // A create failed: typed is the syncTargetDraft that was sent (opaque to QML: the header value
    // cannot be read from it), failure the text also shown as the section's error.
    void formReopenRequested(const QVariant &typed, const QString &failure);
    void projectIdChanged();
    void syncTrackerChanged();
    void runningIdsChanged();
    void errorChanged();
    // The summary of a finished run, for the window's snack bar.
    void runReported(const QString &summary);
    // A run succeeded: the project's contracts have changed.
    void synced();

private:
    QCoro::Task<> loadTask();
    QCoro::Task<> createTask(SyncTargetDraft draft);
    QCoro::Task<> deleteTask(QString id);
    QCoro::Task<> syncTask(SyncTarget target);

    // A failure only ever replaces the text shown; nothing clears it while the section lives.
    void setError(const QString &text);
    void setRunning(const QString &id, bool running);

    VekClient m_client;
    QPointer<SyncChangesTracker> m_syncTracker;
    QString m_projectId;
    bool m_complete = false;
    SyncTargetListModel m_targets;
    QStringList m_runningIds;
    std::optional<QString> m_error;
};

} // namespace vek
