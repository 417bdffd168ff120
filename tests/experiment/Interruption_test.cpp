// The experiment's binary as a user meets it: interrupted by a signal, on fewer processors
// than the machine has, with outputs that would be one file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/OneProcessor.h"
#include "support/TempFolder.h"

extern char** environ;

namespace fig {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The binary with `arguments` in English, its standard error into `errPath`.
pid_t start(const std::vector<std::string>& arguments, const fs::path& errPath) {
    std::vector<std::string> words{FIG_BINARY, "experiment"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer to the characters owned by words, so the vector must be complete before
    // this loop and must live until the spawn. The same holds for environment below.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The child gets these two variables and nothing from the test's own environment, so its
    // messages do not depend on the machine's language.
    std::vector<std::string> environment{"LANGUAGE=en", "LC_ALL=C"};
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    // posix_spawn returns an error number instead of setting errno, and takes argv[0] as a path
    // without searching PATH. A failure becomes -1, which the caller's check for a positive
    // process id catches.
    const int failed = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return failed == 0 ? child : -1;
}

// Waits until the file `child` writes in `folder` holds more than a header: the runs are
// going. The file has no name until its commit, so it is found among the child's open files.
bool runsUnderWay(pid_t child, const fs::path& folder) {
    const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
    const std::string inFolder = fs::canonical(folder).string() + "/";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code failed;
        for (const auto& entry : fs::directory_iterator(descriptors, failed)) {
            const std::string file = fs::read_symlink(entry.path(), failed).string();
            if (!failed && file.rfind(inFolder, 0) == 0 &&
                fs::file_size(entry.path(), failed) > 10'000 && !failed) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ExperimentInterruption, ASignalKeepsTheRowsSoFarApartAndTheEarlierFileWhole) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const test::TestFolder folder;
        const fs::path csv = folder.path / "runs.csv";
        std::ofstream(csv) << "earlier\n";
        const fs::path err = folder.path / "err.txt";
        const pid_t child = start({"--runs", "10000000", "--seed", "4", "--csv", csv}, err);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(runsUnderWay(child, folder.path));
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);

        EXPECT_EQ(fileText(csv), "earlier\n");
        const fs::path partial = folder.path / "runs.partial.csv";
        const std::string rows = fileText(partial);
        const std::string message = fileText(err);
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        const std::size_t kept =
            static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '\n')) - 1;
        EXPECT_GT(kept, 0U);
        EXPECT_EQ(rows.back(), '\n');
        EXPECT_EQ(message.find("figurinhas experiment: interrupted by " + name + " after "), 0U)
            << message;
        EXPECT_NE(message.find(" of 10000000 runs; the rows of the first " + std::to_string(kept) +
                               " are kept in " + partial.string() + "\n"),
                  std::string::npos)
            << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        // Nothing else is left in the folder: no hidden file either.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"err.txt", "runs.csv", "runs.partial.csv"}));
    }
}

// The folder's files, by name, each with its text (a link as "-> its target").
std::map<std::string, std::string> folderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        files[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                         : fileText(entry.path());
    }
    return files;
}

// The rows an interruption keeps go under a name no file has: an earlier partial file, a
// link by that name (even one to nowhere, or to a file elsewhere) stays as it was.
TEST(ExperimentInterruption, ThePartialFileNeverReplacesAFileAlreadyThere) {
    struct Case {
        const char* what;
        std::vector<std::string> earlier;  // partial files there before, each with its name
        std::string link;                  // runs.partial.csv as a link to this, if not empty
        std::string kept;                  // the name the rows go to
    };
    const std::vector<Case> cases{
        {"an earlier partial file", {"runs.partial.csv"}, "", "runs.partial-2.csv"},
        {"two earlier ones", {"runs.partial.csv", "runs.partial-2.csv"}, "", "runs.partial-3.csv"},
        {"a gap in the numbers",
         {"runs.partial.csv", "runs.partial-3.csv"},
         "",
         "runs.partial-2.csv"},
        {"a link to nowhere", {}, "nowhere.csv", "runs.partial-2.csv"},
        {"a link to a file elsewhere", {"elsewhere.csv"}, "elsewhere.csv", "runs.partial-2.csv"},
    };
    for (const Case& c : cases) {
        const test::TestFolder folder;
        const fs::path csv = folder.path / "runs.csv";
        for (const std::string& name : c.earlier) {
            std::ofstream(folder.path / name) << "earlier " << name << "\n";
        }
        if (!c.link.empty()) {
            fs::create_symlink(c.link, folder.path / "runs.partial.csv");
        }
        const fs::path err = folder.path / "err.txt";
        std::ofstream(err).close();
        auto expected = folderFiles(folder.path);
        const pid_t child = start({"--runs", "10000000", "--seed", "5", "--csv", csv}, err);
        ASSERT_GT(child, 0) << c.what;
        ASSERT_TRUE(runsUnderWay(child, folder.path)) << c.what;
        kill(child, SIGINT);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child) << c.what;

        auto found = folderFiles(folder.path);
        const std::string rows = found[c.kept];
        EXPECT_EQ(rows.rfind("albumSize,", 0), 0U) << c.what << ": " << rows.substr(0, 80);
        EXPECT_NE(fileText(err).find(" are kept in " + (folder.path / c.kept).string() + "\n"),
                  std::string::npos)
            << c.what << ": " << fileText(err);
        // Every other file is as it was.
        found.erase(c.kept);
        found.erase("err.txt");
        expected.erase("err.txt");
        EXPECT_EQ(found, expected) << c.what;
    }
}

TEST(ExperimentInterruption, ThreadsFollowTheProcessorsTheProcessMayUse) {
    const test::TestFolder folder;
    const fs::path out = folder.path / "out.txt";
    // No --threads is given, so the number of threads in the timing line is the program's own
    // choice.
    const std::string command = "LANGUAGE=en LC_ALL=C " + std::string(FIG_BINARY) +
                                " experiment --runs 2000 --seed 1 >" + out.string();
    int raw = 0;
    {
        // The inner block ends this object's life as soon as the command returns, before the
        // output is examined.
        const test::OneProcessor narrowed;
        raw = std::system(command.c_str());
    }
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_NE(fileText(out).find(" s on 1 thread ("), std::string::npos) << fileText(out);
}

}  // namespace
}  // namespace fig
