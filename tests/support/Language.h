#pragma once

#include <string>

namespace fig::test {

// The program's messages in a language for as long as this lives, set up as the program's
// entry does it: "pt_BR.UTF-8" and "pt_PT.UTF-8" are generated into the build tree for the
// tests, "C" is English. The catalogues are the build's unless named. Fails the test when
// the locale cannot be had.
class MessageLanguage {
  public:
    explicit MessageLanguage(const std::string& locale,
                             const std::string& catalogues = FIG_CATALOGUES);
    MessageLanguage(const MessageLanguage&) = delete;
    MessageLanguage& operator=(const MessageLanguage&) = delete;
    ~MessageLanguage();
};

// What the program's binary did with a command line.
struct BinaryRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the binary with `arguments` (shell words) in an environment of only `environment`
// (shell words such as "LANG=pt_BR.UTF-8") and the tests' generated locales; no display.
BinaryRun runBinary(const std::string& environment, const std::string& arguments);

}  // namespace fig::test
