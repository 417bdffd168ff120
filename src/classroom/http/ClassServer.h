#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "classroom/api/ClassApi.h"
#include "classroom/http/StaticFiles.h"

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace fig::classroom {

// Every response's security headers; the page runs its module through wasm and its
// laboratory in a worker made from a Blob.
inline constexpr const char* contentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; "
    "style-src 'self'; img-src 'self' data: blob:; connect-src 'self' data:; "
    "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// The class over HTTP: the page's files, the API and the board's event stream. It knows the
// class only through the API's seam (ApiRequest in, ApiAnswer out, and the updates).
class ClassServer {
  public:
    ClassServer(const ClassApi& api, const StaticFiles& files);
    ~ClassServer();
    ClassServer(const ClassServer&) = delete;
    ClassServer& operator=(const ClassServer&) = delete;

    // False when the address cannot be had (in use, not this machine's). Port 0: any free.
    bool bind(const std::string& address, int port);
    [[nodiscard]] int port() const { return port_; }
    // Serves until stop(); false when serving failed.
    bool serve();
    // From any thread: the event streams end and serve() returns.
    void stop();

  private:
    void route();
    void routeRequests();
    void streamEvents(httplib::Response& response);

    const ClassApi& api_;
    const StaticFiles& files_;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<int> streams_{0};
    int port_ = 0;
};

}  // namespace fig::classroom
