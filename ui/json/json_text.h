#pragma once

#include <QObject>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// Text that, after leading whitespace, opens an object or an array: the only text the JSON
// inputs give hints about or format. Shapes are free-form, so other text is none of their business.
bool looksLikeJson(QStringView text);

// Empty when text does not look like JSON or is valid JSON; otherwise
// "JSON inválido na linha L, coluna C: reason", counting lines and columns from 1 and columns in
// characters, at the first fault a reader meets.
QString jsonProblem(QStringView text);

// Valid JSON that looks like JSON, indented by two spaces a level, one member or element a line
// and empty objects and arrays kept as {} and []. Only whitespace outside strings changes: member
// order, strings and numbers stay exactly as written. Any other text comes back unchanged.
QString formatJson(const QString &text);

// The functions above for QML.
class JsonText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit JsonText(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool looksLikeJson(const QString &text) const { return vek::looksLikeJson(text); }
    Q_INVOKABLE QString problem(const QString &text) const { return jsonProblem(text); }
    // Replaces text, the content of a text item's document, by formatJson(text) as one edit, so
    // that a single undo brings the text as typed back. False when formatting changes nothing.
    Q_INVOKABLE bool formatIn(QQuickTextDocument *document, const QString &text) const;
};

} // namespace vek
