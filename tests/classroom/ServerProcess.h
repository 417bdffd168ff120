#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fig::classroom::test {

// The program (or another build of it) with `arguments`, its output read through a pipe, in
// English unless `language` names another (pt_BR).
class ServerProcess {
  public:
    explicit ServerProcess(const std::vector<std::string>& arguments,
                           const std::string& binary = FIG_BINARY,
                           const std::string& language = "en") {
        int out[2];
        if (pipe(out) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> words{binary, "classroom"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // Under C.UTF-8, LANGUAGE alone chooses the catalogue.
        std::vector<std::string> settings{"LANGUAGE=" + language,
                                          language == "en" ? "LC_ALL=C" : "LC_ALL=C.UTF-8",
                                          "HOME=/nonexistent"};
        std::vector<char*> env;
        for (std::string& setting : settings) {
            env.push_back(setting.data());
        }
        env.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
            throw std::runtime_error("spawn");
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output_ = out[0];
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(output_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Reads output until `pattern` has matched or the output ends (or 20 s pass); the
    // match's groups, the whole match first, or none.
    std::vector<std::string> waitFor(const std::regex& pattern) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::smatch found;
        while (!std::regex_search(text_, found, pattern) &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd ready{output_, POLLIN, 0};
            // Waking after 200 ms without output lets the loop look at the deadline while the
            // child is silent.
            if (poll(&ready, 1, 200) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            text_.append(buffer, static_cast<std::size_t>(got));
        }
        std::regex_search(text_, found, pattern);
        return {found.begin(), found.end()};
    }
    // The status it ends with (killed after 20 s: 128 + SIGKILL); all its output is in
    // text() then.
    int wait() {
        // No letters can follow an end of line directly, so this pattern cannot match and the call
        // reads until the pipe closes or its 20 s pass.
        waitFor(std::regex("$^never"));
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A reaped number may be given to another process; -1 keeps the destructor from signalling
        // it.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Call before wait(): with pid_ at -1, kill() addresses every process it may signal.
    void signal(int number) const { kill(pid_, number); }
    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] const std::string& text() const { return text_; }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string text_;
};

}  // namespace fig::classroom::test
