#include "ui/json/json_highlighter.h"
#include "ui/json/json_input_state.h"
#include "ui/json/json_text.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using vek::formatJson;
using vek::jsonProblem;
using vek::longestLaidOutJson;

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

    // Nesting is read with a stack of its own, valid or not, however deep. Past the depth the
    // formatter indents (each level indents every line inside it, so the formatted text grows
    // with the square of the depth), valid JSON gets a hint naming the limit and formatting
    // leaves it as it is.
    void deepNestingIsBounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");

        const auto nested = [](int depth, const QString &open, const QString &inner, const QString &close) {
            return open.repeated(depth) + inner + close.repeated(depth);
        };
        const auto tooDeep = [](int column) {
            return QStringLiteral("JSON com mais de 100 níveis de aninhamento na linha 1, coluna %1: "
                                  "\"Formatar\" não o reindenta")
                .arg(column);
        };
        const QString array(QStringLiteral("[")), endArray(QStringLiteral("]"));
        QTest::newRow("arrays at the limit") << nested(100, array, QString(), endArray) << QString();
        QTest::newRow("objects at the limit")
            << nested(100, QStringLiteral("{\"a\":"), QStringLiteral("1"), QStringLiteral("}")) << QString();
        QTest::newRow("one past the limit") << nested(101, array, QString(), endArray) << tooDeep(101);
        QTest::newRow("a few thousand deep")
            << nested(3000, QStringLiteral("{\"a\":"), QStringLiteral("1"), QStringLiteral("}")) << tooDeep(501);
        QTest::newRow("two hundred thousand deep") << nested(200000, array, QString(), endArray) << tooDeep(101);
        // A mistake anywhere is the better hint than the depth.
        QTest::newRow("deep and unclosed")
            << array.repeated(200000)
            << QStringLiteral("JSON inválido na linha 1, coluna 200001: o texto termina antes de o JSON ser fechado");
        QTest::newRow("deep, then a mistake")
            << nested(200, array, QString(), endArray) + QStringLiteral(" x")
            << QStringLiteral("JSON inválido na linha 1, coluna 402: texto depois do fim do JSON");
    }

    void deepNestingIsBounded()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(jsonProblem(text), problem);
        const QString formatted = formatJson(text);
        if (!problem.isEmpty()) {
            QCOMPARE(formatted, text);
            return;
        }
        QCOMPARE(jsonProblem(formatted), QString());
        QCOMPARE(formatJson(formatted), formatted);
        // One line a token at most, each indented by at most two spaces a level.
        QVERIFY(formatted.size() <= text.size() * (2 * vek::deepestFormattedNesting + 3));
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

    // A read-only view lays out at most the first longestLaidOutJson characters, and says so.
    void largeTextIsShownInPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("note");

        const QString limit(longestLaidOutJson, u'x');
        QTest::newRow("at the limit") << limit << limit << QString();
        QTest::newRow("one past") << limit + u'y' << limit
                                  << QStringLiteral("Texto de 30.001 caracteres: mostrando os primeiros 30.000, sem cores. "
                                                    "\"Copiar\" copia o texto inteiro.");
        // An emoji across the cut is left out whole rather than cut in two.
        const QString emoji = QString(longestLaidOutJson - 1, u'x') + QStringLiteral("😀z");
        QTest::newRow("emoji across the cut") << emoji << emoji.left(longestLaidOutJson - 1)
                                              << QStringLiteral("Texto de 30.002 caracteres: mostrando os primeiros 30.000, "
                                                                "sem cores. \"Copiar\" copia o texto inteiro.");
    }

    void largeTextIsShownInPart()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, note);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const vek::JsonText json;
        QCOMPARE(json.shownPart(text), shown);
        QCOMPARE(json.shownNote(text), note);
    }

    // A text the input lays out is checked at once; a larger one on the thread pool, its hint
    // arriving later, and an answer for a text replaced meanwhile is dropped.
    void inputStateChecksLargeTextOffTheThread()
    {
        vek::JsonInputState state;
        QSignalSpy problems(&state, &vek::JsonInputState::problemChanged);
        state.setText(QStringLiteral("[1,]"));
        QCOMPARE(state.problem(), QStringLiteral("JSON inválido na linha 1, coluna 4: esperava um valor"));
        QVERIFY(!state.large());
        QVERIFY(!state.busy());
        QVERIFY(!state.canFormat());

        // Valid up to its end, where it breaks: a reader has to go through all of it.
        QString broken = QStringLiteral("[") + QStringLiteral("1,").repeated(longestLaidOutJson / 2) + QStringLiteral("x]");
        state.setText(broken);
        QVERIFY(state.large());
        QVERIFY(state.largeNote().startsWith(QStringLiteral("Texto de ")));
        QVERIFY(state.busy());
        QCOMPARE(state.problem(), QString()); // the hint of the text before is gone meanwhile
        QVERIFY(!state.canFormat());
        QTRY_VERIFY(!state.busy());
        QCOMPARE(state.problem(), jsonProblem(broken));
        QVERIFY(state.problem().contains(QStringLiteral("palavra desconhecida")));

        // Replaced before its check is done: the late answer does not land.
        state.setText(broken + u' ');
        state.setText(QStringLiteral("{}"));
        QCOMPARE(state.problem(), QString());
        QTest::qWait(200);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(state.problem(), QString());
        QVERIFY(state.canFormat());
    }

    // Formatting a large text runs on the thread pool and hands the result back; one for a text
    // replaced meanwhile is dropped. The result, taken back by the owner as it comes, is valid
    // JSON by construction and is not checked again.
    void inputStateFormatsLargeTextOffTheThread()
    {
        vek::JsonInputState state;
        QSignalSpy formatted(&state, &vek::JsonInputState::formatted);
        const QString minified = QStringLiteral("[") + QStringLiteral("{\"a\":[1,2]},").repeated(longestLaidOutJson / 12 + 10)
            + QStringLiteral("{}]");
        state.setText(minified);
        QTRY_VERIFY(state.canFormat());
        state.format(nullptr);
        QVERIFY(state.busy());
        QVERIFY(!state.canFormat());
        QTRY_COMPARE(formatted.size(), 1);
        QCOMPARE(formatted.first().first().toString(), formatJson(minified));
        QVERIFY(!state.busy());

        const QString broken = minified.chopped(1) + QStringLiteral(",]");
        state.setText(broken);
        QTRY_VERIFY(!state.busy());
        QVERIFY(!state.problem().isEmpty());
        state.setText(minified);
        QTRY_VERIFY(state.canFormat());
        const auto connection =
            connect(&state, &vek::JsonInputState::formatted, &state, &vek::JsonInputState::setText);
        state.format(nullptr);
        QTRY_COMPARE(formatted.size(), 2);
        disconnect(connection);
        QCOMPARE(state.text(), formatJson(minified));
        QVERIFY(!state.busy());
        QCOMPARE(state.problem(), QString());
        QVERIFY(state.canFormat());
        // The same text given again later, or another, is checked as any text is.
        state.setText(broken);
        QVERIFY(state.busy());
        QTRY_VERIFY(!state.busy());
        QCOMPARE(state.problem(), jsonProblem(broken));
        state.setText(formatJson(minified));
        QVERIFY(state.busy());
        QTRY_VERIFY(!state.busy());
        QCOMPARE(state.problem(), QString());

        state.setText(minified);
        QTRY_VERIFY(state.canFormat());
        state.format(nullptr);
        state.setText(minified + u' ');
        QTRY_VERIFY(!state.busy());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(formatted.size(), 2);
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

        // A changed colour recolours what is already shown, once the event loop runs.
        highlighter.setKeyColor(Qt::red);
        QTRY_COMPARE(colourAt(document.firstBlock(), 2), QColor(Qt::red));
    }

    // A text item's document that already holds a shape when the colouring attaches (a detail
    // view opening, a form opening on a contract) is coloured there and then, so it is never
    // drawn uncoloured, and laid out once for it rather than once per line; the five colours
    // JsonColouring sets after it recolour it once more, not five times.
    void highlighterColoursAFilledDocumentWithOneLayout()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { width: 400; textFormat: TextEdit.PlainText }", QUrl());
        std::unique_ptr<QObject> edit(component.create());
        QVERIFY2(edit, qPrintable(component.errorString()));
        const QString shape =
            formatJson(QStringLiteral("[") + QStringLiteral("{\"id\":1,\"ok\":true},").repeated(200) +
                       QStringLiteral("{}]"));
        auto *quickDocument = edit->property("textDocument").value<QQuickTextDocument *>();
        QVERIFY(quickDocument);
        QTextDocument *document = quickDocument->textDocument();
        int layouts = 0;
        connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, this,
                [&layouts] { ++layouts; });
        // What laying the text out once takes, as the item does when given it.
        edit->setProperty("text", shape);
        QCoreApplication::processEvents();
        const int layoutsOfTheText = layouts;
        QVERIFY(layoutsOfTheText > 0);
        QVERIFY(document->blockCount() > 600);

        layouts = 0;
        vek::JsonHighlighter highlighter;
        highlighter.setKeyColor(Qt::blue);
        highlighter.setQuickDocument(quickDocument);
        const QTextBlock lastMember = document->findBlock(int(shape.lastIndexOf(u"\"ok\"")));
        QCOMPARE(colourAt(lastMember, 4), QColor(Qt::blue));
        QCoreApplication::processEvents();
        QVERIFY2(layouts <= layoutsOfTheText,
                 qPrintable(QStringLiteral("%1 > %2").arg(layouts).arg(layoutsOfTheText)));

        layouts = 0;
        highlighter.setKeyColor(Qt::red);
        highlighter.setStringColor(Qt::green);
        highlighter.setNumberColor(Qt::yellow);
        highlighter.setLiteralColor(Qt::cyan);
        highlighter.setPunctuationColor(Qt::gray);
        QTRY_COMPARE(colourAt(lastMember, 4), QColor(Qt::red));
        QCOMPARE(colourAt(lastMember, 10), QColor(Qt::cyan));
        QCoreApplication::processEvents();
        QVERIFY2(layouts <= layoutsOfTheText,
                 qPrintable(QStringLiteral("%1 > %2").arg(layouts).arg(layoutsOfTheText)));
    }
};

QTEST_MAIN(JsonTextTest)
#include "tst_json_text.moc"
