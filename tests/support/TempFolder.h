#pragma once

#include <string>
#include <string_view>

namespace fig::test {

// A folder of this test process's own (ctest runs each test as its own process, side by
// side, and two test runs may share a machine): made with mkdtemp under the temporary
// folder on first use, removed with what it holds when the process ends. Ends in '/'.
const std::string& scratchFolder();

// The path of `name` in the scratch folder.
std::string scratchPath(std::string_view name);

}  // namespace fig::test
