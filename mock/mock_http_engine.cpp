/*
 * Serves mock answers over HTTP on a loopback address. An accept loop gives each socket to a
 * session on its own strand; the session reads a request, asks the current route table for the
 * answer, writes it, logs it, then reads the next request or closes. Pending handlers hold the
 * session's shared_ptr, so a session ends when no handler is left. Sessions refer to state shared
 * through the running server, which is why stopping joins the threads before destroying it. The
 * route table is swapped atomically, but the running server is held without a lock, so calls to
 * start, stop, isRunning and port must not overlap.
 */
#include "mock/mock_http_engine.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <optional>
#include <thread>

namespace vek::mock {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// How long a closing connection may still send what it had in flight before it is dropped: a
// client refused with 413 is usually still sending its body, and closing with unread bytes
// makes the kernel reset the connection, which can lose the answer on the way.
constexpr std::chrono::seconds lingerTime{1};

std::string_view view(beast::string_view text)
{
    return {text.data(), text.size()};
}

// A mark that is not found gives npos, the largest size_t, so min picks the earlier mark or keeps
// the whole target: "/a?k=1#x" gives "/a".
QString pathOf(beast::string_view target)
{
    std::string_view text = view(target);
    return QString::fromUtf8(text.substr(0, std::min(text.find('?'), text.find('#'))));
}

// What every connection of one running server shares.
struct Serving
{
    MockHttpEngine::Settings settings;
    // The sink and the table belong to the engine, which has to outlive the serving threads.
    const MockHttpEngine::LogSink *sink;
    const std::atomic<std::shared_ptr<const MockRouteTable>> *table;
    // Atomic because sessions end on whichever serving thread drops their last handler.
    std::atomic<int> connections{0};
};

class Session : public std::enable_shared_from_this<Session>
{
public:
    // A session refused for being over the limit is not counted, so refusals do not take up places
    // themselves.
    Session(tcp::socket &&socket, Serving &serving, bool counted)
        : m_stream(std::move(socket)), m_serving(serving), m_counted(counted)
    {
        if (m_counted)
            ++m_serving.connections;
    }
    // The place is freed only here, so a connection that is still lingering after its answer
    // counts as open.
    ~Session()
    {
        if (m_counted)
            --m_serving.connections;
    }

    void run()
    {
        // Moves from the acceptor's strand to the session's own. It cannot be done in the
        // constructor, where shared_from_this does not work yet.
        net::dispatch(m_stream.get_executor(), beast::bind_front_handler(&Session::read, shared_from_this()));
    }

    // Past the connection limit: answered at once, without reading what the client sends.
    void refuseOverLimit()
    {
        // Nothing has been read, so the log entry has a time and a status but no method or path.
        net::dispatch(m_stream.get_executor(), [self = shared_from_this()] {
            self->m_entry.time = QDateTime::currentDateTimeUtc();
            self->m_started = Clock::now();
            self->refuse(MockRefusal::OverConnectionLimit, size_t(self->m_serving.settings.maxConnections));
        });
    }

private:
    void read()
    {
        // A parser takes one message only, so each request gets a fresh one. m_buffer is kept,
        // since it may already hold the start of the next request.
        m_parser.emplace();
        m_parser->header_limit(MockHttpEngine::headerLimit);
        m_parser->body_limit(MockHttpEngine::bodyLimit);
        // One deadline for the whole request: a client that trickles a byte now and then is
        // closed as an idle one.
        m_stream.expires_after(m_serving.settings.idleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code error, size_t)
    {
        // Taken once the read has ended, so the logged duration leaves out the time the client
        // took to send.
        m_started = Clock::now();
        m_entry = {};
        m_entry.time = QDateTime::currentDateTimeUtc();
        // A request refused for its body size has complete headers, so its method and path still
        // reach the log.
        if (m_parser->is_header_done()) {
            m_entry.method = QString::fromUtf8(view(m_parser->get().method_string()));
            m_entry.path = pathOf(m_parser->get().target());
        }
        // The two limit errors share the category tested below and must be picked out first, or
        // they would be answered with 400.
        if (error == http::error::header_limit)
            return refuse(MockRefusal::HeadersTooLarge, MockHttpEngine::headerLimit);
        if (error == http::error::body_limit)
            return refuse(MockRefusal::BodyTooLarge, MockHttpEngine::bodyLimit);
        // An error of Beast's HTTP category means malformed input, except for the two that report
        // a client closing the connection; those go to the silent close below.
        if (error && error.category() == http::make_error_code(http::error::bad_method).category() &&
            error != http::error::end_of_stream && error != http::error::partial_message)
            return refuse(MockRefusal::NotHttp);
        if (error) {
            // The client went away, or was idle too long: nothing to answer.
            beast::error_code ignored;
            m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
            m_stream.close();
            return;
        }
        answer();
    }

    void answer()
    {
        // The views in asked point into the parser's message, which stays in place until the next
        // read replaces the parser.
        const auto &request = m_parser->get();
        MockRequest asked{
            .method = view(request.method_string()),
            .target = view(request.target()),
            .body = request.body(),
            .prefer = view(request["Prefer"]),
            .responseCode = view(request["x-mock-response-code"]),
            .responseName = view(request["x-mock-response-name"]),
            .corsRequestMethod = view(request["Access-Control-Request-Method"]),
            .corsRequestHeaders = view(request["Access-Control-Request-Headers"]),
        };
        // Loaded once per request: the shared_ptr keeps this table alive even if replaceTable
        // swaps it meanwhile.
        std::shared_ptr<const MockRouteTable> table = m_serving.table->load();
        MockAnswer answer = table->answer(asked);
        // The names are copied out before the answer is moved into send.
        m_entry.contractName = QString::fromStdString(answer.contractName);
        m_entry.exampleName = QString::fromStdString(answer.exampleName);
        send(std::move(answer), request.version(), request.keep_alive());
    }

    // Answers as HTTP/1.1 and closes, because after a request that was not read whole there is no
    // known point where the next one starts.
    void refuse(MockRefusal why, size_t limit = 0) { send(MockRouteTable::refusal(why, limit), 11, false); }

    void send(MockAnswer answer, unsigned version, bool keepAlive)
    {
        m_entry.status = answer.status;
        // The response is a member because async_write refers to it until onWrite runs. Assigning
        // a new one drops the headers of the previous answer.
        m_response = {};
        m_response.version(version);
        m_response.result(unsigned(answer.status));
        for (const auto &[name, value] : answer.headers)
            m_response.set(name, value);
        m_response.body() = std::move(answer.body);
        m_response.keep_alive(keepAlive);
        // Derives Content-Length from the body, so it has to come after the body is set.
        m_response.prepare_payload();
        m_stream.expires_after(m_serving.settings.idleTimeout);
        http::async_write(m_stream, m_response,
                          beast::bind_front_handler(&Session::onWrite, shared_from_this(), !keepAlive));
    }

    void onWrite(bool close, beast::error_code error, size_t)
    {
        // Logged before the error is looked at, so an answer that could not be delivered is in the
        // log too. The entry is moved away; onRead starts a new one.
        m_entry.microseconds =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_started).count();
        (*m_serving.sink)(std::move(m_entry));
        if (error) {
            m_stream.close();
            return;
        }
        if (!close)
            return read();
        // Closing only the sending side tells the client that the answer is complete, while linger
        // goes on taking in what it still sends.
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once and not renewed by linger, so the whole wait is bounded however much the client
        // sends.
        m_stream.expires_after(lingerTime);
        linger({}, 0);
    }

    void linger(beast::error_code error, size_t)
    {
        // The loop ends here, when the client closes, the time runs out or the connection breaks.
        if (error) {
            m_stream.close();
            return;
        }
        m_stream.async_read_some(net::buffer(m_discard),
                                 beast::bind_front_handler(&Session::linger, shared_from_this()));
    }

    beast::tcp_stream m_stream;
    // Owned by Running, which destroys it after the io_context and the handlers that hold
    // sessions.
    Serving &m_serving;
    bool m_counted;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    http::response<http::string_body> m_response;
    MockLogEntry m_entry;
    Clock::time_point m_started;
    std::array<char, 4096> m_discard;
};

} // namespace

struct MockHttpEngine::Running
{
    // Destroyed after the io_context, whose pending handlers still hold sessions that use it.
    Serving serving;
    // Declared before the acceptor and the timer, which are bound to it and so must be destroyed
    // first.
    net::io_context context;
    tcp::acceptor acceptor;
    net::steady_timer retry;
    std::vector<std::thread> threads;
    uint16_t port = 0;

    // The timer runs on the acceptor's strand, so a retry and an accept handler do not run at the
    // same time.
    Running(const Settings &settings, const LogSink *sink,
            const std::atomic<std::shared_ptr<const MockRouteTable>> *table)
        : serving{settings, sink, table}, context(std::max(1, settings.threads)),
          acceptor(net::make_strand(context)), retry(acceptor.get_executor())
    {}

    void accept()
    {
        // Capturing plain this works because stop joins the threads before Running is destroyed,
        // and handlers still pending then are dropped without being called.
        acceptor.async_accept(net::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
            if (error == net::error::operation_aborted)
                return;
            if (error) {
                // Out of descriptors, most likely: wait a little instead of spinning on it.
                retry.expires_after(std::chrono::milliseconds(50));
                retry.async_wait([this](beast::error_code waited) {
                    if (!waited)
                        accept();
                });
                return;
            }
            // This test and the increment in the Session constructor both run on the acceptor's
            // strand, so between them the count can only fall. With a limit of 256 and 256
            // counted, the next connection is refused.
            bool over = serving.connections >= serving.settings.maxConnections;
            auto session = std::make_shared<Session>(std::move(socket), serving, !over);
            if (over)
                session->refuseOverLimit();
            else
                session->run();
            // Accepts the next connection; without this call the loop would end after one.
            accept();
        });
    }
};

// Begins with an empty table, so a request that arrives before replaceTable finds a table to ask
// and gets its "no route" answer.
MockHttpEngine::MockHttpEngine(LogSink sink)
    : m_sink(std::move(sink)),
      m_table(std::make_shared<const MockRouteTable>(QList<Contract>(), QList<ContractExample>()))
{}

MockHttpEngine::~MockHttpEngine()
{
    stop();
}

// Stops a server already running first, so a failed start leaves none. m_running is set only once
// the new one listens.
std::optional<MockHttpEngine::StartFailure> MockHttpEngine::start(const Settings &settings)
{
    stop();
    beast::error_code error;
    // Parses a literal address without any name lookup, so "localhost" fails here and is reported
    // as NotLoopback.
    net::ip::address address = net::ip::make_address(settings.host, error);
    if (error || !address.is_loopback())
        return StartFailure{StartFailure::Reason::NotLoopback, settings.port, false, {}};
    auto running = std::make_unique<Running>(settings, &m_sink, &m_table);
    tcp::acceptor &acceptor = running->acceptor;
    unsigned port = settings.port;
    // With nextFreePort, 8080 tries up to 8180 and 65500 stops at 65535. Port 0 lets the system
    // choose, so there is no range to walk. The unsigned type keeps ++port from wrapping.
    unsigned last = settings.nextFreePort && port != 0 ? std::min(port + 100, 65535u) : port;
    for (;; ++port) {
        tcp::endpoint endpoint(address, uint16_t(port));
        // An attempt that failed at bind leaves the acceptor open, and it must be closed before it
        // can be opened again.
        if (acceptor.is_open())
            acceptor.close(error);
        acceptor.open(endpoint.protocol(), error);
        if (!error)
            acceptor.set_option(net::socket_base::reuse_address(true), error);
        if (!error && address.is_v6())
            acceptor.set_option(net::ip::v6_only(true), error);
        if (!error)
            acceptor.bind(endpoint, error);
        if (!error)
            acceptor.listen(net::socket_base::max_listen_connections, error);
        if (!error)
            break;
        // A taken port below last passes both tests and the loop goes on; any other error ends the
        // search at once.
        if (error == net::error::address_in_use && port >= last)
            return StartFailure{StartFailure::Reason::PortInUse, settings.port, last > settings.port, {}};
        if (error != net::error::address_in_use)
            return StartFailure{StartFailure::Reason::CannotListen, uint16_t(port), false, error.message()};
    }
    // Read back from the socket, since port 0 has only now become a real number.
    running->port = acceptor.local_endpoint().port();
    // Must come before the threads start: run returns as soon as the context has no work.
    running->accept();
    for (int i = 0; i < std::max(1, settings.threads); ++i)
        running->threads.emplace_back([context = &running->context] { context->run(); });
    m_running = std::move(running);
    return std::nullopt;
}

// Open connections are cut, not finished: their handlers are destroyed with the context. Must not
// be called from the log sink, which runs on a serving thread that would then join itself.
void MockHttpEngine::stop()
{
    if (!m_running)
        return;
    m_running->context.stop();
    for (std::thread &thread : m_running->threads)
        thread.join();
    m_running.reset();
}

bool MockHttpEngine::isRunning() const
{
    return m_running != nullptr;
}

uint16_t MockHttpEngine::port() const
{
    return m_running ? m_running->port : 0;
}

// The table must not be null, since sessions use it without checking.
void MockHttpEngine::replaceTable(std::shared_ptr<const MockRouteTable> table)
{
    m_table.store(std::move(table));
}

} // namespace vek::mock
