#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek {

// How much a route text may stray from the form an OpenAPI document names an operation by.
enum class RouteReading
{
    // An OpenAPI operation: one of its eight methods in upper case, one space, and a path template
    // from the root with nothing blank or invisible, no query or fragment, and parameters {name}
    // of plain names, each named once. What a document's path keys must be.
    Strict,
    // A route as people write it and the mock server serves it: a method of ASCII letters in any
    // case, blanks around and between, parameters written {id} or :id, and a query or fragment
    // after the path left off ("get /pedidos/:id?expand=itens").
    Lenient,
};

// A REST contract's route, read from its pathOrOperation ("GET /pedidos/{id}"). Export, import
// and the mock server read it here, so what the mock serves is what an export lists as an
// operation.
struct RestRoute
{
    // The text between two slashes. A parameter is a whole segment written {name} or :name, and
    // stands for any one segment of a request's path.
    struct Segment
    {
        QString text; // the literal text, or the parameter's name
        bool isParameter = false;

        bool operator==(const Segment &) const = default;
    };

    QString method;          // upper case: "GET"
    QString path;            // as written, without query or fragment: "/pedidos/:id"
    QList<Segment> segments; // empty ones left out: "/pedidos/" and "//pedidos" have one

    static std::optional<RestRoute> read(const QString &text, RouteReading reading);

    // The path as an OpenAPI template: each :name segment written {name}.
    QString templatePath() const;
    // This route as an OpenAPI document holds an operation: read strictly from the method and the
    // template path. None when a document cannot hold it: a method outside OpenAPI's eight, a
    // character a template cannot hold, a parameter name that is not plain, one used twice.
    std::optional<RestRoute> asOperation() const;
    // The names in braces in the path, in order: the path parameters an operation declares.
    QStringList parameters() const;
    // "GET /pedidos/{id}": the method and the path as written.
    QString text() const { return method + QLatin1Char(' ') + path; }

    bool operator==(const RestRoute &) const = default;
};

} // namespace vek
