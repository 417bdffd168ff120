/*
 * Sets this process's message language for a test, and separately runs the program's binary as a
 * child process to collect its exit status and output.
 */
#include "support/Language.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Messages.h"
#include "support/TempFolder.h"

namespace fig::test {

MessageLanguage::MessageLanguage(const std::string& locale, const std::string& catalogues) {
    setenv("LOCPATH", FIG_TEST_LOCALES, 1);
    setenv("LC_ALL", locale.c_str(), 1);
    // GNU gettext prefers LANGUAGE to the locale's own language, so a value left from the caller's
    // shell would override the one chosen here.
    unsetenv("LANGUAGE");
    setUpMessages(catalogues);
    // A null locale asks for the current setting without changing it.
    const char* chosen = std::setlocale(LC_MESSAGES, nullptr);
    EXPECT_EQ(std::string(chosen != nullptr ? chosen : ""), locale)
        << "locale " << locale << " missing from " << FIG_TEST_LOCALES;
}

// The locale belongs to the whole process, so two of these must not overlap: the end of one puts
// "C" in place for both.
MessageLanguage::~MessageLanguage() {
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}

namespace {

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

BinaryRun runBinary(const std::string& environment, const std::string& arguments) {
    // One pair of files per test process: ctest runs the tests side by side.
    const std::string stem = test::scratchFolder() + "figurinhas-" + std::to_string(getpid());
    // env -i starts from an empty environment, so the caller's language settings do not reach the
    // binary.
    const std::string command = "env -i LOCPATH=" + std::string(FIG_TEST_LOCALES) + " " +
                                environment + " " + FIG_BINARY + " " + arguments + " >" + stem +
                                ".out 2>" + stem + ".err";
    const int raw = std::system(command.c_str());
    // The status is -1 when the shell did not exit normally.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, contentsOf(stem + ".out"),
            contentsOf(stem + ".err")};
}

}  // namespace fig::test
