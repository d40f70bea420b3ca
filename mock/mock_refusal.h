#pragma once

namespace vek::mock {

// Why the HTTP side turned a request away before routing it. The route table words the answer
// (MockRouteTable::refusal), so every body a client reads comes from one place.
enum class MockRefusal
{
    OverConnectionLimit, // 503: as many connections open as the server takes
    HeadersTooLarge,     // 431: the request line and headers pass their limit
    BodyTooLarge,        // 413: the body passes its limit
    NotHttp,             // 400: what came is not an HTTP request
};

} // namespace vek::mock
