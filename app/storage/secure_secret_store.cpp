#include "app/storage/secure_secret_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace vek::app {

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template <typename JobType> using OwnedJob = std::unique_ptr<JobType, DeleteLater>;

// A job we own (no auto-delete), never allowed to fall back to a plain-text store.
template <typename JobType> OwnedJob<JobType> makeJob(const QString &service, const QString &key)
{
    OwnedJob<JobType> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it on the event loop. The awaitable is made (and so connected to
// finished) before start(), so an answer that comes at once is not missed.
QCoro::Task<> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

StoreFailure failureOf(const QKeychain::Job &job)
{
    // QtKeychain's own words are technical and in English ("Could not connect: ..."): they go
    // after a sentence the user can read.
    const QString text = job.errorString().trimmed();
    if (!text.isEmpty())
        return StoreFailure(QStringLiteral("Falha no cofre de senhas do sistema: ") + text);
    return StoreFailure(
        QStringLiteral("Falha no cofre de senhas do sistema (erro %1)").arg(int(job.error())));
}

} // namespace

SecureSecretStore::SecureSecretStore(QString service) : m_service(std::move(service))
{}

QCoro::Task<std::optional<QString>> SecureSecretStore::read(QString key) const
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw failureOf(*job);
    co_return job->textData();
}

QCoro::Task<> SecureSecretStore::write(QString key, QString value) const
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw failureOf(*job);
}

QCoro::Task<> SecureSecretStore::remove(QString key) const
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failureOf(*job);
}

} // namespace vek::app
