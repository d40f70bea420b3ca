// WorkspaceStore on a temporary directory: the written form, round trips, the shapes that read as
// empty (and are set aside, never destroyed, by the next save), upsert and delete, and overlapping
// calls. delete also removes keychain entries (missing ones here), so this runs in the test session.
#include "app/services/workspace_store.h"
#include "app/services/workspaces_yaml.h"
#include "store_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace vek::app;
using vek::test::describe;
using vek::test::manual;
using vek::test::newId;
using vek::test::readBytes;
using vektest::await;
using vek::test::writeBytes;

namespace {

// Reads from the source tree through VEK_SOURCE_DIR, which must be a string literal so that it
// joins the path inside QStringLiteral. The tests therefore need the source checkout at run time.
QByteArray fixture(const QString &name)
{
    return readBytes(QStringLiteral(VEK_SOURCE_DIR "/tests/app/fixtures/") + name);
}

// An alias bomb: ten levels of ten-fold aliases (10^10 nodes once expanded) inside a file of the
// right shape, every workspace field pointing into it.
QByteArray aliasBomb()
{
    // a0 holds ten scalars and each later level lists the one before it ten times, so a1 stands
    // for 100 and a9 for 10^10. The text itself stays at about one kilobyte, so a limit on file
    // size alone would let it through.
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
    // The file is roughly 355 KB: one scalar of 307,200 bytes plus 2,000 entries of 24 bytes each.
    // Copying the name for each entry would need 2,000 x 307,200, about 614 million bytes, before
    // any widening to UTF-16.
    QByteArray text = "long: &n \"" + QByteArray(300 * 1024, 'n') + "\"\nvarnholt_vek:\n  workspaces:\n";
    for (int i = 0; i < 2000; ++i)
        text += "    - {id: x, name: *n}\n";
    return text;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The tests share only m_root; those that need a writable store take their own path
// below it, so no test sees another's workspaces.yaml. Stores are driven through await, which
// blocks until the coroutine finishes and lets its exception through.
class WorkspaceStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    // Only builds a path; nothing is made on disk. Tests that plant a file first must call mkpath
    // themselves, while the others rely on the store to create the directory.
    QString freshDirectory() const { return m_root.filePath(newId()); }
    static QString fileIn(const QString &directory)
    {
        return QDir(directory).filePath(u"workspaces.yaml"_qs);
    }

    // Returns bare file names, so callers join them with the directory again before reading. The
    // pattern also matches names that carry a collision suffix.
    static QStringList setAsideFiles(const QString &directory)
    {
        return QDir(directory).entryList({u"workspaces.yaml.unreadable-*"_qs}, QDir::Files, QDir::Name);
    }

private slots:
    // When this check fails QtTest runs none of the other tests, so they can take a usable m_root
    // for granted.
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void writesTheWorkedExampleByteForByte()
    {
        const QString directory = freshDirectory();
        WorkspaceStore store({}, vek::test::providerFor(directory));
        // The first entry has quotes and a backslash in its name, which forces escaping. The
        // second fills the two extra fields that the manual entry leaves out, so both entry forms
        // appear in the fixture.
        const QList<Workspace> workspaces{
            manual(u"11111111-1111-4111-8111-111111111111"_qs, u"Equipe \"Alfa\" \\ QA"_qs, u"URL-1"_qs),
            {u"22222222-2222-4222-8222-222222222222"_qs, u"Loja"_qs, u"URL-2"_qs, WorkspaceSource::Halvo,
             u"p-42"_qs, u"Loja"_qs},
        };
        await(store.saveAll(workspaces, u"22222222-2222-4222-8222-222222222222"_qs));
        // The bytes are compared before anything is loaded. A round trip alone would still pass if
        // the writer and the reader shared the same mistake. A deliberate change of format means
        // changing the fixture too.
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
        // With no workspaces and no active id the keys are still written: the id as a plain null
        // and the list as []. The removal tests below expect these same bytes once the list is
        // empty.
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
        // The loops start at U+0000 and the second one ends at U+00A0 inclusive, giving 32 + 34 =
        // 66 characters in one string. NUL is among them, so the value must never pass through a
        // function that stops at a zero.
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
        // Left unquoted, this text, the tilde and the empty value would be read by YAML as null,
        // and 007 as a number. They come back as strings only if the writer quotes them.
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
        // The value goes into every text field of the first entry. The second places it between
        // two x characters and also doubles it, so it is tried in the middle of a text as well as
        // at the ends. The added x characters keep the two ids different even for the empty value,
        // where the second id is "xx".
        const QList<Workspace> workspaces{
            {value, value, value, WorkspaceSource::Halvo, value, value},
            manual(u"x"_qs + value + u"x"_qs, value + value, value),
        };
        await(store.saveAll(workspaces, value));

        const QByteArray written = readBytes(fileIn(directory));
        // Four header lines, six for the Halvo entry and four for the manual one make 14. A line
        // break written raw inside a value would raise the count, so breaks have to be escaped.
        QCOMPARE(written.count('\n'), 4 + 6 + 4); // every value stays on its own line
        QVERIFY(workspaces_yaml::isYamlPrintableUtf8(written));
        const WorkspaceLoadResult loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces), describe(workspaces));
        // The active id is the awkward value as well. For the rows "null" and empty it must come
        // back as a set optional holding that text, not as nullopt.
        QCOMPARE(loaded.activeWorkspaceId, std::optional<QString>(value));
    }

    // Each of these loads as the empty result without changing the file; the next save moves the
    // file aside, its bytes kept, before writing the new one.
    void unreadableShapesLoadEmptyAndAreSetAside_data()
    {
        // An absent file and a file of zero bytes are separate rows, because the test must check
        // that loading does not create the file in the first case and does not remove it in the
        // second.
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
        // The bytes spell an accented word in Latin-1. 0xE7 opens a three-byte sequence in UTF-8,
        // and 0x61 cannot continue it. The letter a is written as \x61 because a plain a would be
        // taken as a further digit of the \xE7 escape. The rest stays the readable worked example,
        // so only the encoding is at fault.
        latin1.replace("Loja", "Lo\xE7\x61");
        QTest::newRow("not UTF-8 (Latin-1)") << std::optional(latin1);
        // The bad byte sits in a comment, outside every value, so checking only the parsed values
        // would miss it. The directive row below does the same for a part ahead of the document.
        QTest::newRow("not UTF-8 (in a comment)") << std::optional(
            QByteArray("# \xFF\nvarnholt_vek: {active_workspace_id: a, workspaces: [{id: a}]}\n"));
        QTest::newRow("not UTF-8 (in a directive)")
            << std::optional(QByteArray("%YAML \xFE\n---\nvarnholt_vek: {}\n"));
        // The length is passed explicitly here and in the next row, since QByteArray would
        // otherwise end the content at the first zero byte.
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
        // The first document would load one workspace if read alone. Taking it and ignoring the
        // second would lose the second at the next save, so the file as a whole counts as
        // unreadable.
        QTest::newRow("two documents")
            << std::optional(QByteArray("varnholt_vek: {workspaces: [{id: a}]}\n---\nvarnholt_vek: {}\n"));
        QTest::newRow("empty file") << std::optional(QByteArray());
        QTest::newRow("only a comment") << std::optional(QByteArray("# nothing yet\n"));
        QTest::newRow("alias bomb") << std::optional(aliasBomb());
        QTest::newRow("alias text blow-up") << std::optional(aliasTextBlowUp());
        // The list under loop refers back to the mapping that contains it, so a walk that follows
        // aliases without a bound would not end.
        QTest::newRow("alias cycle") << std::optional(
            QByteArray("varnholt_vek: &v\n  workspaces: [{id: a}]\n  loop: [*v]\n"));
        QByteArray big = fixture(u"worked_example.yaml"_qs);
        // The content is the valid worked example followed by a comment as long as the limit
        // itself, so size is the only reason to refuse it.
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
        // The time limit is aimed at the alias rows: expanding them in full would take far longer
        // than two seconds, even if the result were still empty in the end.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(u"loadAll took %1 ms"_qs.arg(clock.elapsed())));
        QVERIFY(loaded.workspaces.isEmpty());
        QCOMPARE(loaded.activeWorkspaceId, std::nullopt);
        QCOMPARE(QFileInfo::exists(fileIn(directory)), content.has_value()); // loading changed nothing
        if (content)
            QCOMPARE(readBytes(fileIn(directory)), *content);

        const QString id = newId();
        // This is the first save after the unreadable load. The check that follows expects the new
        // workspace alone, so nothing is salvaged from the old content, not even from rows whose
        // text holds an entry with id a.
        await(store.upsert(manual(id)));
        QCOMPARE(describe(await(store.loadAll()).workspaces), QStringList{describe(manual(id))});
        const QStringList aside = setAsideFiles(directory);
        // An absent or zero-byte file has no content to preserve, so no copy is expected. A file
        // with only a comment does have bytes and is set aside.
        if (content && !content->isEmpty()) {
            QCOMPARE(aside.size(), 1);
            // The pattern is anchored at both ends, so a suffixed name fails here. In a fresh
            // directory the plain date and time name must be free.
            QVERIFY2(QRegularExpression(u"^workspaces\\.yaml\\.unreadable-\\d{8}-\\d{6}$"_qs)
                         .match(aside[0])
                         .hasMatch(),
                     qPrintable(aside[0]));
            QCOMPARE(readBytes(QDir(directory).filePath(aside[0])), *content);
        } else {
            QCOMPARE(aside, QStringList());
        }
        // Hidden files are counted too, so a temporary or lock file left behind by the save would
        // break the sum: workspaces.yaml plus at most one set-aside copy.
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
        // The loop covers the current second and the three after it, and the save has to fall
        // within that span. The name format must match the store's own, or there would be no
        // collision to test.
        for (int s = 0; s < 4; ++s)
            writeBytes(fileIn(directory) + u".unreadable-"_qs +
                           now.addSecs(s).toString(u"yyyyMMdd-HHmmss"_qs),
                       "taken");
        writeBytes(fileIn(directory), "not: [yaml");
        await(store.upsert(manual(newId())));
        const QStringList suffixed =
            QDir(directory).entryList({u"workspaces.yaml.unreadable-*-2"_qs}, QDir::Files);
        QCOMPARE(suffixed.size(), 1);
        // The suffixed file must hold the unreadable bytes, which shows that the store moved the
        // content to a new name and did not stop at the taken one.
        QCOMPARE(readBytes(QDir(directory).filePath(suffixed[0])), QByteArray("not: [yaml"));
    }

    void firstLoadCreatesTheDirectoryButNotTheFile()
    {
        // Three levels are missing below m_root, so the load has to create the whole path and not
        // just the last directory.
        const QString directory = freshDirectory() + u"/nested/deeper"_qs;
        WorkspaceStore store({}, vek::test::providerFor(directory));
        const WorkspaceLoadResult loaded = await(store.loadAll());
        QVERIFY(loaded.workspaces.isEmpty());
        QCOMPARE(loaded.activeWorkspaceId, std::nullopt);
        QVERIFY(QFileInfo(directory).isDir());
        QVERIFY(!QFileInfo::exists(fileIn(directory)));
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
        // C is named as active here explicitly, so the final check that A is active can only pass
        // through the upsert that follows.
        await(store.saveAll(await(store.loadAll()).workspaces, c)); // unchanged order: A B C
        await(store.upsert(manual(a, u"A2"_qs)));
        loaded = await(store.loadAll());
        // From A B C, the upsert of A with a new name gives B C A2: the old entry is gone, no
        // duplicate id remains, and the order of the others is kept.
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
        // The middle entry is made active, so there are neighbours on both sides that could
        // wrongly take over when it is removed.
        await(store.saveAll({manual(a), manual(b), manual(c)}, b));

        await(store.remove(a)); // another one: the active id stays
        WorkspaceLoadResult loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces), (QStringList{describe(manual(b)), describe(manual(c))}));
        QCOMPARE(loaded.activeWorkspaceId, std::optional(b));

        await(store.remove(b)); // the active one: null
        loaded = await(store.loadAll());
        QCOMPARE(describe(loaded.workspaces), QStringList{describe(manual(c))});
        QCOMPARE(loaded.activeWorkspaceId, std::nullopt);
        // The key must stay in the file with a null value. Checking only the loaded result could
        // not tell that from a missing key.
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
        // There is no file yet, and removing an unknown id still writes one in the empty form.
        // loadAll differs here: it creates the directory but leaves the file absent.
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
        // QCoro tasks start running when called, so all six are under way before the first is
        // awaited. Upserts and removals are mixed so that a lost write shows either way, as a
        // missing new id or a surviving old one.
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
        // One change at a time, the list goes from old1 old2 through the six calls to added[0] to
        // added[3]. The last upsert also sets the active id.
        QCOMPARE(describe(loaded.workspaces), expected); // in the order the calls were made
        QCOMPARE(loaded.activeWorkspaceId, std::optional(added[3]));
    }

    void aDirectoryThatCannotBeMadeIsAFailure()
    {
        // A regular file stands where a parent directory is needed, so creating the path fails
        // whatever rights the user running the test has.
        const QString blocker = m_root.filePath(newId());
        writeBytes(blocker, "a file where the directory should be");
        WorkspaceStore store({}, vek::test::providerFor(blocker + u"/sub"_qs));
        try {
            await(store.loadAll());
            QFAIL("loadAll did not fail");
        } catch (const StoreFailure &failure) {
            // The failure text must name the path, so that the message shows which directory could
            // not be made.
            QVERIFY2(failure.text().contains(blocker), qPrintable(failure.text()));
        }
        // The other three operations must report the same failure. Each needs the directory first,
        // even remove with an id that does not exist.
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
        // Here the directory step succeeds and the missing file loads as empty, so the failure
        // below comes from the write itself, unlike in the test above.
        QVERIFY(await(store.loadAll()).workspaces.isEmpty());
        try {
            await(store.upsert(manual(newId())));
            QFAIL("upsert did not fail");
        } catch (const StoreFailure &failure) {
            QVERIFY2(failure.text().contains(u"/proc/workspaces.yaml"_qs), qPrintable(failure.text()));
        }
    }
};

// Supplies a main with a QCoreApplication, which gives the coroutines an event loop without
// needing a display. The .moc include after it is required because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(WorkspaceStoreTest)
#include "tst_workspace_store.moc"
