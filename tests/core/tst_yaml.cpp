// Core's YAML layer on its own: what text reads as (core schema or text), what it costs and where
// reading stops, how a scalar is quoted, and which bytes are YAML at all.
#include "core/yaml/yaml_printable.h"
#include "core/yaml/yaml_quoted_scalar.h"
#include "core/yaml/yaml_tree_reader.h"

#include <QTest>

using namespace vek;
using Json = nlohmann::ordered_json;

// Qt Test runs each private slot once for every row its _data twin adds and fetches the columns by
// name, so a column's name and type must agree in both. The expected messages are the reader's own
// Portuguese texts, matched by a part of them; values are matched as compact JSON.
class TstYaml : public QObject
{
    Q_OBJECT

private slots:
    // What YAML text reads as, aliases expanded under the budget; limits of 0 are the defaults.
    void yamlValues_data()
    {
        QTest::addColumn<QByteArray>("yaml");
        QTest::addColumn<qint64>("nodes");
        QTest::addColumn<qint64>("text");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("value");   // compact JSON; empty: it fails
        QTest::addColumn<QString>("failure"); // part of the failure

        const auto row = [](const char *name, const QByteArray &yaml, const char *value, qint64 nodes = 0,
                            qint64 text = 0, int depth = 0) {
            QTest::newRow(name) << yaml << nodes << text << depth << QString::fromUtf8(value) << QString();
        };
        // Leaves value empty, which marks the row as one that must fail. No readable document
        // collides with that mark, since even an empty string dumps as two quotes.
        const auto refused = [](const char *name, const QByteArray &yaml, const QString &failure,
                                qint64 nodes = 0, qint64 text = 0, int depth = 0) {
            QTest::newRow(name) << yaml << nodes << text << depth << QString() << failure;
        };
        // An integer past the signed 64-bit range is kept while it fits unsigned (l is 2^63); m is
        // too large for that and becomes a double. Hexadecimal stays text, and a tag overrides the
        // look of a scalar: !!str 7 is "7".
        row("core schema",
            "a: ~\nb: Null\nc: TRUE\nd: False\ne: -0\nf: 1.5e3\ng: 0x10\nh: 'true'\ni: \"1\"\nj: !!str 7\n"
            "k: |\n  t\nl: 9223372036854775808\nm: 12345678901234567890123\nn: !!int 7\no: ''\np:\n",
            R"({"a":null,"b":null,"c":true,"d":false,"e":0,"f":1500.0,"g":"0x10","h":"true","i":"1","j":"7",)"
            R"("k":"t\n","l":9223372036854775808,"m":1.2345678901234568e+22,"n":7,"o":"","p":null})");
        row("no merge keys", "<<: {a: 1}\nb: 2\n", R"({"<<":{"a":1},"b":2})");
        row("aliases", "a: &x [1, {k: &y v}]\nb: *x\nc: *y\nd: [*x, *x]\n",
            R"({"a":[1,{"k":"v"}],"b":[1,{"k":"v"}],"c":"v","d":[[1,{"k":"v"}],[1,{"k":"v"}]]})");
        // The space before the colon is needed: a colon may be part of an alias name, so "*k:"
        // would not name k.
        row("alias as a key", "a: &k name\n*k : 2\n", R"({"a":"name","name":2})");
        // The alias is expanded before keys are compared: *k stands for "a", which the mapping
        // already has.
        refused("alias repeating a key", "a: &k a\n*k : 2\n", u"repete a chave \"a\""_qs);
        row("anchor named again", "a: &x 1\nb: *x\nc: &x 2\nd: *x\n", R"({"a":1,"b":1,"c":2,"d":2})");
        // An alias takes the latest anchor before it in the text. The inner &x follows the outer
        // one, so b is "v" and not the mapping.
        row("anchor named again inside", "a: &x {k: &x v}\nb: *x\n", R"({"a":{"k":"v"},"b":"v"})");
        refused("alias before its anchor", "a: *x\nb: &x 1\n", u"alias YAML sem âncora"_qs);
        // The alias refers to the list that contains it, so its expansion has no natural end; the
        // default depth of 200 stops it.
        refused("alias inside its anchor", "a: &x [1, {k: *x}]\n", u"aninha mais de 200 níveis"_qs);
        // Each round adds 3000 bytes of text, so here the text budget runs out before 200 levels
        // are reached.
        refused("alias inside its anchor, long text", "a: &x ['" + QByteArray(3000, 't') + "', *x]\n",
                u"além do limite de texto"_qs);
        refused("key that is a list", "? [a]\n: v\n", u"chave que não é texto"_qs);
        QByteArray many;
        for (int i = 0; i < 20; ++i)
            many += "k" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\n";
        refused("repeated key in a long mapping", many + "k17: x\n", u"repete a chave \"k17\""_qs);
        // The quoted text and the plain number both become the JSON key "200", so they count as a
        // repeat.
        refused("number and text key in a long mapping", many + "'200': a\n200: b\n",
                u"repete a chave \"200\""_qs);

        // a: (2 nodes, 1 byte) [1, 2] (3 nodes, 2 bytes); b: (1 node, 1 byte) and the copy again
        const QByteArray copied = "a: &x [1, 2]\nb: *x\n";
        const char *copiedValue = R"({"a":[1,2],"b":[1,2]})";
        // The parts sum to 2 + 3 + 1 + 3 = 9 nodes and 1 + 2 + 1 + 2 = 6 bytes. Both limits are
        // inclusive: exactly 9 or 6 passes, and one less is refused.
        row("copy within the node budget", copied, copiedValue, 9);
        refused("copy past the node budget", copied, u"além do limite de nós"_qs, 8);
        row("copy within the text budget", copied, copiedValue, 0, 6);
        refused("copy past the text budget", copied, u"além do limite de texto"_qs, 0, 5);
        // Depth counts collections, not scalars: the root mapping, b's list and the two copied
        // lists make 4. The part under a makes only 3, so with a limit of 3 it is the copy that
        // crosses it.
        const QByteArray deeper = "a: &a [[1]]\nb: [*a]\n";
        row("copy within the depth", deeper, R"({"a":[[1]],"b":[[[1]]]})", 0, 0, 4);
        refused("copy past the depth", deeper, u"aninha mais de 3 níveis"_qs, 0, 0, 3);

        // libfyaml's document loader took 63 nested collections and refused 64.
        row("63 levels", QByteArray(63, '[') + QByteArray(63, ']'),
            (std::string(63, '[') + std::string(63, ']')).c_str());
        refused("64 levels", QByteArray(64, '[') + QByteArray(64, ']'), u"não é YAML nem JSON"_qs);

        refused("empty", "", u"não é YAML nem JSON"_qs);
        refused("comment alone", "# nada\n", u"não é YAML nem JSON"_qs);
        row("empty document", "---\n", "null");
        row("document end", "a: 1\n...\n", R"({"a":1})");
        refused("second document", "a: 1\n--- b\n", u"mais de um documento"_qs);
        // Whether the text is YAML is said before what its value would cost.
        const QByteArray bomb = "a: &a [x, x]\nb: &b [*a, *a]\nc: [*b, *b, *b]\n";
        // Fully expanded this is 36 nodes: 1 for the root, 4 for a, 8 for b and 23 for c. The next
        // two rows keep the budget of 12, so they would cross it as well, and check that the
        // syntax or document error is the one reported.
        refused("expansion past the budget", bomb, u"além do limite de nós"_qs, 12);
        refused("expansion past the budget, then broken text", bomb + "z: [\n", u"não é YAML nem JSON"_qs,
                12);
        refused("expansion past the budget, then a document", bomb + "---\nz: 1\n",
                u"mais de um documento"_qs, 12);
    }

    void yamlValues()
    {
        QFETCH(QByteArray, yaml);
        QFETCH(qint64, nodes);
        QFETCH(qint64, text);
        QFETCH(int, depth);
        QFETCH(QString, value);
        QFETCH(QString, failure);
        YamlLimits limits;
        if (nodes)
            limits.nodes = nodes;
        // Zero is passed on as it is, unlike the other two limits. Rows that give no text budget
        // still expect their text to be read, so the reader must not take 0 as room for no bytes.
        limits.textBytes = text;
        if (depth)
            limits.depth = depth;
        YamlFailure why;
        const std::optional<Json> read = YamlTreeReader::read(yaml, &why, limits);
        if (value.isEmpty()) {
            QVERIFY2(!read, read ? read->dump().c_str() : "");
            QVERIFY2(why.text.contains(failure), qPrintable(why.text));
        } else {
            QVERIFY2(read, qPrintable(why.text));
            // ordered_json keeps insertion order and dump() tells 0 from 0.0, so this also checks
            // the order of the keys and whether a number was read as an integer.
            QCOMPARE(QString::fromStdString(read->dump()), value);
        }
    }

    // Every scalar as its text, null the one exception: what the workspaces file reads with.
    void scalarsAsText_data()
    {
        QTest::addColumn<QByteArray>("yaml");
        QTest::addColumn<QString>("value");
        QTest::newRow("numbers and booleans as written")
            << QByteArray("a: 3.50\nb: 0x10\nc: TRUE\nd: -0\n") << R"({"a":"3.50","b":"0x10","c":"TRUE","d":"-0"})";
        QTest::newRow("null words, plain only")
            << QByteArray("a: ~\nb: Null\nc:\nd: 'null'\ne: \"\"\n") << R"({"a":null,"b":null,"c":null,"d":"null","e":""})";
        QTest::newRow("tags: !!null is none whatever the text, any other tag keeps the text")
            << QByteArray("a: !!null x\nb: !!str null\nc: !!int 7\nd: !other ~\n") << R"({"a":null,"b":"null","c":"7","d":"~"})";
        QTest::newRow("keys as text") << QByteArray("5: a\ntrue: b\n") << R"({"5":"a","true":"b"})";
    }

    void scalarsAsText()
    {
        QFETCH(QByteArray, yaml);
        QFETCH(QString, value);
        YamlFailure why;
        const std::optional<Json> read = YamlTreeReader::read(yaml, &why, YamlLimits{}, YamlScalars::Text);
        QVERIFY2(read, qPrintable(why.text));
        QCOMPARE(QString::fromStdString(read->dump()), value);
    }

    // A refusal says where the text went wrong: the first byte that is no YAML, libfyaml's place
    // for a syntax error, or the node that crossed a limit or broke a rule.
    void failuresNameTheirPlace_data()
    {
        QTest::addColumn<QByteArray>("yaml");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // Lines and columns count from 1: in "b: x" the x is column 4, so the DEL after it is
        // column 5.
        QTest::newRow("DEL") << QByteArray("a: 1\nb: x\x7fy\n") << u"não é YAML nem JSON"_qs << 2 << 5;
        QTest::newRow("C1 control") << QByteArray("a: \xC2\x9F\n") << u"não é YAML nem JSON"_qs << 1 << 4;
        QTest::newRow("U+FFFE") << QByteArray("a:\n  - \xEF\xBF\xBE\n") << u"não é YAML nem JSON"_qs << 2 << 5;
        QTest::newRow("Latin-1") << QByteArray("a: ol\xE1\n") << u"não é YAML nem JSON"_qs << 1 << 6;
        QTest::newRow("NUL") << QByteArray("a: 1\0", 5) << u"não é YAML nem JSON"_qs << 1 << 5;
        QTest::newRow("unclosed flow") << QByteArray("a: 1\nb: [\n") << u"não é YAML nem JSON"_qs << 3 << 1;
        QTest::newRow("duplicate key") << QByteArray("a: 1\nb:\n  c: 2\n  c: 3\n") << u"repete a chave \"c\""_qs << 4
                                       << 3;
        QTest::newRow("second document") << QByteArray("a: 1\n--- b\n") << u"mais de um documento"_qs << 2 << 1;
        QTest::newRow("alias without anchor") << QByteArray("a: 1\nb: *x\n") << u"alias YAML sem âncora"_qs << 2 << 4;
        // There is no byte to point at, so line and column are both 0.
        QTest::newRow("empty") << QByteArray() << u"não é YAML nem JSON"_qs << 0 << 0;
    }

    void failuresNameTheirPlace()
    {
        QFETCH(QByteArray, yaml);
        QFETCH(QString, failure);
        QFETCH(int, line);
        QFETCH(int, column);
        YamlFailure why;
        QVERIFY(!YamlTreeReader::read(yaml, &why));
        QVERIFY2(why.text.contains(failure), qPrintable(why.text));
        QCOMPARE(why.line, line);
        QCOMPARE(why.column, column);
    }

    void scalarsAreQuotedAndEscaped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain text") << u"Loja"_qs << u"\"Loja\""_qs;
        QTest::newRow("empty") << QString() << u"\"\""_qs;
        QTest::newRow("quote and backslash (escaped by the writer)")
            << u"Equipe \"Alfa\" \\ QA"_qs << u"\"Equipe \\\"Alfa\\\" \\\\ QA\""_qs;
        // The value is a backslash and a quote. Each is escaped on its own, giving four characters
        // between the outer quotes; escaping quotes first and backslashes after would double the
        // backslash just added.
        QTest::newRow("backslash before quote") << u"\\\""_qs << u"\"\\\\\\\"\""_qs;
        QTest::newRow("line feed, carriage return, tab") << u"a\nb\r\nc\td"_qs << u"\"a\\nb\\r\\nc\\td\""_qs;
        QTest::newRow("other C0, DEL, C1")
            << QString(QChar(0)) + QChar(1) + QChar(0x1B) + QChar(0x7F) + QChar(0x85) + QChar(0x9F)
            << u"\"\\x00\\x01\\x1B\\x7F\\x85\\x9F\""_qs;
        QTest::newRow("LS, PS, BOM, U+FFFE, U+FFFF")
            << QString(QChar(0x2028)) + QChar(0x2029) + QChar(0xFEFF) + QChar(0xFFFE) + QChar(0xFFFF)
            << u"\"\\u2028\\u2029\\uFEFF\\uFFFE\\uFFFF\""_qs;
        QTest::newRow("non-ASCII and emoji unchanged")
            << u"ção Ü 日本 🌐 \u00A0"_qs << u"\"ção Ü 日本 🌐 \u00A0\""_qs;
        QTest::newRow("YAML syntax inside stays text")
            << u"- a: 'b' #c &d *e !f {[]} ---"_qs << u"\"- a: 'b' #c &d *e !f {[]} ---\""_qs;
    }

    void scalarsAreQuotedAndEscaped()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        // The prefix shows that the function appends to what is there, and it makes the result a
        // mapping whose x can be read back.
        std::string out = "x: ";
        appendYamlQuoted(out, value.toStdString());
        QCOMPARE(QString::fromStdString(out), u"x: "_qs + written);
        // What is written reads back as the same text.
        YamlFailure why;
        const std::optional<Json> read = YamlTreeReader::read(QByteArray::fromStdString(out), &why);
        QVERIFY2(read, qPrintable(why.text));
        QCOMPARE(QString::fromStdString(read->at("x").get<std::string>()), value);
    }

    void printableUtf8Check_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ASCII with tab, LF, CR") << QByteArray("a\tb\r\nc") << true;
        QTest::newRow("2, 3 and 4 byte forms")
            << QByteArray("\xC3\xA7 \xE2\x82\xAC \xF0\x9F\x8C\x90") << true;
        // Both pass this check although the quoting rows above expect the writer to escape them.
        QTest::newRow("NEL and BOM") << QByteArray("\xC2\x85\xEF\xBB\xBF") << true;
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
        QTest::newRow("C0 control") << QByteArray("a\x01") << false;
        QTest::newRow("DEL") << QByteArray("a\x7F") << false;
        QTest::newRow("C1 control") << QByteArray("\xC2\x9F") << false;
        QTest::newRow("lone continuation byte") << QByteArray("a\x80") << false;
        QTest::newRow("Latin-1 byte") << QByteArray("ol\xE1") << false;
        QTest::newRow("truncated at the end") << QByteArray("a\xE2\x82") << false;
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false;
        // These bytes would decode to U+D800, and those of the next row to U+110000: they follow
        // the bit pattern of UTF-8 but stand for no character.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBF") << false;
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFEv\0", 4) << false;
    }

    void printableUtf8Check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QCOMPARE(isYamlPrintableUtf8(bytes), accepted);
    }
};

// The tests need only a core application, no window system. The moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstYaml)
#include "tst_yaml.moc"
