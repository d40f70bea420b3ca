#pragma once

#include "app/storage/secure_secret_store.h"
#include "app/storage/store_failure.h"
#include "app/storage/workspace.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace vek::app {

// The saved workspaces (the file workspaces.yaml) and their two secrets each (the OS keychain
// entries "vek_key_" + id and "vek_token_" + id). Made once by the application and handed to the
// screens; caches nothing: every operation reads or writes the file or the keychain anew.
//
// All operations are coroutines on the UI thread's event loop. loadAll, saveAll, upsert and remove
// pass one after the other, in the order they were called, through a gate inside the store, so
// overlapping calls never lose each other's change. Failures (a directory that cannot be made, a
// file that cannot be written, a keychain that refuses or cannot be reached, a workspace value
// longer than workspace_limits allows, a save whose text would be larger than the reader takes)
// are thrown as StoreFailure; a save that fails so leaves the file as it was. A file that exists
// but cannot be read, or is no regular file (a directory, a FIFO...), loads as empty without being
// opened for long enough to block; the next save first moves it aside, beside it, as
// workspaces.yaml.unreadable-<yyyyMMdd-HHmmss>[-N].
class WorkspaceStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")

public:
    // Yields the directory of the workspaces file. A provider made from a lambda should pass what it
    // needs to a coroutine function by value rather than be a capturing lambda coroutine itself.
    using DirectoryProvider = std::function<QCoro::Task<QString>()>;

    // The platform's per-user application-support directory (QStandardPaths::AppDataLocation).
    static DirectoryProvider defaultDirectoryProvider();
    static QString fileName() { return QStringLiteral("workspaces.yaml"); }
    // What the user is told of a workspace whose key is not in the keychain, in the window and on
    // the command line alike: only removing and adding it again brings a key back.
    static QString missingKeyMessage()
    {
        return QStringLiteral("Este workspace não tem uma Varnholt Key salva. Remova-o e adicione de novo.");
    }

    explicit WorkspaceStore(SecureSecretStore secretStore = SecureSecretStore(),
                            DirectoryProvider directoryProvider = defaultDirectoryProvider(),
                            QObject *parent = nullptr);
    ~WorkspaceStore() override;

    // The workspaces in file order and the active id. Makes the directory exist, never the file;
    // no file or an unreadable one gives the empty result.
    QCoro::Task<WorkspaceLoadResult> loadAll();
    // Writes the file (atomically) with exactly these workspaces and this active id.
    QCoro::Task<> saveAll(QList<Workspace> workspaces, std::optional<QString> activeWorkspaceId);
    // Replaces the entry with the same id, or adds one; the workspace ends up last and active.
    QCoro::Task<> upsert(Workspace workspace);
    // Keeps a new workspace (its id has no entries yet) with its key and, for a sign-in, its session
    // token: the secrets first, then the file, since a workspace in the file without its key could
    // never be opened. When a step fails, the secrets it wrote are removed again, so that none is
    // left under an id that no workspace has; the step's failure is what is thrown.
    QCoro::Task<> addWorkspace(Workspace workspace, QString key, std::optional<QString> token);
    // Deletes a workspace (delete is a C++ keyword): drops the entry (the active id becomes none
    // when it was this one),
    // writes the file, then deletes the two keychain entries of the id. When the file was written
    // but a keychain entry could not be deleted, the failure's text starts with
    // removedWithSecretsLeftMessage(): the workspace is gone from the file all the same.
    QCoro::Task<> remove(QString id);
    static QString removedWithSecretsLeftMessage()
    {
        return QStringLiteral("O workspace foi removido, mas a Varnholt Key e a sessão dele não puderam ser "
                              "apagadas do cofre de senhas do sistema. ");
    }

    QCoro::Task<std::optional<QString>> readVarnholtKey(QString id);
    QCoro::Task<> writeVarnholtKey(QString id, QString key);
    QCoro::Task<std::optional<QString>> readCachedToken(QString id);
    QCoro::Task<> writeCachedToken(QString id, QString token);

    // What a call still waiting for an earlier one fails with when the store goes first.
    static QString closedMessage()
    {
        return QStringLiteral("Os workspaces salvos foram fechados antes de este pedido ser atendido.");
    }

    static QString keySecretKey(const QString &id) { return QStringLiteral("vek_key_") + id; }
    static QString tokenSecretKey(const QString &id) { return QStringLiteral("vek_token_") + id; }

private:
    // A first-come-first-served gate: one holder at a time; the next waiter is resumed from the
    // event loop when the holder's Pass goes away (also when it leaves by an exception). When the
    // gate goes with its store, every coroutine still waiting, or passed the gate but not yet
    // resumed, is resumed from the event loop with a StoreFailure instead of the pass, so that it
    // ends and is freed rather than hang for ever. A holder still running must not outlive the store.
    class Gate
    {
    public:
        class Pass
        {
        public:
            explicit Pass(Gate *gate) : m_gate(gate) {}
            Pass(Pass &&other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
            Pass(const Pass &) = delete;
            Pass &operator=(const Pass &) = delete;
            Pass &operator=(Pass &&) = delete;
            ~Pass()
            {
                if (m_gate)
                    m_gate->release();
            }

        private:
            Gate *m_gate;
        };

        // Lives in the waiting coroutine's frame for as long as it waits, so the gate can tell it
        // that it closed without the waiter touching the gate afterwards.
        struct Entry
        {
            Gate *gate;
            std::coroutine_handle<> waiter = {};
            bool closed = false;

            bool await_ready() const noexcept { return gate->tryTake(); }
            void await_suspend(std::coroutine_handle<> handle)
            {
                waiter = handle;
                gate->m_waiting.push_back(this);
            }
            Pass await_resume() const
            {
                if (closed)
                    throw StoreFailure(WorkspaceStore::closedMessage());
                return Pass(gate);
            }
        };

        explicit Gate(QObject *context) : m_context(context) {}
        ~Gate();
        Gate(const Gate &) = delete;
        Gate &operator=(const Gate &) = delete;

        Entry enter() { return Entry{this}; }

    private:
        bool tryTake();
        void release();

        QObject *m_context;
        bool m_busy = false;
        std::deque<Entry *> m_waiting;
        // Passed the gate, its resumption queued on the context: dropped with the context.
        Entry *m_passedTo = nullptr;
    };

    QCoro::Task<QString> file();
    QCoro::Task<WorkspaceLoadResult> loadUnlocked();
    QCoro::Task<> saveUnlocked(QList<Workspace> workspaces, std::optional<QString> activeWorkspaceId);

    SecureSecretStore m_secretStore;
    DirectoryProvider m_directoryProvider;
    Gate m_gate{this};
};

} // namespace vek::app
