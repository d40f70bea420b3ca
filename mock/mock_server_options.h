#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace vek::mock {

// How the mock server listens. The defaults are the product's; tests shorten the idle time.
struct MockServerOptions
{
    // A loopback address only: 127.0.0.1 (or another of 127.0.0.0/8), ::1, or "localhost".
    QString host = QStringLiteral("127.0.0.1");
    // 0 takes any free port. When the port is taken and nextFreePort is set, the next free one
    // of the hundred that follow is taken instead.
    quint16 port = 4010;
    bool nextFreePort = true;
    QString graphqlPath = QStringLiteral("/graphql");
    // A connection that sends nothing for this long is closed, also halfway through a request.
    std::chrono::milliseconds idleTimeout{10'000};
    // Connections open at once; one more is answered 503 and closed.
    int maxConnections = 256;
    int threads = 2;
};

// A port as the user typed it, by the one rule the panel and the command share: a number from 0
// to 65535, 0 meaning any free port. None for anything else.
inline std::optional<quint16> portFromText(const QString &text)
{
    bool number = false;
    const uint port = text.trimmed().toUInt(&number);
    if (!number || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// The rule portFromText applies, as the user reads it when a port is refused.
inline QString portRuleText()
{
    return QStringLiteral("A porta deve ser um número de 0 a 65535 (0: qualquer porta livre)");
}

} // namespace vek::mock
