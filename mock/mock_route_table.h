#pragma once

#include "backend/records/contract.h"
#include "backend/records/contract_example.h"
#include "mock/mock_answer.h"
#include "mock/mock_refusal.h"
#include "mock/mock_request.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vek::mock {

// The routes of one scope's contracts and their examples, built once and never changed: the
// server swaps a whole new table in when the scope changes, so serving threads read it without
// locks. Everything is copied out of the records into UTF-8 when the table is built.
//
// Routing:
// - A REST contract answers the method on the path its route names, read leniently (see
//   RestRoute: "get /pedidos/:id" is GET on /pedidos/{id}). A parameter matches any one segment;
//   a literal segment wins over a parameter; the query string takes no part; request segments
//   are compared percent-decoded.
// - A GraphQL contract answers POST on the GraphQL path when the request's operationName, or
//   the name of the one operation in its query document, is exactly the contract's operation.
// - When two contracts claim the same route, the first in the list answers.
class MockRouteTable
{
public:
    MockRouteTable(const QList<Contract> &contracts, const QList<ContractExample> &examples,
                   const QString &graphqlPath = QStringLiteral("/graphql"));

    // The whole answer for one request: the chosen example, a preflight, or a refusal whose
    // JSON body says why. Safe to call from any number of threads at once.
    MockAnswer answer(const MockRequest &request) const;

    // The answer to a request turned away before routing, with the limit it passed (bytes of
    // head or body, or connections; none for NotHttp). The connection closes after it.
    static MockAnswer refusal(MockRefusal why, size_t limit = 0);

    size_t routeCount() const { return m_routes.size(); }
    const std::string &graphqlPath() const { return m_graphqlPath; }

    // The operation a GraphQL request body names: its operationName, else the name of the only
    // operation of its query document. Empty when it names none.
    static std::string graphqlOperationOf(std::string_view body);

private:
    struct Example
    {
        std::string name;
        int status = 200; // none answers 200
        std::string body;
        bool isJson = false;
    };
    struct Route
    {
        std::string contractName;
        std::string label; // "GET /pedidos/{id}" or "graphql buscarPedido", for the nearest routes
        std::vector<Example> examples;
    };
    struct StringHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using Index = std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>>;
    static constexpr uint32_t none = UINT32_MAX;
    // One path segment's place in the tree of REST routes.
    struct Node
    {
        Index literals;
        uint32_t parameter = none;
        std::vector<std::pair<std::string, uint32_t>> methods; // method to route
    };

    // false when an earlier contract holds the same method on the same shape of path
    bool addRest(const RestRoute &rest, uint32_t route);
    uint32_t matchRest(std::string_view method, const std::vector<std::string> &segments) const;
    uint32_t matchFrom(uint32_t node, std::string_view method, const std::vector<std::string> &segments,
                       size_t at) const;
    MockAnswer answerRoute(const Route &route, const MockRequest &request) const;
    MockAnswer noRoute(const std::string &requestLabel) const;

    std::string m_graphqlPath;
    std::vector<Route> m_routes;
    std::vector<Node> m_nodes;
    Index m_operations; // GraphQL operation to route
};

} // namespace vek::mock
