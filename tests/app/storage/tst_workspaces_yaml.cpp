// The workspaces file's reader and writer without the store: reading rules, hand-edited forms,
// and the Workspace value type as QML sees it (the written form is the store test's, the escapes
// and the YAML rules core's).
#include "app/storage/workspace.h"
#include "app/storage/workspaces_yaml.h"
#include "tests/app/store_test_support.h"

#include <QMetaProperty>
#include <QtTest>

using namespace vek::app;
using vek::test::describe;

namespace {

// VEK_SOURCE_DIR is joined to the path at compile time, so the working directory does not matter.
// A file that cannot be opened comes back as empty bytes, not as an error, so callers check for
// emptiness.
QByteArray fixture(const QString &name)
{
    return vek::test::readBytes(QStringLiteral(VEK_SOURCE_DIR "/tests/app/storage/fixtures/") + name);
}

const QStringList workedExampleWorkspaces{
    QStringLiteral("11111111-1111-4111-8111-111111111111|Equipe \"Alfa\" \\ QA|URL-1|manual|∅|∅"),
    QStringLiteral("22222222-2222-4222-8222-222222222222|Loja|URL-2|halvo|p-42|Loja"),
};

} // namespace

class WorkspacesYamlTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row must hold the same two workspaces and the same active id, since the test compares
    // them all with workedExampleWorkspaces.
    void handEditedFormsReadTheSame_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray written = fixture(QStringLiteral("worked_example.yaml"));
        // Checked here because the last row is built from these bytes: with a missing fixture it
        // would still hold the three BOM bytes and get past the emptiness check in the test.
        QVERIFY(!written.isEmpty());
        QTest::newRow("as written") << written;
        QTest::newRow("plain scalars") << fixture(QStringLiteral("variant_plain.yaml"));
        QTest::newRow("single quotes") << fixture(QStringLiteral("variant_single_quoted.yaml"));
        QTest::newRow("flow style") << fixture(QStringLiteral("variant_flow.yaml"));
        QTest::newRow("comments, extra keys, other order, anchors, block scalars, markers")
            << fixture(QStringLiteral("variant_comments_extra_keys_order.yaml"));
        // Works on a copy and expects bare LF in the fixture; a line already ending in CRLF would
        // become CR CR LF.
        QByteArray crlf = written;
        crlf.replace("\n", "\r\n");
        QTest::newRow("CRLF line ends and a BOM") << QByteArray("\xEF\xBB\xBF") + crlf;
    }

    void handEditedFormsReadTheSame()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!text.isEmpty());
        const auto read = workspaces_yaml::fromYamlText(text);
        QVERIFY(read.readable);
        QCOMPARE(describe(read.content.workspaces), workedExampleWorkspaces);
        // Comparing optionals covers presence as well as text: a file read without an active id
        // fails here.
        QCOMPARE(read.content.activeWorkspaceId,
                 std::optional<QString>(u"22222222-2222-4222-8222-222222222222"_qs));
    }

    // How the list, the active id and each entry are read, one small file each.
    void readingRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("workspaces");
        QTest::addColumn<QString>("active"); // "∅" for none

        // Ends right after the "workspaces" key, so rows append list items indented by four
        // spaces. The active id stays "a" even in rows where no workspace has that id, as the
        // reader does not match it against the list.
        const QString head = QStringLiteral("varnholt_vek:\n  active_workspace_id: a\n  workspaces:\n");
        // Of six items, the text, the list, the number and the empty dash (a null) drop out; a and
        // b remain in file order.
        QTest::newRow("items that are no mapping are skipped")
            << head + "    - just text\n    - id: a\n    - [x, y]\n    - 42\n    - id: b\n    -\n"
            << QStringList{"a|||manual|∅|∅", "b|||manual|∅|∅"} << "a";
        // Neither case nor spaces are forgiven. The quotes in c keep the leading space of '
        // halvo', which a plain scalar would lose. Unknown and null sources fall back to manual
        // instead of dropping the entry.
        QTest::newRow("source is halvo only when exactly halvo")
            << head + "    - {id: a, source: Halvo}\n    - {id: b, source: HALVO}\n    - {id: c, source: ' "
                      "halvo'}\n"
                      "    - {id: d, source: halvo}\n    - {id: e, source: other}\n    - {id: f, source: ~}\n"
            << QStringList{"a|||manual|∅|∅", "b|||manual|∅|∅", "c|||manual|∅|∅",
                           "d|||halvo|∅|∅",  "e|||manual|∅|∅", "f|||manual|∅|∅"}
            << "a";
        // The text is taken as written, not by way of a number: 3.50 must not turn into 3.5.
        QTest::newRow("numbers and booleans read as their text")
            << head + "    - {id: 5, name: 3.50, base_url: true}\n"
            << QStringList{"5|3.50|true|manual|∅|∅"} << "a";
        // Five spellings, one result: the entry is kept with the id "null". The ids then repeat,
        // and the reader neither rejects nor merges duplicates.
        QTest::newRow("missing or null id is the text null")
            << head + "    - {name: x}\n    - {id: null}\n    - {id: ~}\n    - {id: }\n    - {id: 'null'}\n"
            << QStringList{"null|x||manual|∅|∅", "null|||manual|∅|∅", "null|||manual|∅|∅",
                           "null|||manual|∅|∅", "null|||manual|∅|∅"}
            << "a";
        QTest::newRow("missing or null name and base_url are empty")
            << head + "    - {id: a}\n    - {id: b, name: null, base_url: ~}\n    - {id: c, name: '', "
                      "base_url: \"\"}\n"
            << QStringList{"a|||manual|∅|∅", "b|||manual|∅|∅", "c|||manual|∅|∅"} << "a";
        // Here empty and null differ: '' stays an empty text and prints nothing after the last
        // bar, while null or a missing key prints ∅. A manual source does not clear the project
        // fields.
        QTest::newRow("project fields kept as given, also on a manual entry")
            << head + "    - {id: a, halvo_project_id: p, halvo_project_name: ''}\n    - {id: b, "
                      "halvo_project_id: null}\n"
            << QStringList{"a|||manual|p|", "b|||manual|∅|∅"} << "a";
        // Each field takes its own fallback: id "null", name and base_url empty, source manual,
        // project fields none. A list of one is not unwrapped, so [halvo] does not count as halvo.
        QTest::newRow("a list or mapping where a text belongs counts as missing")
            << "varnholt_vek:\n  active_workspace_id: [a]\n  workspaces:\n"
               "    - {id: [a], name: {x: 1}, base_url: [u], source: [halvo], halvo_project_id: [p]}\n"
            << QStringList{"null|||manual|∅|∅"} << "∅";
        // An explicit tag outweighs the look of the scalar: !!null makes the quoted '' count as no
        // active id, and !!str 5 is the name "5".
        QTest::newRow("tags: !!str null is a text, !!null is none")
            << "varnholt_vek:\n  active_workspace_id: !!null ''\n  workspaces:\n    - {id: !!str null, name: "
               "!!str 5}\n"
            << QStringList{"null|5||manual|∅|∅"} << "∅";
        // The anchors sit under a top-level key outside varnholt_vek, which the reader otherwise
        // ignores. *b stands for a whole entry, *n for a single text, used both as a name and as
        // the active id.
        QTest::newRow("aliases are followed")
            << "base: &b {id: a, name: &n N, base_url: u}\nvarnholt_vek:\n  active_workspace_id: *n\n"
               "  workspaces: [*b, {id: c, name: *n}]\n"
            << QStringList{"a|N|u|manual|∅|∅", "c|N||manual|∅|∅"} << "N";
        QTest::newRow("active id written as bare null")
            << "varnholt_vek:\n  active_workspace_id: null\n  workspaces: []\n"
            << QStringList{} << "∅";
        QTest::newRow("active id missing") << "varnholt_vek:\n  workspaces: [{id: a}]\n"
                                           << QStringList{"a|||manual|∅|∅"} << "∅";
        // The quotes make the difference from the bare null above. The row also leaves out
        // "workspaces", which gives an empty list.
        QTest::newRow("active id quoted \"null\" is the text null")
            << "varnholt_vek:\n  active_workspace_id: \"null\"\n"
            << QStringList{} << "null";
        QTest::newRow("active id a number") << "varnholt_vek:\n  active_workspace_id: 5\n"
                                            << QStringList{} << "5";
        QTest::newRow("workspaces null: none, active id still read")
            << "varnholt_vek:\n  active_workspace_id: a\n  workspaces:\n"
            << QStringList{} << "a";
        // The mapping is not taken for a single entry b, and the active id is still read next to
        // it.
        QTest::newRow("workspaces a mapping")
            << "varnholt_vek:\n  active_workspace_id: a\n  workspaces: {id: b}\n"
            << QStringList{} << "a";
        QTest::newRow("varnholt_vek an empty mapping") << "varnholt_vek: {}\n" << QStringList{} << "∅";
    }

    // Leaves the readable flag alone: a row such as "workspaces a mapping" yields content although
    // the file is flagged, which workspacesOfTheWrongKindFlagTheFile checks.
    void readingRules()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, workspaces);
        QFETCH(QString, active);
        const auto read = workspaces_yaml::fromYamlText(text.toUtf8());
        QCOMPARE(describe(read.content.workspaces), workspaces);
        // Puts ∅ in place of a missing id, so that none and an empty text stay distinct; no row
        // may use ∅ as a real id.
        QCOMPARE(read.content.activeWorkspaceId.value_or(u"∅"_qs), active);
    }

    // A "workspaces" holding something else than a list would be lost by the next save: the file
    // reads by rule 3 but is flagged for setting aside. Other shapes are covered by the store test.
    void workspacesOfTheWrongKindFlagTheFile()
    {
        QVERIFY(!workspaces_yaml::fromYamlText("varnholt_vek:\n  workspaces: {id: b}\n").readable);
        QVERIFY(!workspaces_yaml::fromYamlText("varnholt_vek:\n  workspaces: text\n").readable);
        // A null or absent list holds nothing that a save could lose, so these two stay readable.
        QVERIFY(workspaces_yaml::fromYamlText("varnholt_vek:\n  workspaces:\n").readable);
        QVERIFY(workspaces_yaml::fromYamlText("varnholt_vek: {}\n").readable);
    }

    // A key that is no text (a list, a mapping, null) makes the file unreadable, as a repeated key
    // does: such a file is set aside by the next save rather than read in part.
    void keysThatAreNoTextMakeTheFileUnreadable()
    {
        // The "? [x] : y" form gives a list as key, here inside a workspace entry, so the rule
        // reaches below the top levels.
        QVERIFY(!workspaces_yaml::fromYamlText("varnholt_vek:\n  workspaces: [{id: a, ? [x] : y}]\n").readable);
        QVERIFY(!workspaces_yaml::fromYamlText("varnholt_vek:\n  ~: x\n  workspaces: [{id: a}]\n").readable);
        // A number as key passes, because it is read as its text "5", whereas ~ above is a null.
        QVERIFY(workspaces_yaml::fromYamlText("varnholt_vek:\n  5: x\n  workspaces: [{id: a}]\n").readable);
    }

    // Reads through the meta-object, as QML does, so a renamed property or one that gained a
    // setter fails here even if the C++ members still work.
    void workspaceIsAReadOnlyQmlValueType()
    {
        const Workspace halvo{u"i"_qs, u"Loja"_qs, u"u"_qs, WorkspaceSource::Halvo, u"p"_qs, u"Projeto"_qs};
        const Workspace plain{u"j"_qs, u"N"_qs, u"v"_qs, WorkspaceSource::Manual, std::nullopt, std::nullopt};
        const QMetaObject &meta = Workspace::staticMetaObject;
        // An unknown name gives index -1 and thus an invalid property. That case and a writable
        // property return a marker text, which matches no expected value and shows up in the
        // failure message.
        const auto value = [&meta](const Workspace &w, const char *name) {
            const QMetaProperty property = meta.property(meta.indexOfProperty(name));
            if (!property.isValid() || property.isWritable())
                return QVariant(u"not a read-only property"_qs);
            return property.readOnGadget(&w);
        };
        QCOMPARE(value(halvo, "id"), QVariant(u"i"_qs));
        QCOMPARE(value(halvo, "name"), QVariant(u"Loja"_qs));
        QCOMPARE(value(halvo, "baseUrl"), QVariant(u"u"_qs));
        QCOMPARE(value(halvo, "isHalvo"), QVariant(true));
        QCOMPARE(value(halvo, "halvoProjectName"), QVariant(u"Projeto"_qs));
        QCOMPARE(value(halvo, "hasHalvoProjectName"), QVariant(true));
        QCOMPARE(value(plain, "isHalvo"), QVariant(false));
        // A missing project name reads as an empty string, so hasHalvoProjectName is what tells it
        // from a name that is present but empty.
        QCOMPARE(value(plain, "halvoProjectName"), QVariant(QString()));
        QCOMPARE(value(plain, "hasHalvoProjectName"), QVariant(false));
    }
};

QTEST_GUILESS_MAIN(WorkspacesYamlTest)
#include "tst_workspaces_yaml.moc"
