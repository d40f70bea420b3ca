/*
 * Turns contracts and their examples into a lookup table and answers requests from it.
 * Construction puts REST routes into a tree with a node per path segment and GraphQL operations
 * into a map; both lead to indices in one list of routes. A request is checked as a CORS
 * preflight, then as a GraphQL operation, then against the tree. A matched route picks the example
 * that fits the client's preference; an unmatched request gets a 404 naming the closest routes.
 * Answering only reads the table.
 */
#include "mock/mock_route_table.h"

#include "mock/mock_preference.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numeric>

namespace vek::mock {

namespace {

using Json = nlohmann::ordered_json;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isNameChar(char c)
{
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string_view withoutQuery(std::string_view target)
{
    return target.substr(0, std::min(target.find('?'), target.find('#')));
}

// Gives -1 for anything but a hex digit, which percentDecoded relies on to tell an escape from a
// plain percent sign.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Works on bytes, so "%C3%A3" becomes the two UTF-8 bytes of "ã". A percent sign without two hex
// digits after it stays as it is: "100%" is unchanged. A plus sign is not turned into a space.
std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            decoded += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// A request's path, percent-decoded segment by segment. Empty segments do not count, as in a
// route: "/pedidos/" and "//pedidos" are "/pedidos".
std::vector<std::string> requestSegments(std::string_view path)
{
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        // Splitting comes before decoding, so "a%2Fb" stays one segment that holds a slash. A path
        // of "/" gives no segments and so means the root node.
        if (end > start)
            segments.push_back(percentDecoded(path.substr(start, end - start)));
        start = end + 1;
    }
    return segments;
}

// "buscarPedido", or "query buscarPedido" as some write it, into the operation's name.
std::string graphqlOperationOfContract(std::string_view text)
{
    text = trimmed(text);
    for (std::string_view keyword : {"query", "mutation", "subscription"}) {
        // The space required after the keyword keeps a name such as "queryPedidos" whole.
        if (text.size() > keyword.size() && text.substr(0, keyword.size()) == keyword &&
            isSpace(text[keyword.size()])) {
            text = trimmed(text.substr(keyword.size()));
            break;
        }
    }
    size_t end = 0;
    while (end < text.size() && isNameChar(text[end]))
        ++end;
    // Text left after the name, as in "buscarPedido(id: 1)", makes the result empty, and the
    // constructor then skips the contract.
    return end == text.size() ? std::string(text) : std::string();
}

// The names of the operations of a GraphQL document, an anonymous one as "". Strings, comments,
// selection sets and variable definitions are skipped; fragments are not operations.
std::vector<std::string> operationsOfDocument(std::string_view document)
{
    std::vector<std::string> operations;
    // Words count only while both depth and parentheses are zero; inside, they are fields,
    // arguments or variables.
    int depth = 0;
    int parentheses = 0;
    bool definitionOpen = false; // a keyword was read whose selection set has not opened yet
    // True right after an operation keyword. An opening brace or parenthesis before any name
    // leaves the operation anonymous, as in "query ($id: ID) { ... }".
    bool expectingName = false;
    size_t i = 0;
    while (i < document.size()) {
        char c = document[i];
        if (c == '#') {
            while (i < document.size() && document[i] != '\n')
                ++i;
        } else if (c == '"') {
            // Tested before the plain string, which would read the first two quotes as an empty
            // string. A block that is not closed runs to the end of the document.
            if (document.substr(i, 3) == "\"\"\"") {
                size_t end = document.find("\"\"\"", i + 3);
                i = end == std::string_view::npos ? document.size() : end + 3;
            } else {
                // A plain string also ends at the line break, so a missing quote does not swallow
                // the rest. The backslash skip can carry i past the end, which the outer loop's
                // condition allows for.
                for (++i; i < document.size() && document[i] != '"' && document[i] != '\n'; ++i)
                    if (document[i] == '\\')
                        ++i;
                ++i;
            }
            expectingName = false;
        } else if (c == '{') {
            if (depth == 0 && parentheses == 0 && !definitionOpen)
                operations.emplace_back(); // the shorthand "{ ... }" is an anonymous query
            definitionOpen = false;
            expectingName = false;
            ++depth;
            ++i;
        } else if (c == '}') {
            // Held at zero so that a stray closing brace does not make the depth negative and hide
            // the operations after it.
            depth = std::max(0, depth - 1);
            ++i;
        } else if (c == '(') {
            ++parentheses;
            expectingName = false;
            ++i;
        } else if (c == ')') {
            parentheses = std::max(0, parentheses - 1);
            ++i;
        } else if (isNameChar(c)) {
            size_t start = i;
            while (i < document.size() && isNameChar(document[i]))
                ++i;
            // The word has been consumed already, so skipping it still moves the scan on.
            if (depth != 0 || parentheses != 0)
                continue;
            std::string_view word = document.substr(start, i - start);
            // Checked before the keywords, so in "query query { id }" the second word is taken as
            // the name.
            if (expectingName) {
                operations.back() = std::string(word);
                expectingName = false;
            } else if (!definitionOpen && (word == "query" || word == "mutation" || word == "subscription")) {
                operations.emplace_back();
                definitionOpen = true;
                expectingName = true;
            } else if (!definitionOpen && word == "fragment") {
                // Marks the fragment's brace as belonging to a definition, so it is not counted as
                // an anonymous query. In "fragment F on Pedido { id }" the words up to the brace
                // are passed over.
                definitionOpen = true;
            }
        } else {
            // Spaces and commas may stand between the keyword and the name; any other character,
            // such as the "@" of a directive, ends the wait for one.
            if (!isSpace(c) && c != ',')
                expectingName = false;
            ++i;
        }
    }
    return operations;
}

// Counts the insertions, deletions and replacements that turn a into b, keeping two rows instead
// of the full matrix: "casa" and "caso" are 1 apart. It compares bytes, so an accented letter may
// count as more than one.
size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    // From an empty prefix of a, reaching j characters of b takes j insertions.
    std::iota(previous.begin(), previous.end(), 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min(
                {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    // The swap has put the last finished row in previous. With a empty the loop does not run, and
    // the result is the length of b.
    return previous[b.size()];
}

// Lets a page from another origin read the answer and its headers in a browser.
void addCors(MockAnswer &answer)
{
    answer.headers.emplace_back("Access-Control-Allow-Origin", "*");
    answer.headers.emplace_back("Access-Control-Expose-Headers", "*");
}

MockAnswer jsonAnswer(int status, const Json &body)
{
    MockAnswer answer;
    answer.status = status;
    // Error texts can repeat bytes the client sent, and these need not be valid UTF-8. The replace
    // handler substitutes them where dump would otherwise throw.
    answer.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    answer.headers.emplace_back("Content-Type", "application/json");
    addCors(answer);
    return answer;
}

// "16 KiB", "1 MiB": a limit in bytes as the refusals name it.
std::string sizeText(size_t bytes)
{
    constexpr size_t kib = 1024;
    constexpr size_t mib = 1024 * kib;
    // Only exact multiples get a unit: 1048576 is "1 MiB", but 1536 stays "1536 bytes". MiB is
    // tested first, or that limit would read "1024 KiB".
    if (bytes >= mib && bytes % mib == 0)
        return std::to_string(bytes / mib) + " MiB";
    if (bytes >= kib && bytes % kib == 0)
        return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string inQuotes(const std::string &text)
{
    return "\u201c" + text + "\u201d";
}

} // namespace

// Where two contracts claim the same operation, or the same method and path, the first in the list
// keeps it and the later one is left out.
MockRouteTable::MockRouteTable(const QList<Contract> &contracts, const QList<ContractExample> &examples,
                               const QString &graphqlPath)
    : m_graphqlPath(graphqlPath.toStdString())
{
    // Groups the examples by contract in one pass, keeping their order, which later decides
    // between examples that fit equally well. The pointers are used only while the constructor
    // runs, when the list is still there.
    std::unordered_map<QString, std::vector<const ContractExample *>> examplesOf;
    for (const ContractExample &example : examples)
        examplesOf[example.contractId].push_back(&example);

    // Node 0 is the root, where both addRest and matchFrom begin, so it must exist before any
    // route is added.
    m_nodes.emplace_back();
    m_routes.reserve(contracts.size());
    for (const Contract &contract : contracts) {
        if (!contract.pathOrOperation)
            continue;
        Route route;
        route.contractName = contract.name.toStdString();
        // The place this route will take once pushed at the end of the loop. A contract skipped
        // before that has registered nothing under this index, so the next one can use it.
        auto index = uint32_t(m_routes.size());
        if (contract.kind == ContractKind::Graphql) {
            std::string operation = graphqlOperationOfContract(contract.pathOrOperation->toStdString());
            if (operation.empty() || m_operations.contains(operation))
                continue;
            route.label = "graphql " + operation;
            m_operations.emplace(std::move(operation), index);
        } else {
            const std::optional<RestRoute> rest = contract.restRoute(RouteReading::Lenient);
            if (!rest)
                continue;
            route.label = rest->text().toStdString();
            if (!addRest(*rest, index))
                continue;
        }
        auto found = examplesOf.find(contract.id);
        // A contract without examples still becomes a route; answerRoute then says that it has
        // none.
        if (found != examplesOf.end()) {
            for (const ContractExample *example : found->second) {
                std::string body = example->responseExample.value_or(QString()).toStdString();
                // Decided once here rather than for each request. An empty body is not valid JSON,
                // so an example without a response goes out as plain text.
                bool isJson = Json::accept(body);
                // A missing status means 200. Clamping keeps a 64-bit value from wrapping into a
                // usable int: 4294967496 would become 200, but is held at 1000, which answerRoute
                // rejects.
                route.examples.push_back(
                    {.name = example->name.toStdString(),
                     .status =
                         example->statusCode ? int(std::clamp<qint64>(*example->statusCode, -1, 1000)) : 200,
                     .body = std::move(body),
                     .isJson = isJson});
            }
        }
        m_routes.push_back(std::move(route));
    }
}

// Walks the tree from the root, adding the nodes that are missing, and returns false if the method
// is already taken at the last one. Parameter names are not stored, so "/pedidos/{id}" and
// "/pedidos/{numero}" end at the same node.
bool MockRouteTable::addRest(const RestRoute &rest, uint32_t route)
{
    uint32_t node = 0;
    for (const RestRoute::Segment &segment : rest.segments) {
        uint32_t next;
        if (segment.isParameter) {
            next = m_nodes[node].parameter;
            if (next == none) {
                next = uint32_t(m_nodes.size());
                // The link is stored before the vector grows, and nodes are reached by index,
                // because emplace_back can move them all and leave a reference dangling.
                m_nodes[node].parameter = next;
                m_nodes.emplace_back();
            }
        } else {
            std::string literal = segment.text.toStdString();
            auto found = m_nodes[node].literals.find(literal);
            if (found != m_nodes[node].literals.end()) {
                next = found->second;
            } else {
                next = uint32_t(m_nodes.size());
                m_nodes[node].literals.emplace(std::move(literal), next);
                m_nodes.emplace_back();
            }
        }
        node = next;
    }
    std::string method = rest.method.toStdString();
    // Taking a reference is possible here because no more nodes are added in this call.
    auto &methods = m_nodes[node].methods;
    if (std::any_of(methods.begin(), methods.end(), [&](const auto &entry) { return entry.first == method; }))
        return false;
    methods.emplace_back(std::move(method), route);
    return true;
}

// Tries the literal child before the parameter and comes back if that branch fails. With GET
// /pedidos/novo and DELETE /pedidos/{id}, a DELETE of /pedidos/novo finds no such method on the
// literal node and then matches the parameter.
uint32_t MockRouteTable::matchFrom(uint32_t node, std::string_view method,
                                   const std::vector<std::string> &segments, size_t at) const
{
    const Node &here = m_nodes[node];
    // A known path with another method gives none, just like an unknown path, so the client gets a
    // 404 and not a 405.
    if (at == segments.size()) {
        for (const auto &[routeMethod, route] : here.methods)
            if (routeMethod == method)
                return route;
        return none;
    }
    auto literal = here.literals.find(std::string_view(segments[at]));
    if (literal != here.literals.end()) {
        uint32_t route = matchFrom(literal->second, method, segments, at + 1);
        if (route != none)
            return route;
    }
    if (here.parameter != none)
        return matchFrom(here.parameter, method, segments, at + 1);
    return none;
}

std::string MockRouteTable::graphqlOperationOf(std::string_view body)
{
    // Parsing without exceptions: malformed JSON gives a discarded value, which is not an object
    // and so ends in the empty name.
    Json request = Json::parse(body, nullptr, false);
    if (!request.is_object())
        return {};
    auto name = request.find("operationName");
    // The explicit name wins over the document. If it is null or empty, the document itself is
    // read.
    if (name != request.end() && name->is_string() && !name->get_ref<const std::string &>().empty())
        return name->get<std::string>();
    auto query = request.find("query");
    if (query == request.end() || !query->is_string())
        return {};
    std::vector<std::string> operations = operationsOfDocument(query->get_ref<const std::string &>());
    // With several operations and no operationName there is no telling which one is meant, so the
    // result is empty, as it is for an anonymous one.
    return operations.size() == 1 ? operations.front() : std::string();
}

MockAnswer MockRouteTable::answer(const MockRequest &request) const
{
    // An OPTIONS request without Access-Control-Request-Method is not a preflight and is routed
    // like the others.
    if (request.method == "OPTIONS" && !request.corsRequestMethod.empty()) {
        MockAnswer preflight;
        preflight.status = 204;
        addCors(preflight);
        preflight.headers.emplace_back("Access-Control-Allow-Methods",
                                       "GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS");
        // The requested names are sent back because a wildcard does not cover Authorization.
        preflight.headers.emplace_back(
            "Access-Control-Allow-Headers",
            request.corsRequestHeaders.empty() ? std::string("*") : std::string(request.corsRequestHeaders));
        preflight.headers.emplace_back("Access-Control-Max-Age", "600");
        return preflight;
    }
    std::string_view path = withoutQuery(request.target);
    std::string operation;
    // The path is compared as sent, without decoding, so an added trailing slash takes the request
    // to the tree instead.
    if (request.method == "POST" && path == m_graphqlPath && !m_operations.empty()) {
        operation = graphqlOperationOf(request.body);
        // An empty operation is not found, since the constructor stores none. The request then
        // goes on to the tree, where a REST route on the same path can still answer.
        auto found = m_operations.find(std::string_view(operation));
        if (found != m_operations.end())
            return answerRoute(m_routes[found->second], request);
    }
    uint32_t route = matchFrom(0, request.method, requestSegments(path), 0);
    if (route != none)
        return answerRoute(m_routes[route], request);
    // An operation that was read but matched nothing is labelled with the same "graphql " prefix
    // as the stored routes, so the distances in noRoute compare like with like.
    return noRoute(operation.empty() ? std::string(request.method) + ' ' + std::string(path)
                                     : "graphql " + operation);
}

MockAnswer MockRouteTable::answerRoute(const Route &route, const MockRequest &request) const
{
    if (route.examples.empty()) {
        Json body = Json::object();
        body["erro"] = "O contrato " + inQuotes(route.contractName) + " não tem exemplos.";
        MockAnswer answer = jsonAnswer(501, body);
        answer.contractName = route.contractName;
        return answer;
    }
    MockPreference preference =
        MockPreference::fromHeaders(request.prefer, request.responseCode, request.responseName);
    const Example *chosen = nullptr;
    // The first example that fits wins. Without a preference that is the first 2xx; otherwise each
    // part that was given must match, so code=404 alone takes the first example with status 404,
    // whatever its name.
    for (const Example &example : route.examples) {
        bool fits = preference.isEmpty() ? example.status >= 200 && example.status < 300
                                         : (!preference.code || example.status == *preference.code) &&
                                               (!preference.example || example.name == *preference.example);
        if (fits) {
            chosen = &example;
            break;
        }
    }
    // Only a client that asked for nothing gets this fallback, for a contract whose examples are
    // all outside 2xx.
    if (!chosen && preference.isEmpty())
        chosen = &route.examples.front();
    // The preference was not met, so the answer lists the names and statuses that could be asked
    // for.
    if (!chosen) {
        std::string asked;
        if (preference.example)
            asked = "o nome " + inQuotes(*preference.example);
        // A code that could not be read is quoted as the client wrote it, in place of the internal
        // -1.
        if (preference.code)
            asked +=
                (asked.empty() ? "" : " e ") + std::string("o status ") +
                (*preference.code >= 0 ? std::to_string(*preference.code) : inQuotes(preference.codeText));
        Json body = Json::object();
        body["erro"] = "Nenhum exemplo do contrato " + inQuotes(route.contractName) + " tem " + asked + ".";
        Json existing = Json::array();
        for (const Example &example : route.examples) {
            Json item = Json::object();
            item["nome"] = example.name;
            item["status"] = example.status;
            existing.push_back(std::move(item));
        }
        body["exemplos"] = std::move(existing);
        MockAnswer answer = jsonAnswer(404, body);
        answer.contractName = route.contractName;
        return answer;
    }
    // Statuses below 200 are not final answers, and the values clamped to -1 or 1000 by the
    // constructor end here as well. The example's name is still set, so the log shows which one is
    // at fault.
    if (chosen->status < 200 || chosen->status > 599) {
        Json body = Json::object();
        body["erro"] = "O exemplo " + inQuotes(chosen->name) + " tem o status " +
                       std::to_string(chosen->status) + ", que não se pode responder.";
        MockAnswer answer = jsonAnswer(500, body);
        answer.contractName = route.contractName;
        answer.exampleName = chosen->name;
        return answer;
    }
    MockAnswer answer;
    answer.status = chosen->status;
    // 204 and 304 carry no body, whatever the example holds.
    if (answer.status != 204 && answer.status != 304)
        answer.body = chosen->body;
    answer.headers.emplace_back("Content-Type",
                                chosen->isJson ? "application/json" : "text/plain; charset=utf-8");
    addCors(answer);
    answer.contractName = route.contractName;
    answer.exampleName = chosen->name;
    return answer;
}

// The unit of limit depends on the reason: a number of connections for OverConnectionLimit, bytes
// for the two size limits, and unused for NotHttp.
MockAnswer MockRouteTable::refusal(MockRefusal why, size_t limit)
{
    // The default is the status for NotHttp, whose case sets only the text.
    int status = 400;
    std::string text;
    switch (why) {
    case MockRefusal::OverConnectionLimit:
        status = 503;
        text = "O servidor de exemplos já tem " + std::to_string(limit) +
               " conexões abertas; tente de novo quando uma fechar.";
        break;
    case MockRefusal::HeadersTooLarge:
        status = 431;
        text = "A linha do pedido e os cabeçalhos passam de " + sizeText(limit) + ".";
        break;
    case MockRefusal::BodyTooLarge:
        status = 413;
        text = "O corpo do pedido passa de " + sizeText(limit) + ".";
        break;
    case MockRefusal::NotHttp:
        text = "O pedido não é HTTP válido.";
        break;
    }
    Json body = Json::object();
    body["erro"] = std::move(text);
    return jsonAnswer(status, body);
}

MockAnswer MockRouteTable::noRoute(const std::string &requestLabel) const
{
    // Bounded: a request line of 16 KiB against 10,000 routes would otherwise take seconds.
    std::string_view asked = std::string_view(requestLabel).substr(0, 200);
    // Pairs compare by distance and then by index, so routes equally far away appear in the order
    // of the contracts.
    std::vector<std::pair<size_t, size_t>> distances; // distance, route
    distances.reserve(m_routes.size());
    for (size_t i = 0; i < m_routes.size(); ++i)
        distances.emplace_back(editDistance(asked, m_routes[i].label), i);
    // With fewer than three routes all are shown; with none, the list in the answer is empty.
    size_t shown = std::min<size_t>(3, distances.size());
    std::partial_sort(distances.begin(), distances.begin() + shown, distances.end());
    Json body = Json::object();
    body["erro"] = "Nenhum contrato responde a " + std::string(asked) + ".";
    Json nearest = Json::array();
    for (size_t i = 0; i < shown; ++i)
        nearest.push_back(m_routes[distances[i].second].label);
    body["rotasProximas"] = std::move(nearest);
    return jsonAnswer(404, body);
}

} // namespace vek::mock
