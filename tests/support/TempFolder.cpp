/*
 * Gives tests places to write files: one scratch folder for the process, and within it a folder
 * for a running test. The scratch folder is made when a path in it is first asked for.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace fig::test {

namespace {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = testing::TempDir() + "figurinhas-test-XXXXXX";
        // mkdtemp writes the folder's real name over the six X's, so it needs the string's own
        // buffer.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error(
                "cannot make a scratch folder", pattern,
                std::error_code(errno, std::generic_category()));
        }
        path_ = pattern + "/";
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        // The overload with an error code does not throw for a failed removal, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    [[nodiscard]] const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path();
}

std::string scratchPath(std::string_view name) {
    return scratchFolder() + std::string(name);
}

// Must be made while a test runs, since the folder takes that test's name. Anything left under the
// name is removed first, so the folder starts empty.
TestFolder::TestFolder()
    : path(scratchPath(testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TestFolder::file(std::string_view name) const {
    return (path / name).string();
}

}  // namespace fig::test
