#include "experiment/ExperimentCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "experiment/ExperimentCsv.h"
#include "experiment/ExperimentHistogram.h"
#include "experiment/ExperimentOptions.h"
#include "experiment/ExperimentProgress.h"
#include "experiment/ExperimentRunner.h"
#include "experiment/ExperimentSummary.h"
#include "experiment/HistogramPlot.h"
#include "experiment/OrderLastTable.h"
#include "experiment/OrderLastTheory.h"
#include "text/TextWriter.h"

namespace fig {

namespace {

constexpr int usageStatus = 2;
constexpr int fileStatus = 1;
constexpr const char* commandName = "figurinhas experiment: ";

ExperimentPlan planOf(const ExperimentOptions& options) {
    const auto clockSeed = [] {
        return static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
    };
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    return {options.parameters, options.runs, options.seed.value_or(clockSeed()),
            options.threads.value_or(cores), stickerOrder(options)};
}

// The progress line belongs on a terminal only; anything else reading stderr gets none.
bool errIsTerminal(const std::ostream& err) {
    return &err == &std::cerr && isatty(STDERR_FILENO) == 1;
}

// Streams the rows to the CSV file block by block as the runs hand them on.
class CsvFile {
  public:
    CsvFile(const std::string& path, const ExperimentPlan& plan)
        : file_(path, std::ios::binary), plan_(plan) {
        file_ << csvHeader(plan.order);
    }
    [[nodiscard]] bool good() const { return file_.good(); }
    void write(std::span<const SimulationResult> rows) {
        text_.clear();
        for (const SimulationResult& row : rows) {
            appendCsvRow(text_, plan_.parameters, row, plan_.order);
        }
        file_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    }
    bool close() {
        file_.close();
        return !file_.fail();
    }

  private:
    std::ofstream file_;
    const ExperimentPlan& plan_;
    std::string text_;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void writeTiming(std::ostream& out, const ExperimentPlan& plan, double seconds) {
    std::array<char, 128> text{};
    std::snprintf(text.data(), text.size(),
                  "Tempo: %.2f s em %u linha%s de execução (%.0f execuções/s)\n", seconds,
                  plan.threads, plan.threads == 1 ? "" : "s",
                  static_cast<double>(plan.runs) / std::max(seconds, 1e-9));
    out << text.data();
}

int writePlot(const ExperimentOptions& options, const ExperimentPlan& plan,
              const ExperimentTally& tally, const RunTheory& theory, std::ostream& out,
              std::ostream& err) {
    const HistogramPlotData data{plan.parameters,
                                 plan.runs,
                                 plan.seed,
                                 tally.packCounts(),
                                 theory.packsDistribution,
                                 tally.meanPacks(),
                                 theory.expectedPacks,
                                 plan.order};
    std::string error;
    if (!writeHistogramPlot(buildColourTable(), data, *options.plotPath, error)) {
        err << commandName << error << "\n";
        return fileStatus;
    }
    out << "\nGráfico gravado em " << *options.plotPath << "\n";
    return 0;
}

// Proves before any run that an output file can be written, and says why not otherwise: a
// file that is there is opened for writing without being cut short, one that is not is made
// and removed again, so a refusal leaves the disk as it was. Without a reader a pipe refuses
// instead of waiting.
std::optional<std::string> whyNotWritable(const std::string& path) {
    constexpr mode_t newFileMode = 0666;
    int file =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, newFileMode);
    const bool made = file >= 0;
    if (!made && errno == EEXIST) {
        file = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (file < 0) {
        return std::strerror(errno);
    }
    close(file);
    if (made) {
        unlink(path.c_str());
    }
    return std::nullopt;
}

bool outputsWritable(const ExperimentOptions& options, std::ostream& err) {
    for (const auto& path : {options.csvPath, options.plotPath}) {
        if (!path) {
            continue;
        }
        if (const auto reason = whyNotWritable(*path)) {
            err << commandName << "cannot write " << *path << ": " << *reason << "\n";
            return false;
        }
    }
    return true;
}

int runPlanned(const ExperimentOptions& options, std::ostream& out, std::ostream& err) {
    const ExperimentPlan plan = planOf(options);
    std::optional<CsvFile> csv;
    if (options.csvPath) {
        csv.emplace(*options.csvPath, plan);
        if (!csv->good()) {
            err << commandName << "cannot write " << *options.csvPath << "\n";
            return fileStatus;
        }
    }
    ExperimentProgress progress(err, plan.runs, errIsTerminal(err));
    ExperimentHooks hooks;
    hooks.progress = [&](std::uint64_t finished) { progress.update(finished); };
    if (csv) {
        hooks.rows = [&](std::span<const SimulationResult> rows) { csv->write(rows); };
    }
    const auto start = std::chrono::steady_clock::now();
    const ExperimentTally tally = runExperiment(plan, hooks);
    const double seconds = secondsSince(start);
    progress.wipe();
    if (csv && !csv->close()) {
        err << commandName << "cannot write " << *options.csvPath << "\n";
        return fileStatus;
    }
    std::optional<OrderLastTheory> orderTheory;
    if (plan.order) {
        orderTheory = exactOrderLastTheory(plan.parameters, *plan.order);
    }
    const RunTheory theory = orderTheory ? orderTheory->run : exactRunTheory(plan.parameters);
    writeSummary(out, {plan, tally, theory, expectedPacksToComplete(plan.parameters),
                       !options.seed.has_value(), orderTheory ? &*orderTheory : nullptr});
    const int status = options.plotPath ? writePlot(options, plan, tally, theory, out, err) : 0;
    if (!options.plotPath) {
        writeTextHistogram(out, tally.packCounts(), theory.packsDistribution);
    }
    writeTiming(out, plan, seconds);
    return status;
}

// --order-last best: the exact table of every choice; no run is simulated.
int writeOrderChoices(const ExperimentOptions& options, std::ostream& out, std::ostream& err) {
    const OrderTable table =
        buildOrderTable(options.parameters, options.orderPrice.value_or(defaultOrderPrice));
    if (options.csvPath) {
        std::ofstream file(*options.csvPath, std::ios::binary);
        file << orderTableCsv(table);
        file.close();
        if (file.fail()) {
            err << commandName << "cannot write " << *options.csvPath << "\n";
            return fileStatus;
        }
    }
    writeOrderTable(out, table);
    if (options.csvPath) {
        out << "\nTabela completa gravada em " << *options.csvPath << "\n";
    }
    return 0;
}

}  // namespace

int runExperimentCommand(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err) {
    ExperimentOptions options;
    try {
        options = parseExperimentOptions(arguments);
    } catch (const ExperimentUsageError& error) {
        err << commandName << error.what() << " (see --help)\n";
        return usageStatus;
    }
    if (options.help) {
        out << experimentUsageText();
        return 0;
    }
    if (!outputsWritable(options, err)) {
        return fileStatus;
    }
    if (options.orderBest) {
        return writeOrderChoices(options, out, err);
    }
    return runPlanned(options, out, err);
}

}  // namespace fig
