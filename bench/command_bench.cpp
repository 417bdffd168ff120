#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace fig {
namespace {

// Starts the program with `arguments`, its output thrown away, and waits for its end.
void runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(FIG_BINARY)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, FIG_BINARY, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the program did not run to its end");
    }
}

// A command that only prints: what starting and ending the program costs.
void versionCommand(benchmark::State& state) {
    for (auto _ : state) {
        runProgram({"--version"});
    }
}
BENCHMARK(versionCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// One run of the experiment: beside the above, its run, its theory and its signal watch,
// which must end as soon as the work does.
void oneRunExperiment(benchmark::State& state) {
    for (auto _ : state) {
        runProgram({"experiment", "--runs", "1", "--seed", "1", "--threads", "1"});
    }
}
BENCHMARK(oneRunExperiment)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace fig
