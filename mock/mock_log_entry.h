#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace vek::mock {

// One request the mock server answered or refused. Names are empty where no contract or example
// was chosen (no route, a refusal); the path never holds the query string, where clients put keys.
struct MockLogEntry
{
    Q_GADGET
    Q_PROPERTY(QDateTime time MEMBER time CONSTANT)
    Q_PROPERTY(QString method MEMBER method CONSTANT)
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QString contractName MEMBER contractName CONSTANT)
    Q_PROPERTY(QString exampleName MEMBER exampleName CONSTANT)
    Q_PROPERTY(int status MEMBER status CONSTANT)
    Q_PROPERTY(qint64 microseconds MEMBER microseconds CONSTANT)

public:
    QDateTime time; // UTC, when the request had arrived whole
    QString method;
    QString path;
    QString contractName;
    QString exampleName;
    int status = 0;
    qint64 microseconds = 0; // from the request read to the answer written

    bool operator==(const MockLogEntry &) const = default;
};

} // namespace vek::mock
