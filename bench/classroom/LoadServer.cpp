/*
 * Starts the class server as a child process, pins it to the last core and learns its address from
 * what it prints, then reads its memory and processor time from /proc. The constructor returns
 * only once port, token and code are known, and throws otherwise.
 */
#include "LoadServer.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fig::load {

Server::Server(const std::string& binary, const std::string& data, const std::string& web)
    : process_({"--listen", "127.0.0.1", "--port", "0", "--data", data, "--web", web}, binary) {
    pid_ = process_.pid();
    // Cores count from 0, so with 8 of them the server gets core 7 and the loop below collects 0
    // to 6.
    core_ = static_cast<int>(std::thread::hardware_concurrency()) - 1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core_, &one);
    sched_setaffinity(pid_, sizeof one, &one);
    cpu_set_t others;
    CPU_ZERO(&others);
    for (int core = 0; core < core_; ++core) {
        CPU_SET(core, &others);
    }
    // Pid 0 means the calling thread; threads it starts afterwards inherit the mask.
    sched_setaffinity(0, sizeof others, &others);
    const auto board =
        process_.waitFor(std::regex(R"(http://127\.0\.0\.1:(\d+)/board\.html#token=([0-9a-f]+))"));
    const auto code = process_.waitFor(std::regex(R"(Class code: ([A-Z0-9]+))"));
    // A match holds the whole text plus its groups: 3 entries for the address, 2 for the code.
    if (board.size() < 3 || code.size() < 2) {
        throw std::runtime_error("the server did not start:\n" + process_.text());
    }
    port = std::stoi(board[1]);
    token = board[2];
    classCode = code[1];
}

Server::~Server() {
    process_.signal(SIGTERM);
    // Waiting after the signal keeps the server from outliving this object and still using its
    // data.
    process_.wait();
}

std::pair<long, long> Server::memory() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    long now = 0;
    long most = 0;
    for (std::string line; std::getline(status, line);) {
        // stol skips the padding and stops at the unit, so "VmRSS:   2048 kB" gives 2048. A file
        // that cannot be read leaves both at 0.
        if (line.rfind("VmRSS:", 0) == 0) {
            now = std::stol(line.substr(6));
        } else if (line.rfind("VmHWM:", 0) == 0) {
            most = std::stol(line.substr(6));
        }
    }
    return {now, most};
}

// Writing 5 to clear_refs sets the peak back to the present (Linux 4.0 on).
void Server::resetPeak() const {
    std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5";
}

double Server::cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // The second field, the program's name, may itself hold spaces or brackets, so counting starts
    // after the last ')', at field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        // Fields 14 and 15 are user and system time in clock ticks: 250 and 50 at 100 ticks a
        // second give 3 s.
        if (i == 14 || i == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace fig::load
