#include "editor/sync/sync_target_section_state.h"

#include "core/counted_text.h"
#include "core/guarded_call.h"
#include "core/shown_text.h"

#include <QPointer>

namespace vek {

QString syncRunSummary(const QString &name, const SyncResult &result)
{
    if (result.isSuccess()) {
        return QStringLiteral("%1: %2, %3, %4.")
            .arg(name, countedText(result.created, u"criado", u"criados"),
                 countedText(result.updated, u"atualizado", u"atualizados"),
                 countedText(result.deactivated, u"desativado", u"desativados"));
    }
    return shownText(name + QStringLiteral(": falhou — ") +
                     result.error.value_or(QStringLiteral("erro desconhecido")));
}

SyncTargetSectionState::SyncTargetSectionState(QObject *parent) : QObject(parent)
{}

void SyncTargetSectionState::setClient(const VekClient &client)
{
    m_client = client;
    emit clientChanged();
}

void SyncTargetSectionState::setSyncTracker(SyncChangesTracker *tracker)
{
    if (m_syncTracker == tracker)
        return;
    m_syncTracker = tracker;
    emit syncTrackerChanged();
}

void SyncTargetSectionState::setProjectId(const QString &projectId)
{
    if (m_projectId == projectId)
        return;
    m_projectId = projectId;
    emit projectIdChanged();
    if (m_complete)
        load();
}

void SyncTargetSectionState::componentComplete()
{
    m_complete = true;
    load();
}

void SyncTargetSectionState::load()
{
    loadTask();
}

void SyncTargetSectionState::create(const SyncTargetDraft &draft)
{
    createTask(draft);
}

void SyncTargetSectionState::deleteTarget(const SyncTarget &target)
{
    deleteTask(target.id);
}

void SyncTargetSectionState::sync(const SyncTarget &target)
{
    // The panel offers no second start while a run is under way; a second run of the same target
    // would end the first one's busy state early.
    if (m_runningIds.contains(target.id))
        return;
    syncTask(target);
}

QCoro::Task<> SyncTargetSectionState::loadTask()
{
    const QString projectId = m_projectId;
    // An answer for a project that is no longer the section's would show another project's targets
    // under this one (and run them from here): it is dropped, and so is its failure.
    const auto report = [projectId](SyncTargetSectionState &section, const QString &text) {
        if (section.m_projectId == projectId)
            section.setError(text);
    };
    std::optional<QList<SyncTarget>> targets =
        co_await guardedCall(this, m_client.getSyncTargets(projectId), report);
    if (!targets || m_projectId != projectId)
        co_return;
    m_targets.setTargets(std::move(*targets));
}

QCoro::Task<> SyncTargetSectionState::createTask(SyncTargetDraft draft)
{
    const std::optional<QString> projectId = draft.target.projectId;
    // What was typed, for the form to come back with should the backend refuse it. It stays in this
    // frame, in memory only, until the answer.
    SyncTargetDraft typed = draft;
    // Moved into the request in a statement of its own: once the request is built, the draft's copy
    // of the header value is gone from this frame before the wait.
    QCoro::Task<SyncTarget> request = m_client.createSyncTarget(
        std::move(draft.target), std::move(draft.authHeaderName), std::move(draft.authHeaderValue));
    QString failure;
    const std::optional<SyncTarget> created =
        co_await guardedCall(this, std::move(request), [&failure](SyncTargetSectionState &state, const QString &text) {
            failure = text;
            state.setError(text);
        });
    if (!created) {
        // Gone with the section (guardedCall yields nothing then, and failure stays empty): nothing
        // is left to open the form in.
        if (!failure.isEmpty())
            emit formReopenRequested(QVariant::fromValue(std::move(typed)), failure);
        co_return;
    }
    // A target made for a project that is no longer on show belongs to that project's list.
    if (projectId == m_projectId)
        m_targets.append(*created);
}

QCoro::Task<> SyncTargetSectionState::deleteTask(QString id)
{
    const bool deleted =
        co_await guardedCall(this, m_client.deleteSyncTarget(id), &SyncTargetSectionState::setError);
    if (deleted)
        m_targets.removeId(id);
}

QCoro::Task<> SyncTargetSectionState::syncTask(SyncTarget target)
{
    QPointer self(this);
    // The tracker, like the page that owns it, outlives the section: the user may choose another
    // scope and come back before the run answers, and the contracts a successful run made must
    // still reach the page's list.
    const QPointer<SyncChangesTracker> tracker = m_syncTracker;
    // The page compares its list before and after the run only while it shows the scope the run
    // started in.
    const quint64 scopeChoice = tracker ? tracker->scopeChoice() : 0;
    // The summary names the target as it was when the run started, whatever the reload brings.
    const QString id = target.id;
    const QString name = target.name;
    const BusyScope running(this,
                            [id](SyncTargetSectionState &section, bool on) { section.setRunning(id, on); });

    const std::optional<SyncResult> result =
        co_await reportedCall(this, m_client.runSync(id), &SyncTargetSectionState::setError);
    if (!result)
        co_return;
    const QString summary = syncRunSummary(name, *result);
    if (self) {
        // The summary waits for the reload, so that the row already shows the run's status when the
        // message appears. A failing reload reports itself and the run goes on.
        co_await loadTask();
        if (self)
            emit runReported(summary);
    }
    if (!result->isSuccess())
        co_return;
    if (self)
        emit synced();
    // Last: the page's reload takes the section away.
    if (tracker)
        tracker->reloadAfterSync(scopeChoice, summary);
}

void SyncTargetSectionState::setError(const QString &text)
{
    m_error = text;
    emit errorChanged();
}

void SyncTargetSectionState::setRunning(const QString &id, bool running)
{
    if (running == m_runningIds.contains(id))
        return;
    if (running)
        m_runningIds.append(id);
    else
        m_runningIds.removeAll(id);
    emit runningIdsChanged();
}

} // namespace vek
