#include "editor/widgets/sync_target_section.h"

#include "editor/client/failure.h"

#include <QPointer>

#include <exception>

namespace vek {

namespace {

// The failure text a screen shows. The client throws only Failure; anything else that escapes a
// call still ends as a readable text rather than as an operation that never finishes.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Failure &f) {
        return f.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

} // namespace

QString syncRunSummary(const QString &name, const SyncResult &result)
{
    if (result.isSuccess()) {
        return QStringLiteral("%1: %2 criados, %3 atualizados, %4 desativados.")
            .arg(name)
            .arg(result.created)
            .arg(result.updated)
            .arg(result.deactivated);
    }
    return name + QStringLiteral(": falhou — ") + result.error.value_or(QStringLiteral("erro desconhecido"));
}

SyncTargetSectionState::SyncTargetSectionState(QObject *parent) : QObject(parent)
{}

void SyncTargetSectionState::setClient(const VekClient &client)
{
    m_client = client;
    emit clientChanged();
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
    QPointer<SyncTargetSectionState> self(this);
    const QString projectId = m_projectId;
    const VekClient client = m_client;
    std::exception_ptr failure;
    try {
        QList<SyncTarget> answer = co_await client.getSyncTargets(projectId);
        // An answer for a project that is no longer the section's would show another project's
        // targets under this one (and run them from here): it is dropped.
        if (!self || self->m_projectId != projectId)
            co_return;
        m_targets.setTargets(std::move(answer));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_projectId != projectId)
        co_return;
    setError(failureText(failure));
}

QCoro::Task<> SyncTargetSectionState::createTask(SyncTargetDraft draft)
{
    QPointer<SyncTargetSectionState> self(this);
    const VekClient client = m_client;
    const std::optional<QString> projectId = draft.target.projectId;
    std::exception_ptr failure;
    try {
        // Moved into the call: once the request is built and sent, the header value is gone
        // from this frame as well.
        SyncTarget created = co_await client.createSyncTarget(
            std::move(draft.target), std::move(draft.authHeaderName), std::move(draft.authHeaderValue));
        if (!self)
            co_return;
        // A target made for a project that is no longer on show belongs to that project's list.
        if (projectId == m_projectId)
            m_targets.append(created);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setError(failureText(failure));
}

QCoro::Task<> SyncTargetSectionState::deleteTask(QString id)
{
    QPointer<SyncTargetSectionState> self(this);
    const VekClient client = m_client;
    std::exception_ptr failure;
    try {
        co_await client.deleteSyncTarget(id);
        if (!self)
            co_return;
        m_targets.removeId(id);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setError(failureText(failure));
}

QCoro::Task<> SyncTargetSectionState::syncTask(SyncTarget target)
{
    QPointer<SyncTargetSectionState> self(this);
    const VekClient client = m_client;
    // The summary names the target as it was when the run started, whatever the reload brings.
    const QString id = target.id;
    const QString name = target.name;
    setRunning(id, true);

    std::optional<SyncResult> result;
    std::exception_ptr failure;
    try {
        result = co_await client.runSync(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setError(failureText(failure));
        setRunning(id, false);
        co_return;
    }

    // The summary waits for the reload, so that the row already shows the run's status when the
    // message appears. A failing reload reports itself and the run goes on.
    co_await loadTask();
    if (!self)
        co_return;

    emit runReported(syncRunSummary(name, *result));
    if (result->isSuccess()) {
        // The page reloads its contracts on this, which may take the section away at once.
        emit synced();
        if (!self)
            co_return;
    }
    setRunning(id, false);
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
