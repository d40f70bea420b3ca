#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vek::openapi {

// Where the reader is in a document, as the stack of members it went into, and the lines of what
// it left out on the way. The place a line names is the text a preview shows ("POST /pedidos,
// resposta "201", exemplo "Aprovado"") made from the labels of the members entered; the same
// stack gives the place's JSON pointer. A member is entered for the time of a scope:
//
//     const DocumentLocation::Entered response = at.enterDetail(code, u"resposta "_qs + quoted(code));
//     ... at.skip(u"externalValue ignorado"_qs) ...
//
// A member behind a `$ref` is named where it is used, not where it is defined.
class DocumentLocation
{
public:
    // Leaves the member it entered when it goes out of scope.
    class [[nodiscard]] Entered
    {
    public:
        ~Entered() { m_location.m_steps.pop_back(); }
        Entered(const Entered &) = delete;
        Entered &operator=(const Entered &) = delete;

    private:
        friend class DocumentLocation;
        explicit Entered(DocumentLocation &location) : m_location(location) {}

        DocumentLocation &m_location;
    };

    // A member the place's text does not show ("content", a media type, "examples").
    Entered enter(std::string key);
    // A member shown by its label alone, whatever was entered before ("Caminho "/a"", "GET /a").
    Entered enterHeading(std::string key, QString label);
    // A member shown after the heading, with a comma ("resposta "200"").
    Entered enterDetail(std::string key, QString label);
    // An item of a list, shown as "[n]" right after the list ("x-vek-contracts[3]").
    Entered enterItem(size_t index);

    // The place as the lines show it.
    QString text() const;
    // The place as a JSON pointer (RFC 6901): "/paths/~1pedidos/post".
    std::string pointer() const;

    // A line "place: what".
    void skip(const QString &what);
    // A line written whole, for the places a line names its own way.
    void skipLine(const QString &line);
    const QStringList &skipped() const { return m_skipped; }

    // A text from the document as a line quotes it: long enough to recognise a path or a key.
    static QString quoted(const QString &text);
    static QString quoted(const std::string &text);

private:
    enum class Shown
    {
        Hidden,
        Heading,
        Detail,
        Item
    };

    struct Step
    {
        std::string key;
        QString label;
        Shown shown;
    };

    Entered push(std::string key, QString label, Shown shown);

    std::vector<Step> m_steps;
    QStringList m_skipped;
};

} // namespace vek::openapi
