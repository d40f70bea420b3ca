#pragma once

#include "mock/mock_log_entry.h"
#include "mock/mock_route_table.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek::mock {

// The HTTP side of the mock server, on Boost.Beast with threads of its own; MockServer is its face
// to the UI thread. Requests are answered from the route table in place when they arrive, which
// replaceTable swaps atomically: a request in flight finishes with the table it started with.
// Limits: request line and headers 16 KiB (431), body 1 MiB (413), an idle time after which a
// connection is closed, and a count of open connections past which a new one gets 503.
class MockHttpEngine
{
public:
    struct Settings
    {
        std::string host = "127.0.0.1"; // a literal loopback address
        uint16_t port = 0;
        bool nextFreePort = true;
        std::chrono::milliseconds idleTimeout{10'000};
        int maxConnections = 256;
        int threads = 2;
    };
    // Called on a serving thread, once for every request answered or refused: keep it short.
    using LogSink = std::function<void(MockLogEntry &&)>;

    static constexpr size_t headerLimit = 16 * 1024;
    static constexpr size_t bodyLimit = 1024 * 1024;

    explicit MockHttpEngine(LogSink sink);
    ~MockHttpEngine();
    MockHttpEngine(const MockHttpEngine &) = delete;
    MockHttpEngine &operator=(const MockHttpEngine &) = delete;

    // Listens and serves; empty on success, else why not (in Portuguese, for the user).
    std::string start(const Settings &settings);
    // Closes the port and every connection; waits for the serving threads, whose handlers never
    // block, to return.
    void stop();
    bool isRunning() const;
    uint16_t port() const;

    void replaceTable(std::shared_ptr<const MockRouteTable> table);

private:
    struct Running;
    LogSink m_sink;
    std::atomic<std::shared_ptr<const MockRouteTable>> m_table;
    std::unique_ptr<Running> m_running;
};

} // namespace vek::mock
