#pragma once

#include <QString>

#include <chrono>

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

} // namespace vek::mock
