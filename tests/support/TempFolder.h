#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fig::test {

// A folder of this test process's own (ctest runs each test as its own process, side by
// side, and two test runs may share a machine): made with mkdtemp under the temporary
// folder on first use, removed with what it holds when the process ends. Ends in '/'.
const std::string& scratchFolder();

// The path of `name` in the scratch folder.
std::string scratchPath(std::string_view name);

// An empty folder of the running test's own in the scratch folder, removed with what it
// holds when the test is done with it.
struct TestFolder {
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The path of `name` in the folder.
    [[nodiscard]] std::string file(std::string_view name) const;

    const std::filesystem::path path;
};

}  // namespace fig::test
