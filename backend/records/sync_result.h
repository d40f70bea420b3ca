/*
 * Holds the counts, status and error of one run as a value shared by C++ and QML. C++ uses the
 * fields directly, while QML goes through constant properties whose getters flatten the optional
 * error to a plain string, so hasError is what tells an absent error from an empty one. Equality
 * compares all the fields.
 */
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

// The outcome of one synchronisation run. A failed run is an answer, not a failure.
struct SyncResult
{
    Q_GADGET
    QML_VALUE_TYPE(syncResult)
    Q_PROPERTY(qint64 created READ qmlCreated CONSTANT)
    Q_PROPERTY(qint64 updated READ qmlUpdated CONSTANT)
    Q_PROPERTY(qint64 deactivated READ qmlDeactivated CONSTANT)
    Q_PROPERTY(QString status READ qmlStatus CONSTANT)
    Q_PROPERTY(QString error READ qmlError CONSTANT)
    Q_PROPERTY(bool hasError READ hasError CONSTANT)
    Q_PROPERTY(bool isSuccess READ isSuccess CONSTANT)

public:
    qint64 created = 0;
    qint64 updated = 0;
    qint64 deactivated = 0;
    QString status = QStringLiteral("FAILED"); // a run that does not say it succeeded did not
    std::optional<QString> error;

    static SyncResult fromJson(const nlohmann::ordered_json &object);
    static SyncResult fromAnswer(const json::AnswerObject &object);

    // An exact, case-sensitive match on the status alone: "success" does not count, and a set
    // error does not turn a "SUCCESS" into a failure.
    bool isSuccess() const { return status == QStringLiteral("SUCCESS"); }

    bool operator==(const SyncResult &) const = default;

    qint64 qmlCreated() const { return created; }
    qint64 qmlUpdated() const { return updated; }
    qint64 qmlDeactivated() const { return deactivated; }
    QString qmlStatus() const { return status; }
    QString qmlError() const { return error.value_or(QString()); }
    bool hasError() const { return error.has_value(); }
};

size_t qHash(const SyncResult &result, size_t seed = 0);

} // namespace vek
