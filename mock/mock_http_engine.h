#pragma once

#include "mock/mock_log_entry.h"
#include "mock/mock_route_table.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vek::mock {

// The HTTP side of the mock server, on Boost.Beast with threads of its own; MockServer is its face
// to the UI thread. Requests are answered from the route table in place when they arrive, which
// replaceTable swaps atomically: a request in flight finishes with the table it started with.
// Limits: request line and headers 16 KiB (431), body 1 MiB (413), an idle time after which a
// connection is closed, and a count of open connections past which a new one gets 503. The
// engine only names why it refuses (MockRefusal); the route table words every answer.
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
    // Why the engine could not listen; MockServer words it for the user.
    struct StartFailure
    {
        enum class Reason
        {
            NotLoopback,  // the host is not a literal loopback address
            PortInUse,    // the port, and with nextFreePort the hundred that follow, are taken
            CannotListen, // the system refused for another reason
        };
        Reason reason = Reason::CannotListen;
        uint16_t port = 0;      // the port asked for; for CannotListen, the one that failed
        bool triedNext = false; // PortInUse: the following ports were tried too
        std::string systemText; // CannotListen: the system's own words
    };
    // Called on a serving thread, once for every request answered or refused: keep it short.
    using LogSink = std::function<void(MockLogEntry &&)>;

    static constexpr size_t headerLimit = 16 * 1024;
    static constexpr size_t bodyLimit = 1024 * 1024;

    explicit MockHttpEngine(LogSink sink);
    ~MockHttpEngine();
    MockHttpEngine(const MockHttpEngine &) = delete;
    MockHttpEngine &operator=(const MockHttpEngine &) = delete;

    // Listens and serves; none on success, else why not. The one check that the mock listens on
    // this computer only.
    std::optional<StartFailure> start(const Settings &settings);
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
