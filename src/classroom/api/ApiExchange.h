#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fig::classroom {

// The seam between the transport (http/) and the class's API: a request as the API sees it,
// whatever carried it, and the answer it gives.
struct ApiRequest {
    std::string method;
    std::string path;            // decoded, without the query
    std::string roundParameter;  // ?round=ID, empty when absent
    std::string authorization;   // the Authorization header
    std::string contentType;     // the Content-Type header
    std::string body;
    std::string peer;  // the client's address, for the limits per address
};

struct ApiAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The request may have the board's event stream: the transport keeps the answer open and
    // sends the class's updates (ClassApi::updateEvent) as they come.
    bool eventStream = false;
    // A body too large to hold, made while it is sent: each call gives the next piece, an
    // empty one at the end. The transport calls it off its connections' thread, one call at
    // a time, and drops it as soon as the client has gone. `body` is then empty.
    std::function<std::string()> pieces = nullptr;
};

inline constexpr std::size_t largestBody = std::size_t{16} * 1024;

}  // namespace fig::classroom
