/*
 * Carries a project's id and name as a value for C++ and QML. The static readers build it from a
 * parsed object, and equality and qHash cover both fields, so a renamed project is a different key
 * from the one stored before.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json_fwd.hpp>

namespace vek {

namespace json {
class AnswerObject;
}

// A project of the signed-in user's corporation. Only ever read.
struct VekProject
{
    Q_GADGET
    QML_VALUE_TYPE(vekProject)
    Q_PROPERTY(QString id READ qmlId CONSTANT)
    Q_PROPERTY(QString name READ qmlName CONSTANT)

public:
    QString id;
    QString name;

    static VekProject fromJson(const nlohmann::ordered_json &object);
    static VekProject fromAnswer(const json::AnswerObject &object);

    bool operator==(const VekProject &) const = default;

    QString qmlId() const { return id; }
    QString qmlName() const { return name; }
};

size_t qHash(const VekProject &project, size_t seed = 0);

} // namespace vek
