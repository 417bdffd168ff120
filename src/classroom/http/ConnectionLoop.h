#pragma once

#include "classroom/api/ClassApi.h"
#include "classroom/http/BeastTypes.h"
#include "classroom/http/Connections.h"
#include "classroom/http/EventStreams.h"
#include "classroom/http/ServerLimits.h"
#include "classroom/http/StaticFiles.h"
#include "classroom/http/StreamedAnswers.h"

namespace fig::classroom {

// What every connection shares.
struct Serving {
    const ClassApi& api;
    const StaticFiles& files;
    const ServerLimits& limits;
    asio::thread_pool& pool;
    StreamHub& streams;
    Connections& connections;
    StreamedAnswers& streamed;
};

// One connection's requests, one after another, until it closes, misbehaves, stays idle too
// long, has made its most requests, or the server stops.
asio::awaitable<void> serveConnection(asio::ip::tcp::socket socket, Serving& serving,
                                      Connections::Handle entry);

}  // namespace fig::classroom
