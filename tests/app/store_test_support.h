#pragma once

// Helpers shared by the workspace store's tests: directory providers on a temporary directory,
// file bytes, workspaces in one line. Coroutines are run to their end with vektest::await
// (tests only; the store itself never nests loops).

#include "app/storage/workspace.h"
#include "common/await.h"

#include <QByteArray>
#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

namespace vek::test {

inline QCoro::Task<QString> directoryNow(QString directory)
{
    co_return directory;
}

// Yields the directory only after a pause on the event loop, so that operations started together
// really overlap at this wait.
inline QCoro::Task<QString> directoryLater(QString directory)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return directory;
}

inline std::function<QCoro::Task<QString>()> providerFor(const QString &directory, bool slow = false)
{
    return [directory, slow] { return slow ? directoryLater(directory) : directoryNow(directory); };
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

inline app::Workspace manual(const QString &id, const QString &name = QStringLiteral("W"),
                             const QString &baseUrl = QStringLiteral("https://vek.example.com"))
{
    return app::Workspace{id, name, baseUrl, app::WorkspaceSource::Manual, std::nullopt, std::nullopt};
}

// A workspace in one line, for comparisons: id|name|base_url|source|project id|project name, with
// ∅ for none.
inline QString describe(const app::Workspace &w)
{
    const auto opt = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("∅"); };
    return QStringList{w.id,
                       w.name,
                       w.baseUrl,
                       app::workspaceSourceToString(w.source),
                       opt(w.halvoProjectId),
                       opt(w.halvoProjectName)}
        .join(QLatin1Char('|'));
}

inline QStringList describe(const QList<app::Workspace> &workspaces)
{
    QStringList lines;
    for (const auto &w : workspaces)
        lines << describe(w);
    return lines;
}

} // namespace vek::test
