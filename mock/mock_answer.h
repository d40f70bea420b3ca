#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vek::mock {

// What the server sends back for one request, whichever HTTP library carries it. The contract
// and example names are for the log; empty when no contract or example was chosen.
struct MockAnswer
{
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // Content-Type and CORS among them
    std::string contractName;
    std::string exampleName;
};

} // namespace vek::mock
