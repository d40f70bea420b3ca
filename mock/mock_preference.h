#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vek::mock {

// Which example a client asked for in one request: `Prefer: code=404, example="Pedido
// inexistente"`, or the x-mock-response-code / x-mock-response-name headers, which win over
// Prefer. Read afresh for every request, so a choice never outlives its request.
struct MockPreference
{
    // A code that does not read as a number is kept as -1: it names no example, and the client
    // is told which exist rather than getting the default one.
    std::optional<int> code;
    std::string codeText; // the code as written, for telling the client what it asked
    std::optional<std::string> example;

    bool isEmpty() const { return !code && !example; }

    static MockPreference fromHeaders(std::string_view prefer, std::string_view responseCode,
                                      std::string_view responseName);
};

} // namespace vek::mock
