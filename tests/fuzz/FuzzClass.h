#pragma once

// The class the class server's fuzz targets send their requests to: a store in memory with
// a fixed code, few runs a post, and the page's files (with a hidden one never served) in a
// folder of the process's own.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "classroom/api/ClassApi.h"
#include "classroom/class/ClassRoom.h"
#include "classroom/http/StaticFiles.h"
#include "classroom/store/ClassStore.h"

namespace fig::classroom::fuzz {

inline constexpr const char* token = "0123456789abcdef0123456789abcdef";

// The page's files in a folder of this process's own, removed at exit.
class PageFolder {
  public:
    PageFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("figurinhas-fuzz-classroom-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_ / "sub");
        std::ofstream(path_ / "index.html") << "<!doctype html><title>page</title>\n";
        std::ofstream(path_ / "sub" / "page.js") << "console.log(1);\n";
        std::ofstream(path_ / ".secret") << "secret\n";
    }
    ~PageFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;
    [[nodiscard]] std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

struct Class {
    PageFolder folder;
    StaticFiles files{folder.path()};
    std::unique_ptr<ClassRoom> room;
    std::unique_ptr<ClassApi> api;
    Class() {
        auto store = std::make_unique<ClassStore>(":memory:");
        store->setting("classCode", "K7QX");
        room = std::make_unique<ClassRoom>(std::move(store), PostLimits{1'000'000, 1'000'000, 50});
        api = std::make_unique<ClassApi>(*room, token);
        api->setAddresses({{"http://127.0.0.1:8080/"}, 1, "1"});
    }
};

}  // namespace fig::classroom::fuzz
