#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vek {

namespace json {
class AnswerObject;
}

// The signed-in user, as login returns it.
struct VekSession
{
    Q_GADGET
    QML_VALUE_TYPE(vekSession)
    // The token is deliberately not a property: nothing drawn needs it, and a secret that QML
    // can reach can end up in a console.log.
    Q_PROPERTY(QString email READ qmlEmail CONSTANT)
    Q_PROPERTY(QString name READ qmlName CONSTANT)
    Q_PROPERTY(bool hasName READ hasName CONSTANT)

public:
    QString id;
    QString token;
    QString email;
    std::optional<QString> corporationId;
    std::optional<QString> name;
    std::optional<QString> avatarUrl;

    static VekSession fromJson(const nlohmann::ordered_json &object);
    static VekSession fromAnswer(const json::AnswerObject &object);

    bool operator==(const VekSession &) const = default;

    QString qmlEmail() const { return email; }
    QString qmlName() const { return name.value_or(QString()); }
    bool hasName() const { return name.has_value(); }
};

size_t qHash(const VekSession &session, size_t seed = 0);

} // namespace vek
