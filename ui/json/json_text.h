#pragma once

#include <QObject>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// Text that, after leading whitespace, opens an object or an array: the only text the JSON
// inputs give hints about or format. Shapes are free-form, so other text is none of their business.
bool looksLikeJson(QStringView text);

// How deep objects and arrays may nest for formatJson to indent them. Each level indents every
// line inside it by two more spaces, so the formatted text of deep nesting grows with the square
// of the depth; a bound keeps it within a constant factor of the text. Shapes real services
// send nest a few tens of levels at most.
inline constexpr int deepestFormattedNesting = 100;

// Empty when text does not look like JSON or is valid JSON; otherwise
// "JSON inválido na linha L, coluna C: reason", counting lines and columns from 1 and columns in
// characters, at the first fault a reader meets. Valid JSON nested deeper than
// deepestFormattedNesting is reported at the first object or array past that depth.
QString jsonProblem(QStringView text);

// Valid JSON that looks like JSON, indented by two spaces a level, one member or element a line
// and empty objects and arrays kept as {} and []. Only whitespace outside strings changes: member
// order, strings and numbers stay exactly as written. Any other text, and JSON nested deeper than
// deepestFormattedNesting, comes back unchanged.
QString formatJson(const QString &text);

// The longest text the JSON views lay out, in characters. Laying text out, colouring it and
// checking it all take time in proportion to its size on the interface thread; past this size
// that time could freeze the window (bench/json_bench measures it), so a view shows the start of
// a longer text uncoloured, and an input shows a note instead of the text.
inline constexpr qsizetype longestLaidOutJson = 30000;

enum class LargeJsonUse { Show, Edit };

// What a view says in place of what it does not lay out of a text of size characters:
// "Texto de N caracteres: ..." with the numbers in the application's locale.
QString largeJsonNote(qsizetype size, LargeJsonUse use);

// The functions above for QML.
class JsonText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int longestLaidOut READ longestLaidOut CONSTANT)

public:
    explicit JsonText(QObject *parent = nullptr) : QObject(parent) {}

    static int longestLaidOut() { return int(longestLaidOutJson); }

    Q_INVOKABLE bool looksLikeJson(const QString &text) const { return vek::looksLikeJson(text); }
    Q_INVOKABLE bool isLarge(const QString &text) const { return text.size() > longestLaidOutJson; }
    // The part of text a read-only view lays out: all of it, or its first longestLaidOutJson
    // characters (a character outside the BMP is not cut in two).
    Q_INVOKABLE QString shownPart(const QString &text) const;
    // Empty, or for a large text what a read-only view says of the part it shows.
    Q_INVOKABLE QString shownNote(const QString &text) const
    {
        return isLarge(text) ? largeJsonNote(text.size(), LargeJsonUse::Show) : QString();
    }
    Q_INVOKABLE QString problem(const QString &text) const { return jsonProblem(text); }
    // Replaces text, the content of a text item's document, by formatJson(text) as one edit, so
    // that a single undo brings the text as typed back. False when formatting changes nothing.
    Q_INVOKABLE bool formatIn(QQuickTextDocument *document, const QString &text) const;
};

} // namespace vek
