/*
 * Holds one example of a contract as a plain value that C++ code fills from JSON and QML reads
 * through constant properties. The fields keep the texts as they arrived, with none distinct from
 * empty; the qml getters flatten none to an empty text and the has flags carry the difference.
 */
#pragma once

#include "core/shown_text.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vek {

namespace json {
// A forward declaration is enough for a reference parameter and spares includers the simdjson
// header.
class AnswerObject;
}

// One named example of a contract: a sample request, a sample response and its HTTP status.
struct ContractExample
{
    // Q_GADGET leaves the access private, hence the public: below even in a struct.
    Q_GADGET
    QML_VALUE_TYPE(contractExample)
    Q_PROPERTY(QString id READ qmlId CONSTANT)
    Q_PROPERTY(QString contractId READ qmlContractId CONSTANT)
    Q_PROPERTY(QString name READ qmlName CONSTANT)
    Q_PROPERTY(QString requestExample READ qmlRequestExample CONSTANT)
    Q_PROPERTY(bool hasRequestExample READ hasRequestExample CONSTANT)
    Q_PROPERTY(QString responseExample READ qmlResponseExample CONSTANT)
    Q_PROPERTY(bool hasResponseExample READ hasResponseExample CONSTANT)
    Q_PROPERTY(QVariant statusCode READ qmlStatusCode CONSTANT)

public:
    // readContractExample fills these with designated initializers: keep their order in step with
    // it and add no constructor.
    QString id;
    QString contractId;
    QString name;
    std::optional<QString> requestExample;
    std::optional<QString> responseExample;
    std::optional<qint64> statusCode;

    static ContractExample fromJson(const nlohmann::ordered_json &object);
    static ContractExample fromAnswer(const json::AnswerObject &object);
    // The ContractExampleInput: id and contractId travel in variables of their own.
    nlohmann::ordered_json toJson() const;

    // Compares the fields as stored, so two examples may differ here and still look alike in QML.
    bool operator==(const ContractExample &) const = default;

    QString qmlId() const { return id; }
    QString qmlContractId() const { return contractId; }
    QString qmlName() const { return shownLine(name); }
    QString qmlRequestExample() const { return requestExample.value_or(QString()); }
    bool hasRequestExample() const { return requestExample.has_value(); }
    QString qmlResponseExample() const { return responseExample.value_or(QString()); }
    bool hasResponseExample() const { return responseExample.has_value(); }
    // null when the example has no status code
    QVariant qmlStatusCode() const { return statusCode ? QVariant(*statusCode) : QVariant(); }
};

size_t qHash(const ContractExample &example, size_t seed = 0);

} // namespace vek
