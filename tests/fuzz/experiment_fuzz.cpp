// Any argument vector for `figurinhas experiment`, one word a line: a clear one-line refusal
// or a run whose figures agree, never a crash, a hang or a sanitizer report. The harness keeps
// the runs few and the threads fewer, and the output files in a folder of its own.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunConsistency.h"
#include "experiment/ExperimentCommand.h"
#include "experiment/ExperimentOptions.h"
#include "platform/Png.h"

namespace {

constexpr std::uint64_t mostRuns = 64;
constexpr unsigned mostThreads = 4;
constexpr unsigned usualThreads = 2;
constexpr std::size_t mostWords = 40;
constexpr const char* unwritable = "/nonexistent-dir/out";

// A folder of this process's own for the files the runs write, removed at exit.
class OutputFolder {
  public:
    OutputFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("figurinhas-fuzz-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~OutputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    [[nodiscard]] std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

const OutputFolder& outputFolder() {
    static const OutputFolder folder;
    return folder;
}

std::vector<std::string> wordsOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; words.size() < mostWords && std::getline(lines, line);) {
        words.push_back(line);
    }
    return words;
}

// Every word that could be the value of --csv or --plot names a file in the harness's folder,
// or one that cannot be written when the input's word was an absolute path.
// The harness's own name for a file the input asked for by `name`.
std::string harnessFile(const std::string& option, const std::string& name) {
    return name.starts_with('/') ? std::string(unwritable)
                                 : outputFolder().file(option == "--csv" ? "runs.csv" : "plot.png");
}

void keepFilesInTheFolder(std::vector<std::string>& words) {
    const std::vector<std::string> typed = words;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        for (const std::string option : {"--csv", "--plot"}) {
            if (typed[i] == option && i + 1 < typed.size()) {
                words[i + 1] = harnessFile(option, typed[i + 1]);
            } else if (typed[i].starts_with(option + "=")) {
                words[i] = option + "=" + harnessFile(option, typed[i].substr(option.size() + 1));
            }
        }
    }
}

std::vector<std::string> fieldsOf(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}

void checkCsv(const fig::ExperimentOptions& options) {
    std::ifstream file(*options.csvPath);
    std::string header;
    std::getline(file, header);
    const std::vector<std::string> keys = fieldsOf(header);
    std::uint64_t rows = 0;
    for (std::string row; std::getline(file, row); ++rows) {
        const std::vector<std::string> values = fieldsOf(row);
        if (values.size() != keys.size()) {
            std::abort();
        }
        const auto field = [&](const std::string& key) {
            const auto at = std::find(keys.begin(), keys.end(), key);
            if (at == keys.end()) {
                std::abort();
            }
            return std::stoll(values[static_cast<std::size_t>(at - keys.begin())]);
        };
        if (options.friends > 1) {
            fuzzcheck::checkGroupRun(field);
        } else {
            fuzzcheck::checkRun(field, options.orderLast.has_value());
        }
    }
    if (rows != options.runs) {
        std::abort();
    }
}

// --order-last best runs nothing: the table and its answer, and every choice as a CSV row.
void checkOrderTable(const fig::ExperimentOptions& options, int status, const std::string& out,
                     const std::string& err) {
    if (status != 0 || !err.empty() || out.find("\nAnswer: ") == std::string::npos) {
        std::abort();
    }
    if (options.csvPath) {
        std::ifstream file(*options.csvPath);
        std::uint64_t lines = 0;
        for (std::string line; std::getline(file, line);) {
            ++lines;
        }
        if (lines != static_cast<std::uint64_t>(options.parameters.albumSize) + 2) {
            std::abort();
        }
    }
}

void checkPlot(const std::string& path) {
    const auto image = fig::readPng(path);
    if (!image || image->width != 640 || image->height != 350) {
        std::abort();
    }
}

bool oneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

void checkRefusal(int status, const std::string& out, const std::string& err) {
    if (status != 2 || !out.empty() || !oneLine(err) ||
        err.rfind("figurinhas experiment: ", 0) != 0 || !err.ends_with(" (see --help)\n")) {
        std::abort();
    }
}

void checkRun(const fig::ExperimentOptions& options, int status, const std::string& out,
              const std::string& err) {
    if (options.help) {
        if (status != 0 || out != fig::experimentUsageText()) {
            std::abort();
        }
        return;
    }
    if (options.csvPath && options.csvPath == options.plotPath) {
        // Two absolute names both become the harness's unwritable one: refused before a run.
        checkRefusal(status, out, err);
        return;
    }
    if (options.csvPath == unwritable || options.plotPath == unwritable) {
        if (status != 1 || !out.empty() || !oneLine(err) ||
            err.find("cannot write " + std::string(unwritable)) == std::string::npos) {
            std::abort();
        }
        return;
    }
    if (options.orderBest) {
        checkOrderTable(options, status, out, err);
        return;
    }
    // The harness never sets a locale, so the messages are the English ones.
    const std::string summary = "experiment with " + std::to_string(options.runs) + " run";
    if (status != 0 || !err.empty() || out.find(summary) == std::string::npos) {
        std::abort();
    }
    if (options.csvPath) {
        checkCsv(options);
    }
    if (options.plotPath) {
        checkPlot(*options.plotPath);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words = wordsOf(data, size);
    keepFilesInTheFolder(words);
    std::optional<fig::ExperimentOptions> options;
    try {
        options = fig::parseExperimentOptions(words);
    } catch (const fig::ExperimentUsageError&) {
    }
    if (options) {
        for (const auto& path : {options->csvPath, options->plotPath}) {
            if (path && *path != unwritable && !path->starts_with(outputFolder().file(""))) {
                std::abort();  // a file name the harness did not see as one
            }
        }
        // The last value counts: these keep the runs quick whatever the input asked for. A
        // group's run is some friends' runs at once, so a group gets fewer.
        const unsigned threads = std::min(options->threads.value_or(usualThreads), mostThreads);
        const std::uint64_t runs =
            std::min(options->runs, mostRuns / static_cast<std::uint64_t>(options->friends) + 1);
        words.insert(words.end(),
                     {"--runs", std::to_string(runs), "--threads", std::to_string(threads)});
        options = fig::parseExperimentOptions(words);
    }
    std::ostringstream out;
    std::ostringstream err;
    const int status = fig::runExperimentCommand(words, out, err);
    if (options) {
        checkRun(*options, status, out.str(), err.str());
    } else {
        checkRefusal(status, out.str(), err.str());
    }
    for (const char* name : {"runs.csv", "plot.png"}) {
        std::filesystem::remove(outputFolder().file(name));
    }
    return 0;
}
