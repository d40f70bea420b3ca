#include "ui/json/json_highlighter.h"
#include "ui/json/json_text.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using vek::formatJson;
using vek::jsonProblem;

namespace {

// The foreground the highlighter gave the character at position of block, or an invalid colour.
QColor colourAt(const QTextBlock &block, int position)
{
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (position >= range.start && position < range.start + range.length && range.format.hasProperty(QTextFormat::ForegroundBrush))
            return range.format.foreground().color();
    }
    return QColor();
}

} // namespace

// Checking, formatting and colouring the JSON typed in the shape and body inputs.
class JsonTextTest : public QObject
{
    Q_OBJECT

private slots:
    void problemPointsAtTheFirstFault_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");

        const auto at = [](int line, int column, const char *reason) {
            return QStringLiteral("JSON inválido na linha %1, coluna %2: %3").arg(line).arg(column).arg(QString::fromUtf8(reason));
        };
        // No hint: free text, blank text, and valid JSON however it is spaced.
        QTest::newRow("free text") << QStringLiteral("201: Order\n422: {erro}") << QString();
        QTest::newRow("blank") << QStringLiteral(" \n ") << QString();
        QTest::newRow("a bare number") << QStringLiteral("42,") << QString();
        QTest::newRow("valid") << QStringLiteral("\n  {\"a\": [1, -2.5e-3, true, false, null, \"\\u00e9\\n\"], \"b\": {}}  \n")
                               << QString();
        // Faults, each at the place a reader stops, counted from 1.
        QTest::newRow("missing colon on line 3")
            << QStringLiteral("{\n  \"a\": 1,\n  \"b\" 2\n}") << at(3, 7, "esperava ':' depois do nome do campo");
        QTest::newRow("trailing comma in array") << QStringLiteral("[1,]") << at(1, 4, "esperava um valor");
        QTest::newRow("trailing comma in object")
            << QStringLiteral("{\"a\": 1,}") << at(1, 9, "esperava o nome de um campo entre aspas duplas");
        QTest::newRow("unclosed array inside object")
            << QStringLiteral("{\"a\": [1, 2}") << at(1, 12, "esperava ',' ou ']'");
        QTest::newRow("missing comma in object")
            << QStringLiteral("{\"a\": 1 \"b\": 2}") << at(1, 9, "esperava ',' ou '}'");
        QTest::newRow("misspelt literal")
            << QStringLiteral("{\"a\": tru}") << at(1, 7, "palavra desconhecida (use true, false, null ou texto entre aspas)");
        QTest::newRow("leading zero") << QStringLiteral("[01]") << at(1, 2, "número inválido");
        QTest::newRow("dot without digits") << QStringLiteral("[1.]") << at(1, 2, "número inválido");
        QTest::newRow("single quotes") << QStringLiteral("{'a': 1}") << at(1, 2, "use aspas duplas");
        QTest::newRow("string broken by a line")
            << QStringLiteral("{\"a\": \"x\n\"}") << at(1, 7, "texto entre aspas sem aspas de fechamento");
        QTest::newRow("bad escape") << QStringLiteral("[\"a\\q\"]") << at(1, 4, "escape inválido dentro do texto entre aspas");
        QTest::newRow("short unicode escape")
            << QStringLiteral("[\"\\u12\"]") << at(1, 3, "\\u precisa de quatro dígitos hexadecimais");
        QTest::newRow("text after the end") << QStringLiteral("[1] x") << at(1, 5, "texto depois do fim do JSON");
        QTest::newRow("unclosed at the end")
            << QStringLiteral("{\n  \"a\": [1,\n") << at(3, 1, "o texto termina antes de o JSON ser fechado");
        QTest::newRow("CRLF lines") << QStringLiteral("{\r\n\"a\" 1}") << at(2, 5, "esperava ':' depois do nome do campo");
        // The emoji is two UTF-16 units but one character of the column.
        QTest::newRow("column in characters")
            << QStringLiteral("{\"é😀\": x}") << at(1, 8, "palavra desconhecida (use true, false, null ou texto entre aspas)");
    }

    void problemPointsAtTheFirstFault()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(jsonProblem(text), problem);
    }

    // Nesting far deeper than any call stack would take is read, valid or not, without a crash.
    void deepNestingIsChecked()
    {
        const int depth = 200000;
        const QString open(depth, u'[');
        QCOMPARE(jsonProblem(open + QString(depth, u']')), QString());
        QVERIFY(jsonProblem(open).startsWith(QStringLiteral("JSON inválido na linha 1, coluna 200001:")));
        QCOMPARE(formatJson(open).size(), depth);
    }

    void formatReindentsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");

        QTest::newRow("order, numbers and strings kept")
            << QStringLiteral("{\"b\":1,\"a\":[1.10,1E3,-0.0,12345678901234567890],\"c\":{},\"d\":[ ],"
                              "\"e\":\"x, {y}: \\\"z\\\" \\u00E9\"}")
            << QStringLiteral("{\n"
                              "  \"b\": 1,\n"
                              "  \"a\": [\n"
                              "    1.10,\n"
                              "    1E3,\n"
                              "    -0.0,\n"
                              "    12345678901234567890\n"
                              "  ],\n"
                              "  \"c\": {},\n"
                              "  \"d\": [],\n"
                              "  \"e\": \"x, {y}: \\\"z\\\" \\u00E9\"\n"
                              "}");
        QTest::newRow("odd spacing and nesting")
            << QStringLiteral("\n   [ [ [\n] ] , {\"a\"\n:\tnull} ]  \n")
            << QStringLiteral("[\n  [\n    []\n  ],\n  {\n    \"a\": null\n  }\n]");
        QTest::newRow("duplicate members kept") << QStringLiteral("{\"a\":1,\"a\":2}")
                                                << QStringLiteral("{\n  \"a\": 1,\n  \"a\": 2\n}");
        // Anything else is handed back untouched.
        QTest::newRow("invalid") << QStringLiteral("{\"a\": 1,}") << QStringLiteral("{\"a\": 1,}");
        QTest::newRow("free text") << QStringLiteral("201: Order") << QStringLiteral("201: Order");
        QTest::newRow("a bare value") << QStringLiteral("  \"x\"  ") << QStringLiteral("  \"x\"  ");
    }

    void formatReindentsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        QCOMPARE(formatJson(text), formatted);
        QCOMPARE(formatJson(formatted), formatted);
    }

    void highlighterColoursTokensPerLine()
    {
        QTextDocument document;
        document.documentLayout(); // as in a text item: without a layout a document reports no changes
        vek::JsonHighlighter highlighter;
        const QColor key(Qt::blue), string(Qt::green), number(Qt::yellow), literal(Qt::cyan), punctuation(Qt::gray);
        highlighter.setKeyColor(key);
        highlighter.setStringColor(string);
        highlighter.setNumberColor(number);
        highlighter.setLiteralColor(literal);
        highlighter.setPunctuationColor(punctuation);
        highlighter.setDocument(&document);
        document.setPlainText(QStringLiteral("{\"k\": \"v\", \"n\": -1.5e2, \"t\": true}\n"
                                             "Order <b>\n"
                                             "  \"open"));

        const QTextBlock first = document.firstBlock();
        QCOMPARE(colourAt(first, 0), punctuation); // {
        QCOMPARE(colourAt(first, 2), key);         // k
        QCOMPARE(colourAt(first, 4), punctuation); // :
        QCOMPARE(colourAt(first, 7), string);      // v
        QCOMPARE(colourAt(first, 16), number);     // -1.5e2
        QCOMPARE(colourAt(first, 21), number);
        QCOMPARE(colourAt(first, 30), literal);    // true
        // Free text keeps the item's own colour; a string still being typed reads as a string.
        const QTextBlock second = first.next();
        for (int i = 0; i < second.length() - 1; ++i)
            QVERIFY2(!colourAt(second, i).isValid(), qPrintable(QString::number(i)));
        QCOMPARE(colourAt(second.next(), 4), string);

        // A changed colour recolours what is already shown.
        highlighter.setKeyColor(Qt::red);
        QCOMPARE(colourAt(document.firstBlock(), 2), QColor(Qt::red));
    }
};

QTEST_MAIN(JsonTextTest)
#include "tst_json_text.moc"
