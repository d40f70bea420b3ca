/*
 * Keeps a stack of the members entered so far and derives two readings from it on demand: the
 * place as shown text and as a JSON pointer. The entering methods differ only in the label and
 * kind they push; the guard they return pops the stack again. Skipped lines outlive those pops,
 * being stored as finished text.
 */
#include "openapi/document_location.h"

#include "core/shown_text.h"

namespace vek::openapi {

DocumentLocation::Entered DocumentLocation::push(std::string key, QString label, Shown shown)
{
    // The guard's destructor pops whatever step is last, not its own, so guards must end in
    // reverse order of entering.
    m_steps.push_back(Step{std::move(key), std::move(label), shown});
    return Entered(*this);
}

DocumentLocation::Entered DocumentLocation::enter(std::string key)
{
    return push(std::move(key), QString(), Shown::Hidden);
}

DocumentLocation::Entered DocumentLocation::enterHeading(std::string key, QString label)
{
    return push(std::move(key), std::move(label), Shown::Heading);
}

DocumentLocation::Entered DocumentLocation::enterDetail(std::string key, QString label)
{
    return push(std::move(key), std::move(label), Shown::Detail);
}

DocumentLocation::Entered DocumentLocation::enterItem(size_t index)
{
    return push(std::to_string(index), QStringLiteral("[%1]").arg(index), Shown::Item);
}

QString DocumentLocation::text() const
{
    // The last heading hides all before it; with no heading, the text starts at the first step.
    auto from = m_steps.begin();
    for (auto it = m_steps.begin(); it != m_steps.end(); ++it) {
        if (it->shown == Shown::Heading)
            from = it;
    }
    QString text;
    for (auto it = from; it != m_steps.end(); ++it) {
        switch (it->shown) {
        case Shown::Hidden:
            break;
        case Shown::Heading:
        case Shown::Item:
            text += it->label;
            break;
        case Shown::Detail:
            // Without a heading, the first detail gets no leading comma.
            text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + it->label;
            break;
        }
    }
    return text;
}

std::string DocumentLocation::pointer() const
{
    std::string pointer;
    for (const Step &step : m_steps) {
        pointer += '/';
        // One pass per character keeps the added "~" from being escaped again: "a/b~c" becomes
        // "a~1b~0c".
        for (const char c : step.key) {
            if (c == '~')
                pointer += "~0";
            else if (c == '/')
                pointer += "~1";
            else
                pointer += c;
        }
    }
    return pointer;
}

void DocumentLocation::skip(const QString &what)
{
    // The place is read now, while its guards are still alive.
    m_skipped << text() + QStringLiteral(": ") + what;
}

void DocumentLocation::skipLine(const QString &line)
{
    m_skipped << line;
}

QString DocumentLocation::quoted(const QString &text)
{
    return quotedText(text, 120);
}

QString DocumentLocation::quoted(const std::string &text)
{
    return quoted(QString::fromStdString(text));
}

} // namespace vek::openapi
