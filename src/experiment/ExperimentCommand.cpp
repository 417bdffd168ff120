#include "experiment/ExperimentCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <system_error>

#include "experiment/ExperimentOptions.h"
#include "experiment/ExperimentProgress.h"
#include "experiment/output/Csv.h"
#include "experiment/output/GroupSummary.h"
#include "experiment/output/HistogramPlot.h"
#include "experiment/output/LoneSummary.h"
#include "experiment/output/OrderTable.h"
#include "experiment/output/SpreadsheetCsv.h"
#include "experiment/output/SummaryText.h"
#include "experiment/output/TextHistogram.h"
#include "experiment/runs/GroupRuns.h"
#include "experiment/runs/LoneRuns.h"
#include "experiment/theory/PlanTheory.h"
#include "platform/Cores.h"
#include "platform/Messages.h"
#include "platform/OutputFile.h"
#include "platform/SignalWatch.h"
#include "text/TextWriter.h"

namespace fig {

namespace {

constexpr int usageStatus = 2;
constexpr int fileStatus = 1;
// A process ended by signal N reports 128 + N.
constexpr int signalStatusBase = 128;
constexpr const char* commandName = "figurinhas experiment: ";

// The progress line belongs on a terminal only; anything else reading stderr gets none.
bool errIsTerminal(const std::ostream& err) {
    // The address is compared because isatty only knows the process's own stderr; a caller that
    // passes another stream, such as a string stream, gets no progress line even when stderr is a
    // terminal.
    return &err == &std::cerr && isatty(STDERR_FILENO) == 1;
}

// Streams the rows to the CSV file block by block as the runs hand them on (in the
// spreadsheet's form with --csv-format planilha), beside the file it replaces only once
// complete.
template <typename Record>
class CsvFile {
  public:
    using AppendRow = std::function<void(std::string&, const Record&)>;
    // With `spreadsheet` (--csv-format planilha) the rows go in the spreadsheet's form.
    CsvFile(const std::string& path, const std::string& header, AppendRow appendRow,
            bool spreadsheet)
        : file_(path), appendRow_(std::move(appendRow)) {
        if (spreadsheet) {
            sheet_.emplace(header);
        }
        file_.write(sheet_ ? sheet_->header() : header);
    }
    [[nodiscard]] bool good() const { return file_.good(); }
    [[nodiscard]] const std::string& error() const { return file_.error(); }
    [[nodiscard]] std::uint64_t rows() const { return rows_; }
    void write(std::span<const Record> rows) {
        text_.clear();
        for (const Record& row : rows) {
            appendRow_(text_, row);
        }
        if (sheet_) {
            sheetText_.clear();
            sheet_->appendRows(sheetText_, text_);
            text_.swap(sheetText_);
        }
        file_.write(text_);
        rows_ += rows.size();
    }
    bool close() { return file_.commit(); }
    // Keeps the rows so far under a name of their own: that name, or nothing when even
    // that failed.
    std::optional<std::string> keepPartial() {
        if (file_.direct()) {
            // A pipe or a device has had the rows as they came.
            return file_.commit() ? std::optional(file_.path()) : std::nullopt;
        }
        const std::string name = partialName(file_.path());
        if (!file_.commitAs(name)) {
            return std::nullopt;
        }
        return name;
    }

  private:
    // "runs.csv" -> "runs.partial.csv" (or "runs.partial-2.csv"...), never a file already
    // there.
    static std::string partialName(const std::string& path) {
        const std::filesystem::path target(path);
        const std::string stem = target.stem().string();
        const std::string extension = target.extension().string();
        for (int n = 1;; ++n) {
            const std::string suffix = n == 1 ? ".partial" : ".partial-" + std::to_string(n);
            std::string file = stem;
            file.append(suffix).append(extension);
            const std::filesystem::path name = target.parent_path() / file;
            std::error_code failed;
            if (!std::filesystem::exists(std::filesystem::symlink_status(name, failed))) {
                return name.string();
            }
        }
    }

    OutputFile file_;
    AppendRow appendRow_;
    std::optional<SpreadsheetCsv> sheet_;
    std::string text_;
    std::string sheetText_;
    std::uint64_t rows_ = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void writeTiming(std::ostream& out, const LonePlan& plan, double seconds, unsigned threads) {
    const double rate = static_cast<double>(plan.runs) / std::max(seconds, 1e-9);
    out << styledSentence(translatePlural("Time: %1$s s on %2$s thread (%3$s runs/s)",
                                          "Time: %1$s s on %2$s threads (%3$s runs/s)", threads,
                                          {printed("%.2f", seconds), std::to_string(threads),
                                           printed("%.0f", rate)}),
                          messagesNumberStyle())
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

// The CSV and the plot would end as one file, the later replacing the earlier: the same
// name, or two names of one file.
bool sameFile(const std::string& first, const std::string& second) {
    std::error_code failed;
    if (std::filesystem::equivalent(first, second, failed) && !failed) {
        return true;
    }
    const auto resolved = [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
    };
    return resolved(first) == resolved(second);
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

// What became of the runs: how long they took, or the status to end with when they gave
// nothing.
struct Streamed {
    double seconds = 0;
    unsigned threads = 0;  // the threads that ran them
    int status = 0;
};

// The one line an interrupted experiment ends with, and its status: the signal's own.
int tellInterrupted(int signal, std::uint64_t finished, std::uint64_t runs,
                    const std::optional<std::string>& kept, std::uint64_t keptRows,
                    std::ostream& err) {
    const std::string name = signalName(signal);
    if (kept) {
        err << commandName
            << translate(
                   "interrupted by %1$s after %2$s of %3$s runs; the rows of the first "
                   "%4$s are kept in %5$s",
                   {name, std::to_string(finished), std::to_string(runs), std::to_string(keptRows),
                    *kept})
            << "\n";
    } else {
        err << commandName
            << translate("interrupted by %1$s after %2$s of %3$s runs; nothing was kept",
                         {name, std::to_string(finished), std::to_string(runs)})
            << "\n";
    }
    return signalStatusBase + signal;
}

// The runs with their progress line, their CSV rows streamed as they come; their tally, or
// nothing when the CSV file failed, the system refused every thread or a signal stopped
// them (err then says so, and streamed.status is the status to end with).
template <typename Record, typename RunAll>
auto runStreaming(const ExperimentOptions& options, std::uint64_t runs, unsigned threads,
                  std::ostream& err, const std::string& csvHeader,
                  typename CsvFile<Record>::AppendRow appendRow, RunAll runAll, Streamed& streamed)
    -> std::optional<decltype(runAll({}))> {
    std::optional<CsvFile<Record>> csv;
    if (options.csvPath) {
        csv.emplace(*options.csvPath, csvHeader, std::move(appendRow), options.spreadsheetCsv);
        if (!csv->good()) {
            err << commandName << csv->error() << "\n";
            streamed.status = fileStatus;
            return std::nullopt;
        }
    }
    ExperimentProgress progress(err, runs, errIsTerminal(err));
    const SignalWatch signals;
    std::uint64_t finished = 0;
    RunHooks<Record> hooks;
    hooks.progress = [&](std::uint64_t count) {
        finished = count;
        progress.update(count);
    };
    // A CSV that cannot be written ends the runs as a signal does: no more are wanted.
    hooks.stop = [&] { return signals.caught() != 0 || (csv && !csv->good()); };
    streamed.threads = threads;
    hooks.fewerThreads = [&](unsigned started, unsigned asked) {
        streamed.threads = started;
        progress.wipe();
        err << commandName
            << translate("the system let %1$s of %2$s threads start; the runs go on with those",
                         {std::to_string(started), std::to_string(asked)})
            << "\n";
    };
    if (csv) {
        hooks.rows = [&](std::span<const Record> rows) { csv->write(rows); };
    }
    const auto start = std::chrono::steady_clock::now();
    std::optional<decltype(runAll({}))> tally;
    try {
        tally = runAll(hooks);
    } catch (const std::system_error& error) {
        progress.wipe();
        err << commandName << translate("cannot start a thread: %s", {error.code().message()})
            << "\n";
        streamed.status = fileStatus;
        return std::nullopt;
    }
    streamed.seconds = secondsSince(start);
    progress.wipe();
    if (csv && !csv->good()) {
        err << commandName << csv->error() << "\n";
        streamed.status = fileStatus;
        return std::nullopt;
    }
    if (const int signal = signals.caught(); signal != 0) {
        const std::optional<std::string> kept =
            csv && csv->rows() > 0 ? csv->keepPartial() : std::optional<std::string>{};
        streamed.status = tellInterrupted(signal, finished, runs, kept, csv ? csv->rows() : 0, err);
        return std::nullopt;
    }
    if (csv && !csv->close()) {
        err << commandName << csv->error() << "\n";
        streamed.status = fileStatus;
        return std::nullopt;
    }
    return tally;
}

int runLone(const ExperimentOptions& options, std::ostream& out, std::ostream& err) {
    const LonePlan plan = lonePlanOf(options, usableCores());
    Streamed streamed;
    const auto tally = runStreaming<SimulationResult>(
        options, plan.runs, plan.threads, err, loneCsvHeader(plan.order),
        [&](std::string& text, const SimulationResult& r) {
            appendLoneCsvRow(text, plan.parameters, r, plan.order);
        },
        [&](const LoneHooks& hooks) { return runLoneRuns(plan, hooks); }, streamed);
    if (!tally) {
        return streamed.status;
    }
    const LonePlanTheory theory = lonePlanTheory(plan.parameters, plan.order);
    writeLoneSummary(out, loneReport(plan, *tally, theory, !options.seed.has_value()));
    int status = 0;
    if (options.plotPath) {
        status = writePlot(*options.plotPath,
                           histogramPlotData(plan, *tally, theory.run, plan.seed), out, err);
    } else {
        writeTextHistogram(out, tally->packCounts(), theory.run.packsDistribution);
    }
    writeTiming(out, plan, streamed.seconds, streamed.threads);
    return status;
}

int runGroup(const ExperimentOptions& options, std::ostream& out, std::ostream& err) {
    const GroupPlan plan = groupPlanOf(options, usableCores());
    const LonePlan& e = plan.lone;
    Streamed streamed;
    const auto tally = runStreaming<GroupResult>(
        options, e.runs, e.threads, err, groupCsvHeader(),
        [&](std::string& text, const GroupResult& r) {
            appendGroupCsvRow(text, e.parameters, plan.rules, r);
        },
        [&](const RunHooks<GroupResult>& hooks) { return runGroupRuns(plan, hooks); }, streamed);
    if (!tally) {
        return streamed.status;
    }
    const GroupPlanTheory theory = groupPlanTheory(e.parameters, plan.rules);
    writeGroupSummary(out, groupReport(plan, *tally, theory, !options.seed.has_value()));
    const std::vector<double> none;
    const std::vector<double>& distribution =
        theory.share.run ? theory.share.run->mostPacksDistribution : none;
    int status = 0;
    if (options.plotPath) {
        status = writePlot(*options.plotPath, histogramPlotData(plan, *tally, theory.share, e.seed),
                           out, err);
    } else {
        writeTextHistogram(out, tally->mostPacksCounts(), distribution, PacksOf::mostBuyingFriend);
    }
    writeTiming(out, e, streamed.seconds, streamed.threads);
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
        OutputFile file(*options.csvPath);
        const std::string csv = orderTableCsv(table);
        if (!file.write(options.spreadsheetCsv ? spreadsheetCsv(csv) : csv) || !file.commit()) {
            err << commandName << file.error() << "\n";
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
    if (options.csvPath && options.plotPath && sameFile(*options.csvPath, *options.plotPath)) {
        err << commandName
            << translate("%s (see --help)", {translate("--csv and --plot name the same file, %s",
                                                       {*options.plotPath})})
            << "\n";
        return usageStatus;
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
