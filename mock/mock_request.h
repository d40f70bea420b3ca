#pragma once

#include <string_view>

namespace vek::mock {

// One HTTP request as the route table reads it: views into the server's own buffers, valid
// while the request is being answered. Headers that are absent are empty.
struct MockRequest
{
    std::string_view method;
    std::string_view target; // path and query string, as sent
    std::string_view body;
    std::string_view prefer;
    std::string_view responseCode;       // x-mock-response-code
    std::string_view responseName;       // x-mock-response-name
    std::string_view corsRequestMethod;  // Access-Control-Request-Method
    std::string_view corsRequestHeaders; // Access-Control-Request-Headers
};

} // namespace vek::mock
