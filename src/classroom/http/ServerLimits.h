#pragma once

#include <chrono>
#include <cstddef>

#include "classroom/api/ClassApi.h"

namespace fig::classroom {

// Bounds on everything a client controls: time, sizes and connections. The defaults are the
// server's; the tests shorten the times.
struct ServerLimits {
    using Duration = std::chrono::milliseconds;
    // From a connection's first byte of a request (or its opening) to the end of its headers.
    Duration headerDeadline = std::chrono::seconds(10);
    // A whole body, once the headers are in.
    Duration bodyDeadline = std::chrono::seconds(10);
    // A kept-alive connection waiting for its next request.
    Duration idleTimeout = std::chrono::seconds(15);
    // One answer, or one event, on its way to a client that does not read it.
    Duration writeDeadline = std::chrono::seconds(10);
    // After a stop, how long answers in flight may still take.
    Duration shutdownGrace = std::chrono::seconds(1);
    // An event stream's comment that keeps it open through proxies and tells it is alive.
    Duration streamKeepAlive = std::chrono::seconds(15);
    // Posts arriving together reach the streams as one event, still within a second.
    Duration eventSpacing = std::chrono::milliseconds(150);

    std::size_t requestsPerConnection = 1000;
    std::size_t headerBytes = std::size_t{8} * 1024;
    std::size_t headerCount = 64;
    std::size_t bodyBytes = largestBody;
    // A phone opens about six connections to load the page; a teacher's laptop a few more.
    std::size_t connectionsPerAddress = 32;
    // Under the descriptors a process is given (20,000 here), with room for the store's.
    std::size_t connections = 16'000;
    std::size_t streams = 4'096;
};

}  // namespace fig::classroom
