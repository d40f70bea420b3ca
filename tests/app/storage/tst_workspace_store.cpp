// WorkspaceStore on a temporary directory: the written form, round trips, the shapes that read as
// empty (and are set aside, never destroyed, by the next save), upsert and delete, and overlapping
// calls. delete also removes keychain entries (missing ones here), so this runs in the test session.
#include "app/storage/workspace_limits.h"
#include "app/storage/workspace_store.h"
#include "app/storage/workspaces_yaml.h"
#include "core/yaml/yaml_printable.h"
#include "tests/app/store_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace vek::app;
using vek::test::describe;
using vek::test::manual;
using vek::test::newId;
using vek::test::readBytes;
using vektest::await;
using vek::test::writeBytes;

namespace {

QByteArray fixture(const QString &name)
{
    return readBytes(QStringLiteral(VEK_SOURCE_DIR "/tests/app/storage/fixtures/") + name);
}

// An alias bomb: ten levels of ten-fold aliases (10^10 nodes once expanded) inside a file of the
// right shape, every workspace field pointing into it.
QByteArray aliasBomb()
{
    QByteArray text = "a0: &a0 [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (int level = 1; level <= 9; ++level) {
        const QByteArray previous = "*a" + QByteArray::number(level - 1);
        text += "a" + QByteArray::number(level) + ": &a" + QByteArray::number(level) + " [";
        for (int i = 0; i < 10; ++i)
            text += (i ? ", " : "") + previous;
        text += "]\n";
    }
    text += "varnholt_vek:\n  active_workspace_id: x\n  workspaces:\n";
    for (int i = 0; i < 10; ++i)
        text += "    - {id: x, name: *a9, base_url: *a9}\n";
    return text;
}

// Few nodes, but every entry's name an alias to one 300 KB scalar: read entry by entry, the
// names alone would take gigabytes.
QByteArray aliasTextBlowUp()
{
    QByteArray text = "long: &n \"" + QByteArray(300 * 1024, 'n') + "\"\nvarnholt_vek:\n  workspaces:\n";
    for (int i = 0; i < 2000; ++i)
        text += "    - {id: x, name: *n}\n";
    return text;
}

// A name of this many copies of one character (a surrogate pair counts as one).
QString repeated(const QString &character, qsizetype count)
{
    return character.repeated(count);
}

// Should the code under test open the FIFO at path and wait for a writer, this becomes that writer
// after a while (opening and closing the write end lets the open return with nothing to read), so
// that the test fails instead of hanging for ever.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString &path)
        : m_thread([this, fifo = QFile::encodeName(path)] {
              const auto rescueAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (!m_done) {
                  if (std::chrono::steady_clock::now() >= rescueAt) {
                      // Succeeds only while someone has the read end open, or is waiting to.
                      const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0) {
                          m_rescued = true;
                          ::close(fd);
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {}
    ~FifoWatchdog() { finish(); }

    // Stops watching; true when the FIFO had to be opened for writing to let the test go on.
    bool finish()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_rescued = false;
    std::thread m_thread;
};

// Awaits the call and writes down how it ended: "done", or the failure's text.
template <typename T> QCoro::Task<> recordEnd(QCoro::Task<T> call, QString *end)
{
    try {
        co_await std::move(call);
        *end = QStringLiteral("done");
    } catch (const StoreFailure &failure) {
        *end = failure.text();
    }
}

// Destroys the store the moment the call ends, before the event loop runs again: the gate has
// then just been passed to the next call, whose resumption is queued on the store.
QCoro::Task<> destroyStoreWhenDone(QCoro::Task<WorkspaceLoadResult> call, std::unique_ptr<WorkspaceStore> *store)
{
    co_await std::move(call);
    store->reset();
}

} // namespace

class WorkspaceStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    QString freshDirectory() const { return m_root.filePath(newId()); }
    static QString fileIn(const QString &directory)
    {
        return QDir(directory).filePath(u"workspaces.yaml"_qs);
    }

    static QStringList setAsideFiles(const QString &directory)
    {
        return QDir(directory).entryList({u"workspaces.yaml.unreadable-*"_qs}, QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void writesTheWorkedExampleByteForByte()
    {
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const QList<Workspace> workspaces{
            manual(u"11111111-1111-4111-8111-111111111111"_qs, u"Equipe \"Alfa\" \\ QA"_qs, u"URL-1"_qs),
            {u"22222222-2222-4222-8222-222222222222"_qs, u"Loja"_qs, u"URL-2"_qs, WorkspaceSource::Halvo,
             u"p-42"_qs, u"Loja"_qs},
        };
        await(store.saveAll(workspaces, u"22222222-2222-4222-8222-222222222222"_qs));
        QCOMPARE(readBytes(fileIn(directory)), fixture(u"worked_example.yaml"_qs));

        const WorkspaceLoadResult loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces), describe(workspaces));
        QCOMPARE(loaded.activeWorkspaceId,
                 std::optional<QString>(u"22222222-2222-4222-8222-222222222222"_qs));
    }

    void writesTheEmptyFileAsFourLines()
    {
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        await(store.saveAll({}, std::nullopt));
        QCOMPARE(
            readBytes(fileIn(directory)),
            QByteArray("varnholt_vek:\n  version: \"1\"\n  active_workspace_id: null\n  workspaces: []\n"));
    }

    void awkwardValuesReadBackEqual_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quotes and backslashes") << u"\"a\" \\b\\\\ \\\" '\\n' \\x41"_qs;
        QTest::newRow("line breaks") << u"one\ntwo\r\nthree\rfour\n"_qs;
        QTest::newRow("white space at the ends and around breaks") << u"  a \n b\t\n\n  "_qs;
        QTest::newRow("tabs") << u"\ta\tb\t"_qs;
        QString controls;
        for (char16_t c = 0; c < 0x20; ++c)
            controls += QChar(c);
        for (char16_t c = 0x7F; c <= 0xA0; ++c)
            controls += QChar(c);
        QTest::newRow("every C0 control, DEL, C1") << controls;
        QTest::newRow("LS, PS, BOM, non-characters") << QString(QChar(0x2028)) + QChar(0x2029) +
                                                            QChar(0xFEFF) + QChar(0xFFFE) + QChar(0xFFFF) +
                                                            u"x"_qs;
        QTest::newRow("non-ASCII") << u"Ação, Über, 日本語, Ελληνικά, \u00A0nbsp"_qs;
        QTest::newRow("emoji") << u"🌐 👩‍💻 🇧🇷"_qs;
        QTest::newRow("texts YAML would read otherwise") << u"null"_qs;
        QTest::newRow("tilde") << u"~"_qs;
        QTest::newRow("empty") << QString();
        QTest::newRow("number") << u"007"_qs;
        QTest::newRow("YAML syntax") << u"- a: 'b' #c &d *e !f {[]} --- ... %YAML"_qs;
    }

    void awkwardValuesReadBackEqual()
    {
        QFETCH(QString, value);
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const QList<Workspace> workspaces{
            {value, value, value, WorkspaceSource::Halvo, value, value},
            manual(u"x"_qs + value + u"x"_qs, value + value, value),
        };
        await(store.saveAll(workspaces, value));

        const QByteArray written = readBytes(fileIn(directory));
        QCOMPARE(written.count('\n'), 4 + 6 + 4); // every value stays on its own line
        QVERIFY(vek::isYamlPrintableUtf8(written));
        const WorkspaceLoadResult loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces), describe(workspaces));
        QCOMPARE(loaded.activeWorkspaceId, std::optional<QString>(value));
    }

    // Each of these loads as the empty result without changing the file; the next save moves the
    // file aside, its bytes kept, before writing the new one.
    void unreadableShapesLoadEmptyAndAreSetAside_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("content"); // none: no file
        QTest::newRow("no file") << std::optional<QByteArray>();
        QTest::newRow("root key not varnholt_vek")
            << std::optional(QByteArray("varnholt:\n  active_workspace_id: a\n  workspaces: [{id: a}]\n"));
        QTest::newRow("root a list") << std::optional(
            QByteArray("- varnholt_vek: {workspaces: [{id: a}]}\n"));
        QTest::newRow("root a text") << std::optional(QByteArray("varnholt_vek\n"));
        QTest::newRow("varnholt_vek a list")
            << std::optional(QByteArray("varnholt_vek:\n  - workspaces: [{id: a}]\n"));
        QTest::newRow("varnholt_vek a text") << std::optional(QByteArray("varnholt_vek: workspaces\n"));
        QTest::newRow("varnholt_vek null") << std::optional(QByteArray("varnholt_vek:\n"));
        QByteArray latin1 = fixture(u"worked_example.yaml"_qs);
        latin1.replace("Loja", "Lo\xE7\x61");
        QTest::newRow("not UTF-8 (Latin-1)") << std::optional(latin1);
        QTest::newRow("not UTF-8 (in a comment)") << std::optional(
            QByteArray("# \xFF\nvarnholt_vek: {active_workspace_id: a, workspaces: [{id: a}]}\n"));
        QTest::newRow("not UTF-8 (in a directive)")
            << std::optional(QByteArray("%YAML \xFE\n---\nvarnholt_vek: {}\n"));
        QTest::newRow("UTF-16") << std::optional(QByteArray("\xFF\xFEv\0a\0:\0 \0{\0}\0\n\0", 16));
        QTest::newRow("NUL byte") << std::optional(
            QByteArray("varnholt_vek: {active_workspace_id: a\0b}\n", 42));
        QTest::newRow("not YAML (unclosed flow)")
            << std::optional(QByteArray("varnholt_vek: {workspaces: [\n"));
        QTest::newRow("not YAML (bad indentation)")
            << std::optional(QByteArray("varnholt_vek:\n  workspaces:\n    - id: a\n   name: b\n"));
        QTest::newRow("not YAML (duplicate key)")
            << std::optional(QByteArray("varnholt_vek:\n  workspaces: []\n  workspaces: []\n"));
        QTest::newRow("not YAML (undefined alias)") << std::optional(QByteArray("varnholt_vek: *nothing\n"));
        QTest::newRow("two documents")
            << std::optional(QByteArray("varnholt_vek: {workspaces: [{id: a}]}\n---\nvarnholt_vek: {}\n"));
        QTest::newRow("empty file") << std::optional(QByteArray());
        QTest::newRow("only a comment") << std::optional(QByteArray("# nothing yet\n"));
        QTest::newRow("alias bomb") << std::optional(aliasBomb());
        QTest::newRow("alias text blow-up") << std::optional(aliasTextBlowUp());
        QTest::newRow("alias cycle") << std::optional(
            QByteArray("varnholt_vek: &v\n  workspaces: [{id: a}]\n  loop: [*v]\n"));
        QByteArray big = fixture(u"worked_example.yaml"_qs);
        big += "# " + QByteArray(workspaces_yaml::maxFileSize, 'x') + "\n";
        QTest::newRow("over 1 MiB") << std::optional(big);
    }

    void unreadableShapesLoadEmptyAndAreSetAside()
    {
        QFETCH(std::optional<QByteArray>, content);
        const QString directory = freshDirectory();
        QVERIFY(QDir().mkpath(directory));
        if (content)
            writeBytes(fileIn(directory), *content);
        WorkspaceStore store({}, vek::test::providerFor(directory));

        QElapsedTimer clock;
        clock.start();
        const WorkspaceLoadResult loaded = await(store.loadAll());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(u"loadAll took %1 ms"_qs.arg(clock.elapsed())));
        QVERIFY(loaded.workspaces.isEmpty());
        QCOMPARE(loaded.activeWorkspaceId, std::nullopt);
        QCOMPARE(QFileInfo::exists(fileIn(directory)), content.has_value()); // loading changed nothing
        if (content)
            QCOMPARE(readBytes(fileIn(directory)), *content);

        const QString id = newId();
        await(store.upsert(manual(id)));
        QCOMPARE(describe(await(store.loadAll()).workspaces), QStringList{describe(manual(id))});
        const QStringList aside = setAsideFiles(directory);
        if (content && !content->isEmpty()) {
            QCOMPARE(aside.size(), 1);
            QVERIFY2(QRegularExpression(u"^workspaces\\.yaml\\.unreadable-\\d{8}-\\d{6}$"_qs)
                         .match(aside[0])
                         .hasMatch(),
                     qPrintable(aside[0]));
            QCOMPARE(readBytes(QDir(directory).filePath(aside[0])), *content);
        } else {
            QCOMPARE(aside, QStringList());
        }
        QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden).size(),
                 1 + aside.size()); // no leftovers
    }

    void aSetAsideNameAlreadyTakenGetsASuffix()
    {
        const QString directory = freshDirectory();
        QVERIFY(QDir().mkpath(directory));
        WorkspaceStore store({}, vek::test::providerFor(directory));
        // Take the names of this second and the next few, so the store must add a suffix.
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 4; ++s)
            writeBytes(fileIn(directory) + u".unreadable-"_qs +
                           now.addSecs(s).toString(u"yyyyMMdd-HHmmss"_qs),
                       "taken");
        writeBytes(fileIn(directory), "not: [yaml");
        await(store.upsert(manual(newId())));
        const QStringList suffixed =
            QDir(directory).entryList({u"workspaces.yaml.unreadable-*-2"_qs}, QDir::Files);
        QCOMPARE(suffixed.size(), 1);
        QCOMPARE(readBytes(QDir(directory).filePath(suffixed[0])), QByteArray("not: [yaml"));
    }

    void firstLoadCreatesTheDirectoryButNotTheFile()
    {
        const QString directory = freshDirectory() + u"/nested/deeper"_qs;
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const WorkspaceLoadResult loaded = await(store.loadAll());
        QVERIFY(loaded.workspaces.isEmpty());
        QCOMPARE(loaded.activeWorkspaceId, std::nullopt);
        QVERIFY(QFileInfo(directory).isDir());
        QVERIFY(!QFileInfo::exists(fileIn(directory)));
    }

    // Other users of the machine read neither the folder nor the file: both are made closed, and a
    // pair an earlier version left open (0755 and 0644) is closed by the next save.
    void theFolderAndTheFileAreTheUsersAlone_data()
    {
        QTest::addColumn<bool>("leftOpenBefore");
        QTest::newRow("made by the store") << false;
        QTest::newRow("left open by an earlier version") << true;
    }

    void theFolderAndTheFileAreTheUsersAlone()
    {
        QFETCH(bool, leftOpenBefore);
        const mode_t umaskBefore = ::umask(022); // what makes the open modes above
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        const auto modeOf = [](const QString &path) {
            struct stat status;
            return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
        };
        const QString parent = freshDirectory() + u"/Varnholt"_qs;
        const QString directory = parent + u"/Varnholt Vek"_qs;
        if (leftOpenBefore) {
            QVERIFY(QDir().mkpath(directory));
            writeBytes(fileIn(directory), "varnholt_vek:\n  workspaces: []\n");
            QCOMPARE(modeOf(directory), 0755);
            QCOMPARE(modeOf(fileIn(directory)), 0644);
        }

        WorkspaceStore store({}, vek::test::providerFor(directory));
        await(store.loadAll());
        if (!leftOpenBefore) {
            QCOMPARE(modeOf(parent), 0700);
            QCOMPARE(modeOf(directory), 0700);
        }
        await(store.upsert(manual(newId())));
        QCOMPARE(modeOf(directory), 0700);
        QCOMPARE(modeOf(fileIn(directory)), 0600);
        await(store.upsert(manual(newId()))); // replacing a closed file keeps it closed
        QCOMPARE(modeOf(fileIn(directory)), 0600);
    }

    void upsertAppendsOrMovesToTheEndAndMakesActive()
    {
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const QString a = newId(), b = newId(), c = newId();
        await(store.upsert(manual(a, u"A"_qs)));
        WorkspaceLoadResult loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces), QStringList{describe(manual(a, u"A"_qs))});
        QCOMPARE(loaded.activeWorkspaceId, std::optional(a));

        await(store.upsert(manual(b, u"B"_qs)));
        await(store.upsert(manual(c, u"C"_qs)));
        await(store.saveAll(await(store.loadAll()).workspaces, c)); // unchanged order: A B C
        await(store.upsert(manual(a, u"A2"_qs)));
        loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces),
                 (QStringList{describe(manual(b, u"B"_qs)), describe(manual(c, u"C"_qs)),
                              describe(manual(a, u"A2"_qs))}));
        QCOMPARE(loaded.activeWorkspaceId, std::optional(a));
    }

    void removeKeepsOrClearsTheActiveId()
    {
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const QString a = newId(), b = newId(), c = newId();
        await(store.saveAll({manual(a), manual(b), manual(c)}, b));

        await(store.remove(a)); // another one: the active id stays
        WorkspaceLoadResult loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces), (QStringList{describe(manual(b)), describe(manual(c))}));
        QCOMPARE(loaded.activeWorkspaceId, std::optional(b));

        await(store.remove(b)); // the active one: null
        loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces), QStringList{describe(manual(c))});
        QCOMPARE(loaded.activeWorkspaceId, std::nullopt);
        QVERIFY(readBytes(fileIn(directory)).contains("\n  active_workspace_id: null\n"));

        await(store.remove(newId())); // no such id: rewritten unchanged
        QCOMPARE(describe(await(store.loadAll()).workspaces), QStringList{describe(manual(c))});

        await(store.remove(c)); // the last one
        QCOMPARE(
            readBytes(fileIn(directory)),
            QByteArray("varnholt_vek:\n  version: \"1\"\n  active_workspace_id: null\n  workspaces: []\n"));
    }

    void removeOfAnUnknownIdWritesTheFile()
    {
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        await(store.remove(newId()));
        QCOMPARE(
            readBytes(fileIn(directory)),
            QByteArray("varnholt_vek:\n  version: \"1\"\n  active_workspace_id: null\n  workspaces: []\n"));
    }

    // Started together, without waiting for each other: with a directory provider that waits on
    // the event loop, every read-then-write would overlap; the store's gate keeps every change.
    void overlappingCallsKeepEveryChange()
    {
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory, /*slow=*/true));
        const QString old1 = newId(), old2 = newId();
        await(store.saveAll({manual(old1), manual(old2)}, old1));

        QList<QString> added;
        for (int i = 0; i < 4; ++i)
            added << newId();
        std::vector<QCoro::Task<>> started;
        started.push_back(store.upsert(manual(added[0])));
        started.push_back(store.remove(old1));
        started.push_back(store.upsert(manual(added[1])));
        started.push_back(store.upsert(manual(added[2])));
        started.push_back(store.remove(old2));
        started.push_back(store.upsert(manual(added[3])));
        for (auto &task : started)
            await(std::move(task));

        const WorkspaceLoadResult loaded = await(store.loadAll());
        QStringList expected;
        for (const QString &id : added)
            expected << describe(manual(id));
        QCOMPARE(describe(loaded.workspaces), expected); // in the order the calls were made
        QCOMPARE(loaded.activeWorkspaceId, std::optional(added[3]));
    }

    // The store goes while calls wait at its gate, one already passed it (its resumption queued)
    // and one behind: each ends with a failure instead of waiting, and holding its memory, for ever.
    void callsWaitingAtTheGateEndWhenTheStoreGoes()
    {
        auto store = std::make_unique<WorkspaceStore>(SecureSecretStore(),
                                                      vek::test::providerFor(freshDirectory(), /*slow=*/true));
        QCoro::Task<WorkspaceLoadResult> first = store->loadAll();
        QString passed;
        QString behind;
        QCoro::Task<> passedEnd = recordEnd(store->loadAll(), &passed);
        QCoro::Task<> behindEnd = recordEnd(store->upsert(manual(newId())), &behind);
        await(destroyStoreWhenDone(std::move(first), &store));
        QVERIFY(!store);
        QTRY_VERIFY(!passed.isEmpty() && !behind.isEmpty());
        QCOMPARE(passed, WorkspaceStore::closedMessage());
        QCOMPARE(behind, WorkspaceStore::closedMessage());
        await(std::move(passedEnd));
        await(std::move(behindEnd));
    }

    void aDirectoryThatCannotBeMadeIsAFailure()
    {
        const QString blocker = m_root.filePath(newId());
        writeBytes(blocker, "a file where the directory should be");
        WorkspaceStore store({}, vek::test::providerFor(blocker + u"/sub"_qs));
        try {
            await(store.loadAll());
            QFAIL("loadAll did not fail");
        } catch (const StoreFailure &failure) {
            QVERIFY2(failure.text().contains(blocker), qPrintable(failure.text()));
        }
        QVERIFY_THROWS_EXCEPTION(StoreFailure, await(store.saveAll({}, std::nullopt)));
        QVERIFY_THROWS_EXCEPTION(StoreFailure, await(store.upsert(manual(newId()))));
        QVERIFY_THROWS_EXCEPTION(StoreFailure, await(store.remove(newId())));
        // The gate was given back after each failure: the store still answers.
        QVERIFY_THROWS_EXCEPTION(StoreFailure, await(store.loadAll()));
    }

    void aFileThatCannotBeWrittenIsAFailure()
    {
        // /proc exists but takes no new files, not even from root.
        WorkspaceStore store({}, vek::test::providerFor(u"/proc"_qs));
        QVERIFY(await(store.loadAll()).workspaces.isEmpty());
        try {
            await(store.upsert(manual(newId())));
            QFAIL("upsert did not fail");
        } catch (const StoreFailure &failure) {
            QVERIFY2(failure.text().contains(u"/proc/workspaces.yaml"_qs), qPrintable(failure.text()));
        }
    }

    // Each value at its limit is kept and reads back equal; one character more is refused with a
    // message naming the limit, and the file stays as it was.
    void valuesAtTheirLimitAreKeptAndOneMoreIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("limit"); // 0: kept
        const qsizetype name = workspace_limits::maxNameLength;
        const qsizetype url = workspace_limits::maxUrlLength;
        const qsizetype id = workspace_limits::maxIdLength;
        const QString astral = u"🌐"_qs; // two UTF-16 units, one character
        const QString https = u"https://vek.example.com/"_qs;
        QTest::newRow("name at the limit") << "name" << repeated(u"n"_qs, name) << 0;
        QTest::newRow("name one over") << "name" << repeated(u"n"_qs, name + 1) << int(name);
        QTest::newRow("name of astral characters at the limit") << "name" << repeated(astral, name) << 0;
        QTest::newRow("name of astral characters one over")
            << "name" << repeated(astral, name + 1) << int(name);
        QTest::newRow("URL at the limit") << "url" << https + repeated(u"u"_qs, url - https.size()) << 0;
        QTest::newRow("URL one over")
            << "url" << https + repeated(u"u"_qs, url + 1 - https.size()) << int(url);
        QTest::newRow("project name and id at the limit") << "project" << repeated(u"p"_qs, name) << 0;
        QTest::newRow("project name one over") << "project name" << repeated(u"p"_qs, name + 1) << int(name);
        QTest::newRow("project id one over") << "project id" << repeated(u"i"_qs, id + 1) << int(id);
        QTest::newRow("id one over") << "id" << repeated(u"i"_qs, id + 1) << int(id);
    }

    void valuesAtTheirLimitAreKeptAndOneMoreIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, limit);
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const QString kept = newId();
        await(store.upsert(manual(kept)));
        const QByteArray before = readBytes(fileIn(directory));

        Workspace candidate = manual(newId());
        if (field == u"name"_qs)
            candidate.name = value;
        else if (field == u"url"_qs)
            candidate.baseUrl = value;
        else if (field == u"id"_qs)
            candidate.id = value;
        if (field.startsWith(u"project"_qs)) {
            candidate.source = WorkspaceSource::Halvo;
            candidate.halvoProjectId = field == u"project name"_qs ? u"p-1"_qs : value;
            candidate.halvoProjectName = field == u"project id"_qs ? u"P"_qs : value;
        }

        if (limit == 0) {
            await(store.upsert(candidate));
            QCOMPARE(describe(await(store.loadAll()).workspaces),
                     (QStringList{describe(manual(kept)), describe(candidate)}));
            return;
        }
        try {
            await(store.upsert(candidate));
            QFAIL("upsert kept a value over its limit");
        } catch (const StoreFailure &failure) {
            QVERIFY2(failure.text().contains(QString::number(limit)), qPrintable(failure.text()));
        }
        QCOMPARE(readBytes(fileIn(directory)), before);
    }

    // The text that would be written is what the reader's limit applies to: exactly at it the
    // save goes through; one byte over, or over only once the writer has escaped the value, the
    // save fails naming the file, and the file before it is left as it was.
    void aTextOverTheReaderLimitIsNotWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        const QString id = u"11111111-1111-4111-8111-111111111111"_qs;
        const qsizetype room =
            workspaces_yaml::maxFileSize - workspaces_yaml::toYamlText({manual(id, QString())}, id).size();
        QTest::newRow("at the limit") << repeated(u"x"_qs, room) << true;
        QTest::newRow("one byte over") << repeated(u"x"_qs, room + 1) << false;
        // Each quote is written as \", each BOM (3 bytes) as \uFEFF (6 bytes).
        QTest::newRow("quotes, over once escaped") << repeated(u"\""_qs, room / 2 + 1) << false;
        QTest::newRow("BOMs, over once escaped") << repeated(QString(QChar(0xFEFF)), room / 6 + 1) << false;
    }

    void aTextOverTheReaderLimitIsNotWritten()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        await(store.upsert(manual(newId())));
        const QByteArray before = readBytes(fileIn(directory));

        const QString id = u"11111111-1111-4111-8111-111111111111"_qs;
        if (fits) {
            await(store.saveAll({manual(id, name)}, id));
            QCOMPARE(readBytes(fileIn(directory)).size(), workspaces_yaml::maxFileSize);
            QCOMPARE(describe(await(store.loadAll()).workspaces), QStringList{describe(manual(id, name))});
            return;
        }
        try {
            await(store.saveAll({manual(id, name)}, id));
            QFAIL("saveAll wrote a file its reader refuses");
        } catch (const StoreFailure &failure) {
            QVERIFY2(failure.text().contains(fileIn(directory)), qPrintable(failure.text()));
        }
        QCOMPARE(readBytes(fileIn(directory)), before);
        QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden), QStringList{u"workspaces.yaml"_qs});
    }

    // A readable file whose next save would cross the reader's limit: one more workspace on a file
    // near it, or a file that the writer's form makes longer (escapes, aliases written out). The
    // add fails, the file keeps every byte and still reads as before.
    void anAddThatWouldOutgrowTheReaderKeepsTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QString id = u"11111111-1111-4111-8111-111111111111"_qs;
        const qsizetype room =
            workspaces_yaml::maxFileSize - workspaces_yaml::toYamlText({manual(id, QString())}, id).size();
        QTest::newRow("written near the limit")
            << workspaces_yaml::toYamlText({manual(id, repeated(u"x"_qs, room - 40))}, id);
        QTest::newRow("compact, quotes escaped when written")
            << "varnholt_vek: {active_workspace_id: a, workspaces: [{id: a, name: '" +
                   QByteArray(600'000, '"') + "'}]}\n";
        QByteArray aliases =
            "varnholt_vek:\n  workspaces:\n    - {id: a, name: &n " + QByteArray(100'000, 'n') + "}\n";
        for (int i = 0; i < 11; ++i)
            aliases += "    - {id: a" + QByteArray::number(i) + ", name: *n}\n";
        QTest::newRow("aliases written out") << aliases;
    }

    void anAddThatWouldOutgrowTheReaderKeepsTheFile()
    {
        QFETCH(QByteArray, content);
        QVERIFY(content.size() <= workspaces_yaml::maxFileSize);
        const QString directory = freshDirectory();
        QVERIFY(QDir().mkpath(directory));
        writeBytes(fileIn(directory), content);
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const QStringList before = describe(await(store.loadAll()).workspaces);
        QVERIFY(!before.isEmpty());

        try {
            await(store.upsert(manual(newId())));
            QFAIL("upsert wrote a file its reader refuses");
        } catch (const StoreFailure &failure) {
            QVERIFY2(failure.text().contains(fileIn(directory)), qPrintable(failure.text()));
        }
        QCOMPARE(readBytes(fileIn(directory)), content);
        QCOMPARE(describe(await(store.loadAll()).workspaces), before);
        QCOMPARE(QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"workspaces.yaml"_qs});
    }

    // Something other than a regular file where the file should be: loading reads nothing from it
    // and never waits on it (a FIFO would wait for a writer in open()), the list is empty, and the
    // next save sets it aside, as any unreadable file, and writes a regular file in its place.
    void aFileThatIsNoRegularFileIsSetAsideWithoutBlocking_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << u"fifo"_qs;
        QTest::newRow("link to a FIFO") << u"link to fifo"_qs;
        QTest::newRow("directory") << u"directory"_qs;
        QTest::newRow("socket") << u"socket"_qs;
    }

    void aFileThatIsNoRegularFileIsSetAsideWithoutBlocking()
    {
        QFETCH(QString, kind);
        const QString directory = freshDirectory();
        QVERIFY(QDir().mkpath(directory));
        const QString path = fileIn(directory);
        const QString fifo = QDir(directory).filePath(u"elsewhere.fifo"_qs);
        int socketFd = -1;
        if (kind == u"fifo"_qs) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"link to fifo"_qs) {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, path));
        } else if (kind == u"directory"_qs) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // Bound by hand: QLocalServer would remove whatever has the name when it closes.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(socketFd >= 0);
            QCOMPARE(::bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        }
        const auto closeSocket = qScopeGuard([socketFd] {
            if (socketFd >= 0)
                ::close(socketFd);
        });

        WorkspaceStore store({}, vek::test::providerFor(directory));
        const QString id = newId();
        {
            FifoWatchdog watchdog(kind == u"link to fifo"_qs ? fifo : path);
            const WorkspaceLoadResult loaded = await(store.loadAll());
            QVERIFY(loaded.workspaces.isEmpty());
            QCOMPARE(loaded.activeWorkspaceId, std::nullopt);
            await(store.upsert(manual(id)));
            QVERIFY2(!watchdog.finish(), "the store opened the FIFO and waited for a writer");
        }

        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QCOMPARE(describe(await(store.loadAll()).workspaces), QStringList{describe(manual(id))});
        const QStringList aside = QDir(directory).entryList({u"workspaces.yaml.unreadable-*"_qs},
                                                            QDir::AllEntries | QDir::System | QDir::Hidden);
        QCOMPARE(aside.size(), 1);
        const QFileInfo setAside(QDir(directory).filePath(aside[0]));
        QVERIFY(!setAside.isFile());
        if (kind == u"link to fifo"_qs)
            QCOMPARE(setAside.symLinkTarget(), fifo); // the link moved, not what it points to
    }

    // The file may be a link to a regular file elsewhere (kept in a synced folder, say): it is read
    // through the link as before.
    void aLinkToARegularFileIsRead()
    {
        const QString directory = freshDirectory();
        QVERIFY(QDir().mkpath(directory));
        const QString target = m_root.filePath(newId() + u".yaml"_qs);
        writeBytes(target, fixture(u"worked_example.yaml"_qs));
        QVERIFY(QFile::link(target, fileIn(directory)));
        WorkspaceStore store({}, vek::test::providerFor(directory));
        QCOMPARE(await(store.loadAll()).workspaces.size(), 2);
    }
};

QTEST_GUILESS_MAIN(WorkspaceStoreTest)
#include "tst_workspace_store.moc"
