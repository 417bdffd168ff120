#pragma once

#include <memory>
#include <string>

#include "classroom/api/ClassApi.h"
#include "classroom/http/SecurityHeaders.h"
#include "classroom/http/ServerLimits.h"
#include "classroom/http/StaticFiles.h"
#include "classroom/http/StreamedAnswers.h"

namespace fig::classroom {

// The class over HTTP: the page's files, the API and the event streams. Every connection is
// a coroutine on one thread; the API's work runs on a pool the size of the machine's cores.
class ClassServer {
  public:
    ClassServer(const ClassApi& api, const StaticFiles& files, const ServerLimits& limits = {});
    ~ClassServer();
    ClassServer(const ClassServer&) = delete;
    ClassServer& operator=(const ClassServer&) = delete;

    // False when the address cannot be had (in use, not this machine's). Port 0: any free.
    bool bind(const std::string& address, int port);
    [[nodiscard]] int port() const { return port_; }
    // Serves until stop() and its answers in flight are done; false when serving failed.
    bool serve();
    // From any thread: no new connection is taken, answers in flight have the shutdown
    // grace to finish, then every connection closes and serve() returns.
    void stop();
    // The answers sent while they are made (the export), for the tests to wait on.
    [[nodiscard]] const StreamedAnswers& streamedAnswers() const;

  private:
    struct Running;
    const ClassApi& api_;
    ServerLimits limits_;
    std::unique_ptr<Running> running_;
    int port_ = 0;
};

}  // namespace fig::classroom
