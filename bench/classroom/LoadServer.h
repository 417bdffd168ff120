#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

#include "classroom/ServerProcess.h"

namespace fig::load {

// The class server as its own process, held to one core (the last), with its address,
// token and code; the benchmark's clients run on the other cores.
class Server {
  public:
    Server(const std::string& binary, const std::string& data, const std::string& web);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Kilobytes, from /proc: now, and at the most since the last resetPeak().
    [[nodiscard]] std::pair<long, long> memory() const;
    void resetPeak() const;
    // Processor seconds the server has used.
    [[nodiscard]] double cpuSeconds() const;
    [[nodiscard]] int core() const { return core_; }
    // The teacher's Authorization header line.
    [[nodiscard]] std::string teacherHeader() const {
        return "Authorization: Bearer " + token + "\r\n";
    }

    int port = 0;
    std::string token;
    std::string classCode;

  private:
    classroom::test::ServerProcess process_;
    pid_t pid_ = -1;
    int core_ = 0;
};

}  // namespace fig::load
