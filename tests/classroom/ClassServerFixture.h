/*
 * Runs a whole class server inside the test process, so that a test can talk to it over HTTP
 * through client() or reach straight into the room and the API behind it. RunningClass fills two
 * temporary folders, builds store, room, API and server in that order, each handed the one before,
 * and serves on its own thread until it is destroyed.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "classroom/HttpClient.h"
#include "classroom/api/ClassApi.h"
#include "classroom/class/ClassRoom.h"
#include "classroom/http/ClassServer.h"
#include "classroom/http/StaticFiles.h"

namespace fig::classroom::test {

// A temporary folder of its own, removed at the end.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "figurinhas-classroom-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs the string's own writable
        // buffer.
        path_ = mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        // With an error code remove_all does not throw for a file it cannot delete; an exception
        // leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << content;
    }

  private:
    std::filesystem::path path_;
};

inline constexpr const char* teacherToken = "00112233445566778899aabbccddeeff";

// The class server on 127.0.0.1 and a port of its own, in this process, with a web folder
// and data file of its own.
class RunningClass {
  public:
    explicit RunningClass(PostLimits limits = {}, ServerLimits serverLimits = {}) {
        web_.write("index.html", "<!doctype html><title>figurinhas</title>" +
                                     std::string(4000, ' ') + "<p>page</p>\n");
        web_.write("page.js", "console.log('page');\n" + std::string(3000, '/') + "\n");
        web_.write(".hidden", "secret\n");
        data_.write("outside.txt", "outside\n");
        files_ = std::make_unique<StaticFiles>(web_.path().string());
        room_ = std::make_unique<ClassRoom>(
            std::make_unique<ClassStore>((data_.path() / "class.sqlite").string()), limits);
        api_ = std::make_unique<ClassApi>(*room_, teacherToken);
        api_->setAddresses({{"http://127.0.0.1:1/"}, 1, "1"});
        server_ = std::make_unique<ClassServer>(*api_, *files_, serverLimits);
        // Port 0 lets the system pick a free port, so several classes can run side by side. A
        // failure throws before the thread exists, and the members already built are destroyed,
        // folders included.
        if (!server_->bind("127.0.0.1", 0)) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        serving_ = std::thread([this] { server_->serve(); });
    }
    ~RunningClass() {
        // serve() has to return before join can, so the stop comes first.
        server_->stop();
        serving_.join();
    }
    RunningClass(const RunningClass&) = delete;
    RunningClass& operator=(const RunningClass&) = delete;

    [[nodiscard]] HttpClient client() const { return {"127.0.0.1", server_->port()}; }
    [[nodiscard]] Headers teacher() const {
        return {{"Authorization", std::string("Bearer ") + teacherToken}};
    }
    // Const here covers the pointer, not the room: a holder of a const RunningClass, such as
    // BoardListener, can still close the class.
    [[nodiscard]] ClassRoom& room() const { return *room_; }
    [[nodiscard]] ClassApi& api() const { return *api_; }
    [[nodiscard]] const ClassServer& server() const { return *server_; }
    [[nodiscard]] int port() const { return server_->port(); }

    // Waits, woken by the class's changes, until `holds` does; false past a minute.
    bool waitUntil(const std::function<bool()>& holds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // The change count is read before holds() is tried, so a change arriving in between is not
        // slept through. Waiting a second at most keeps the deadline checked when nothing changes.
        for (auto seen = room_->changes(); !holds();) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            seen = room_->waitForChange(seen, std::chrono::seconds(1));
        }
        return true;
    }
    // Until the server has stored and pooled its replays of every abandoned ticket.
    bool replaysSettled() const {
        return waitUntil([this] {
            const auto rounds = room_->rounds();
            return room_->view(rounds.back().id)->awaitingReplay == 0;
        });
    }

  private:
    // Members are destroyed in reverse order, so server, API and room are gone before the folders
    // under them are removed.
    TemporaryFolder web_;
    TemporaryFolder data_;
    std::unique_ptr<StaticFiles> files_;
    std::unique_ptr<ClassRoom> room_;
    std::unique_ptr<ClassApi> api_;
    std::unique_ptr<ClassServer> server_;
    std::thread serving_;
};

}  // namespace fig::classroom::test
