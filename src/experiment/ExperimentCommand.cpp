/*
 * Carries out the experiment command from its arguments to an exit status. Options are parsed, the
 * output files are tried, and then either the table of order choices is computed or runs are
 * simulated for one collector or a group. Both kinds of run go through runStreaming, which feeds
 * the progress line and the CSV file while the runs go on and hands back a tally; the summary and
 * the plot or text histogram are made from that tally afterwards. Results go to out and complaints
 * to err; a file that cannot be written gives status 1, wrong usage 2.
 */
#include "experiment/ExperimentCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include "experiment/ExperimentOptions.h"
#include "experiment/ExperimentProgress.h"
#include "experiment/output/Csv.h"
#include "experiment/output/GroupSummary.h"
#include "experiment/output/HistogramPlot.h"
#include "experiment/output/LoneSummary.h"
#include "experiment/output/OrderTable.h"
#include "experiment/output/SummaryText.h"
#include "experiment/output/TextHistogram.h"
#include "experiment/runs/GroupRuns.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/theory/PlanTheory.h"
#include "platform/Messages.h"
#include "text/TextWriter.h"

namespace fig {

namespace {

constexpr int usageStatus = 2;
constexpr int fileStatus = 1;
constexpr const char* commandName = "figurinhas experiment: ";

// All cores when --threads is not given.
unsigned everyCore() {
    // hardware_concurrency may return 0 when the number is not known, so at least one thread is
    // asked for.
    return std::max(1U, std::thread::hardware_concurrency());
}

// The progress line belongs on a terminal only; anything else reading stderr gets none.
bool errIsTerminal(const std::ostream& err) {
    // The address is compared because isatty only knows the process's own stderr; a caller that
    // passes another stream, such as a string stream, gets no progress line even when stderr is a
    // terminal.
    return &err == &std::cerr && isatty(STDERR_FILENO) == 1;
}

// Streams the rows to the CSV file block by block as the runs hand them on.
template <typename Record>
class CsvFile {
  public:
    using AppendRow = std::function<void(std::string&, const Record&)>;
    CsvFile(const std::string& path, const std::string& header, AppendRow appendRow)
        : file_(path, std::ios::binary), appendRow_(std::move(appendRow)) {
        file_ << header;
    }
    [[nodiscard]] bool good() const { return file_.good(); }
    // One call turns a block into text and writes it in one go. The buffer text_ is a member,
    // reused by the next block, and has no lock, so calls must not overlap.
    void write(std::span<const Record> rows) {
        text_.clear();
        for (const Record& row : rows) {
            appendRow_(text_, row);
        }
        file_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    }
    bool close() {
        // Closing flushes what is still buffered, so a disk that fills up late shows here; the
        // stream keeps earlier write errors too, which is why write itself checks nothing.
        file_.close();
        return !file_.fail();
    }

  private:
    std::ofstream file_;
    AppendRow appendRow_;
    std::string text_;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void writeTiming(std::ostream& out, const LonePlan& plan, double seconds) {
    // The floor of a nanosecond keeps the division finite when the clock shows no time passed.
    const double rate = static_cast<double>(plan.runs) / std::max(seconds, 1e-9);
    out << translatePlural(
               "Time: %1$s s on %2$s thread (%3$s runs/s)",
               "Time: %1$s s on %2$s threads (%3$s runs/s)", plan.threads,
               {printed("%.2f", seconds), std::to_string(plan.threads), printed("%.0f", rate)})
        << "\n";
}

int writePlot(const std::string& path, const HistogramPlotData& data, std::ostream& out,
              std::ostream& err) {
    std::string error;
    if (!writeHistogramPlot(buildColourTable(), data, path, error)) {
        err << commandName << error << "\n";
        return fileStatus;
    }
    out << "\n" << translate("Plot written to %s", {path}) << "\n";
    return 0;
}

// Proves before any run that an output file can be written, and says why not otherwise: a
// file that is there is opened for writing without being cut short, one that is not is made
// and removed again, so a refusal leaves the disk as it was. Without a reader a pipe refuses
// instead of waiting.
std::optional<std::string> whyNotWritable(const std::string& path) {
    constexpr mode_t newFileMode = 0666;
    // O_EXCL makes this open succeed only when it creates the file, so made tells whether there is
    // something to remove again.
    int file =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, newFileMode);
    const bool made = file >= 0;
    // Only an existing file gets the second try; with a missing directory errno is ENOENT and
    // stays as the reason given below.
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
    // The CSV path is tried first and the first refusal ends the check. Since this runs before
    // CsvFile opens anything, an unwritable plot path leaves an existing CSV file uncut.
    for (const auto& path : {options.csvPath, options.plotPath}) {
        if (!path) {
            continue;
        }
        if (const auto reason = whyNotWritable(*path)) {
            err << commandName << translate("cannot write %1$s: %2$s", {*path, *reason}) << "\n";
            return false;
        }
    }
    return true;
}

// The runs with their progress line, their CSV rows streamed as they come; their tally, or
// nothing when the CSV file failed (and err says so). `seconds` is what the runs took.
template <typename Record, typename RunAll>
auto runStreaming(const ExperimentOptions& options, std::uint64_t runs, std::ostream& err,
                  const std::string& loneCsvHeader, typename CsvFile<Record>::AppendRow appendRow,
                  RunAll runAll, double& seconds) -> std::optional<decltype(runAll({}))> {
    std::optional<CsvFile<Record>> csv;
    if (options.csvPath) {
        // Opening the stream empties a file that is already there, and the header goes in before
        // any row.
        csv.emplace(*options.csvPath, loneCsvHeader, std::move(appendRow));
        if (!csv->good()) {
            err << commandName << translate("cannot write %s", {*options.csvPath}) << "\n";
            return std::nullopt;
        }
    }
    ExperimentProgress progress(err, runs, errIsTerminal(err));
    RunHooks<Record> hooks;
    hooks.progress = [&](std::uint64_t finished) { progress.update(finished); };
    if (csv) {
        // The hook is set only when there is a CSV file; it refers to csv, which outlives the
        // runAll call.
        hooks.rows = [&](std::span<const Record> rows) { csv->write(rows); };
    }
    const auto start = std::chrono::steady_clock::now();
    auto tally = runAll(hooks);
    seconds = secondsSince(start);
    progress.wipe();
    if (csv && !csv->close()) {
        err << commandName << translate("cannot write %s", {*options.csvPath}) << "\n";
        return std::nullopt;
    }
    return tally;
}

int runLone(const ExperimentOptions& options, std::ostream& out, std::ostream& err) {
    const LonePlan plan = lonePlanOf(options, everyCore());
    double seconds = 0;
    const auto tally = runStreaming<SimulationResult>(
        options, plan.runs, err, loneCsvHeader(plan.order),
        [&](std::string& text, const SimulationResult& r) {
            // plan is captured by reference, which holds because runStreaming returns before plan
            // goes out of scope.
            appendLoneCsvRow(text, plan.parameters, r, plan.order);
        },
        [&](const LoneHooks& hooks) { return runLoneRuns(plan, hooks); }, seconds);
    // runStreaming has already told err why, so only the status is left to give.
    if (!tally) {
        return fileStatus;
    }
    const LonePlanTheory theory = lonePlanTheory(plan.parameters, plan.order);
    // The last argument is true when no --seed was given, that is, when plan.seed came from the
    // clock.
    writeLoneSummary(out, loneReport(plan, *tally, theory, !options.seed.has_value()));
    int status = 0;
    if (options.plotPath) {
        // A plot that fails changes the status but does not stop the command: the summary is
        // already out and the timing still follows.
        status = writePlot(*options.plotPath,
                           histogramPlotData(plan, *tally, theory.run, plan.seed), out, err);
    } else {
        writeTextHistogram(out, tally->packCounts(), theory.run.packsDistribution);
    }
    writeTiming(out, plan, seconds);
    return status;
}

int runGroup(const ExperimentOptions& options, std::ostream& out, std::ostream& err) {
    const GroupPlan plan = groupPlanOf(options, everyCore());
    const LonePlan& e = plan.lone;
    double seconds = 0;
    const auto tally = runStreaming<GroupResult>(
        options, e.runs, err, groupCsvHeader(),
        [&](std::string& text, const GroupResult& r) {
            appendGroupCsvRow(text, e.parameters, plan.rules, r);
        },
        [&](const RunHooks<GroupResult>& hooks) { return runGroupRuns(plan, hooks); }, seconds);
    if (!tally) {
        return fileStatus;
    }
    const GroupPlanTheory theory = groupPlanTheory(e.parameters, plan.rules);
    writeGroupSummary(out, groupReport(plan, *tally, theory, !options.seed.has_value()));
    const std::vector<double> none;
    // theory.share.run may hold nothing; the histogram then gets the empty vector, which is a
    // named local so that the reference has something to refer to.
    const std::vector<double>& distribution =
        theory.share.run ? theory.share.run->mostPacksDistribution : none;
    int status = 0;
    if (options.plotPath) {
        status = writePlot(*options.plotPath, histogramPlotData(plan, *tally, theory.share, e.seed),
                           out, err);
    } else {
        writeTextHistogram(out, tally->mostPacksCounts(), distribution, PacksOf::mostBuyingFriend);
    }
    writeTiming(out, e, seconds);
    return status;
}

// One friend is the lone collector whatever the rule: --swap changes nothing then.
int runPlanned(const ExperimentOptions& options, std::ostream& out, std::ostream& err) {
    return options.friends > 1 ? runGroup(options, out, err) : runLone(options, out, err);
}

// --order-last best: the exact table of every choice; no run is simulated.
int writeOrderChoices(const ExperimentOptions& options, std::ostream& out, std::ostream& err) {
    const OrderTable table = orderTableOf(options);
    if (options.csvPath) {
        std::ofstream file(*options.csvPath, std::ios::binary);
        // The file is written and closed before the table is printed, so a failure returns with
        // nothing on out.
        file << orderTableCsv(table);
        file.close();
        if (file.fail()) {
            err << commandName << translate("cannot write %s", {*options.csvPath}) << "\n";
            return fileStatus;
        }
    }
    writeOrderTable(out, table);
    if (options.csvPath) {
        out << "\n" << translate("Whole table written to %s", {*options.csvPath}) << "\n";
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
        err << commandName << translate("%s (see --help)", {error.what()}) << "\n";
        return usageStatus;
    }
    if (options.help) {
        out << experimentUsageText();
        return 0;
    }
    // Comes after --help, which needs no output file, and before any computing, so that a long
    // experiment is not lost to a path that cannot be written.
    if (!outputsWritable(options, err)) {
        return fileStatus;
    }
    if (options.orderBest) {
        return writeOrderChoices(options, out, err);
    }
    return runPlanned(options, out, err);
}

}  // namespace fig
