/*
 * Reads texts such as "GET /users/{id}" into a method, a path and its segments. read picks a
 * strict or a lenient parser and then splits the path for both alike, marking {id} and :id as
 * parameters. asOperation goes the other way round: it rewrites colon parameters as braces and
 * puts the result through the strict reading, so a leniently read route counts as an operation
 * only if it passes there.
 */
#include "backend/records/rest_route.h"

#include <QRegularExpression>

#include <algorithm>

namespace vek {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

const QRegularExpression &braced()
{
    // The name may not contain braces, so in "{a{b}c}" only the inner "{b}" matches.
    static const QRegularExpression parameter(QStringLiteral("\\{([^{}]*)\\}"));
    return parameter;
}

// The path of a strict reading: its parameters plain names, each named once, and no brace
// outside a pair.
bool isTemplate(const QString &path)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    QStringList names;
    QString rest = path;
    for (const QRegularExpressionMatch &p : braced().globalMatch(path)) {
        const QString parameterName = p.captured(1);
        // The pattern needs at least one character, so "{}" fails, as does a name used twice, like
        // "/a/{id}/b/{id}".
        if (!name.match(parameterName).hasMatch() || names.contains(parameterName))
            return false;
        names.append(parameterName);
        rest.replace(p.captured(0), QString());
    }
    // With the pairs removed, a brace left over was unpaired or nested: "/{a{b}c}" leaves "/{ac}"
    // and is refused.
    return !rest.contains(QLatin1Char('{')) && !rest.contains(QLatin1Char('}'));
}

std::optional<RestRoute> readStrict(const QString &text)
{
    // Methods are matched in capitals, with exactly one space before the path; the path itself
    // takes no whitespace, query or fragment.
    static const QRegularExpression pattern(QStringLiteral(
        "^(GET|PUT|POST|DELETE|OPTIONS|HEAD|PATCH|TRACE) (/[^\\s?#\\x00-\\x1f\\x7f-\\x9f]*)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || !isTemplate(match.captured(2)))
        return std::nullopt;
    return RestRoute{match.captured(1), match.captured(2), {}};
}

std::optional<RestRoute> readLenient(QStringView text)
{
    text = trimmed(text);
    qsizetype space = 0;
    while (space < text.size() && !isBlank(text[space]))
        ++space;
    const QStringView word = text.left(space);
    // Any word of ASCII letters passes as a method, so "fetch /a" reads as FETCH here although the
    // strict reading refuses it.
    if (word.isEmpty() || !std::all_of(word.begin(), word.end(), isAsciiLetter))
        return std::nullopt;
    QStringView path = trimmed(text.mid(space));
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    const qsizetype fragment = path.indexOf(QLatin1Char('#'));
    // Cuts at whichever mark comes first: in "/users/:id?x=1#top" the query is at 10 and the
    // fragment at 14, which leaves "/users/:id".
    if (query >= 0 || fragment >= 0)
        path = path.left(query < 0 ? fragment : fragment < 0 ? query : std::min(query, fragment));
    // Blanks are looked for only after the cut, so "/a?x y" reads as "/a", while "/a b" is
    // refused.
    if (path.isEmpty() || path.front() != u'/' || std::any_of(path.begin(), path.end(), isBlank))
        return std::nullopt;
    return RestRoute{word.toString().toUpper(), path.toString(), {}};
}

bool isColonParameter(QStringView segment)
{
    // A lone ":" has no name and stays a literal segment.
    return segment.size() >= 2 && segment.front() == u':';
}

} // namespace

std::optional<RestRoute> RestRoute::read(const QString &text, RouteReading reading)
{
    std::optional<RestRoute> route = reading == RouteReading::Strict ? readStrict(text) : readLenient(text);
    if (!route)
        return std::nullopt;
    // Skipping empty parts makes "/users/" and "/users" give the same segments, though path keeps
    // the difference.
    for (const QStringView segment : QStringView(route->path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment.size() >= 2 && segment.front() == u'{' && segment.back() == u'}')
            route->segments.append(Segment{segment.mid(1, segment.size() - 2).toString(), true});
        else if (isColonParameter(segment))
            route->segments.append(Segment{segment.mid(1).toString(), true});
        else
            route->segments.append(Segment{segment.toString(), false});
    }
    return route;
}

QString RestRoute::templatePath() const
{
    // Empty parts are kept here, so the leading slash and any doubled or trailing one come back on
    // joining: "/users/:id" splits into "", "users" and ":id" and becomes "/users/{id}".
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString &part : parts) {
        if (isColonParameter(part))
            part = QLatin1Char('{') + part.mid(1) + QLatin1Char('}');
    }
    return parts.join(QLatin1Char('/'));
}

std::optional<RestRoute> RestRoute::asOperation() const
{
    // The strict reading can still refuse: "/a/:id/b/:id" becomes a path that names id twice.
    return read(method + QLatin1Char(' ') + templatePath(), RouteReading::Strict);
}

QStringList RestRoute::parameters() const
{
    QStringList names;
    // Looks for braces anywhere in the path, so "/files/{name}.txt" yields name although that
    // segment is literal; colon parameters are listed only after templatePath has rewritten them.
    for (const QRegularExpressionMatch &p : braced().globalMatch(path))
        names.append(p.captured(1));
    return names;
}

} // namespace vek
