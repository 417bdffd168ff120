// The browser laboratory's entry (web/lab-worker.js runs it in a Web Worker): the command's
// experiment driven a stretch at a time, and the plot of the pupil's record of runs. The
// worker hands the command's own argument vector on, so the command's parser checks and
// refuses, and figures, rows and plots come from the command's own code. Each call takes
// the LabRun that figLabStart made; nothing is kept between runs.
#include "app/LabWorkerEntry.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/ExperimentOptions.h"
#include "experiment/output/Csv.h"
#include "experiment/output/FigureTableJson.h"
#include "experiment/output/GroupSummary.h"
#include "experiment/output/HistogramPlot.h"
#include "experiment/output/LoneSummary.h"
#include "experiment/output/OrderTable.h"
#include "experiment/runs/RunSession.h"
#include "experiment/theory/PlanTheory.h"
#include "platform/NumberText.h"
#include "platform/PageRgba.h"

namespace fig {

// One laboratory run: the command's options, then the runs played here (a lone collector's
// or a group's) or runs gathered elsewhere (the record of runs on the canvas), their theory
// and plot; or, for --order-last best, the table of every choice and no runs.
struct LabRun {
    std::string refusal;
    std::optional<LoneSession> session;
    std::optional<GroupSession> group;
    bool seedFromClock = false;
    std::optional<OrderTable> choices;
    std::optional<LoneTally> gathered;
    std::optional<LonePlanTheory> theory;
    std::optional<GroupPlanTheory> groupTheory;
    std::string csv;
    std::string json;
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] const LonePlan& plan() const {
        return group ? group->plan().lone : session->plan();
    }
    [[nodiscard]] const LoneTally& tally() const { return gathered ? *gathered : session->tally(); }
    [[nodiscard]] std::uint64_t finishedRuns() const {
        return group ? group->finishedRuns() : session->finishedRuns();
    }
};

}  // namespace fig

using fig::LabRun;

namespace {

nlohmann::ordered_json parametersJson(const fig::AlbumParameters& p) {
    const auto whole = [](double value) { return std::to_string(static_cast<int>(value)); };
    return {{"albumSize", whole(p.albumSize)},
            {"packSize", whole(p.packSize)},
            {"gluedCount", whole(p.gluedCount)},
            {"packLimit", whole(p.packLimit)},
            {"packPrice", fig::moneyText(p.packPrice)}};
}

// The summary's table, a lone collector's or a group's, as the command prints it.
fig::FigureTable summaryTable(const LabRun& run) {
    if (run.group) {
        return fig::groupSummaryTable(fig::groupReport(run.group->plan(), run.group->tally(),
                                                       *run.groupTheory, run.seedFromClock));
    }
    return fig::loneFigureTable(
        fig::loneReport(run.session->plan(), run.tally(), *run.theory, run.seedFromClock));
}

// What the plot shows, and its legend's figures: runs played name their seed.
fig::HistogramPlotData plotData(const LabRun& run) {
    const fig::LonePlan& plan = run.plan();
    if (run.group) {
        return fig::histogramPlotData(run.group->plan(), run.group->tally(), run.groupTheory->share,
                                      plan.seed);
    }
    const std::optional<std::uint64_t> seed =
        run.gathered ? std::nullopt : std::optional(plan.seed);
    return fig::histogramPlotData(plan, run.tally(), run.theory->run, seed);
}

// Plays a stretch of a session; with `withCsv`, its rows are appended to `csv`, after the
// header when the stretch is the first.
template <typename Session, typename AppendRow>
void playWithRows(Session& session, std::uint64_t runs, bool withCsv, std::string& csv,
                  const std::string& header, AppendRow appendRow) {
    fig::RunHooks<typename Session::Record> hooks;
    if (withCsv) {
        if (session.finishedRuns() == 0) {
            csv += header;
        }
        hooks.rows = [&](std::span<const typename Session::Record> rows) {
            for (const auto& row : rows) {
                appendRow(csv, row);
            }
        };
    }
    session.play(runs, hooks);
}

}  // namespace

extern "C" {

LabRun* figLabStart(int argc, const char* const* argv) {
    auto* run = new LabRun;
    try {
        const std::vector<std::string> arguments(argv, argv + argc);
        const fig::ExperimentOptions options = fig::parseLabOptions(arguments);
        run->seedFromClock = !options.seed.has_value();
        // The worker's runs go on one thread, a stretch at a time.
        if (options.friends > 1) {
            run->group.emplace(fig::groupPlanOf(options, 1));
        } else {
            run->session.emplace(fig::lonePlanOf(options, 1));
        }
        if (options.orderBest) {
            run->choices = fig::orderTableOf(options);
        }
    } catch (const fig::ExperimentUsageError& error) {
        run->refusal = error.what();
    }
    return run;
}

void figLabEnd(LabRun* run) {
    delete run;
}

const char* figLabRefusal(const LabRun* run) {
    return run->refusal.c_str();
}

double figLabRuns(const LabRun* run) {
    return run->choices ? 0 : static_cast<double>(run->plan().runs);
}

const char* figLabOrderTable(LabRun* run) {
    if (!run->choices) {
        return "";
    }
    run->json = nlohmann::ordered_json{{"table",
                                        fig::figureTableJson(fig::orderFigureTable(*run->choices))},
                                       {"csv", fig::orderTableCsv(*run->choices)}}
                    .dump();
    return run->json.c_str();
}

double figLabPlay(LabRun* run, double runs, int withCsv) {
    run->csv.clear();
    const auto stretch = static_cast<std::uint64_t>(runs);
    if (run->group) {
        const fig::GroupPlan& plan = run->group->plan();
        playWithRows(*run->group, stretch, withCsv != 0, run->csv, fig::groupCsvHeader(),
                     [&](std::string& csv, const fig::GroupResult& result) {
                         fig::appendGroupCsvRow(csv, plan.lone.parameters, plan.rules, result);
                     });
    } else {
        const fig::LonePlan& plan = run->session->plan();
        playWithRows(*run->session, stretch, withCsv != 0, run->csv, fig::loneCsvHeader(plan.order),
                     [&](std::string& csv, const fig::SimulationResult& result) {
                         fig::appendLoneCsvRow(csv, plan.parameters, result, plan.order);
                     });
    }
    return static_cast<double>(run->finishedRuns());
}

const char* figLabCsv(const LabRun* run) {
    return run->csv.data();
}

int figLabCsvSize(const LabRun* run) {
    return static_cast<int>(run->csv.size());
}

void figLabGather(LabRun* run, const std::int32_t* packs, int count) {
    run->gathered.emplace();
    for (int i = 0; i < count; ++i) {
        fig::SimulationResult result;
        result.packsBought = packs[i];
        run->gathered->add(result);
    }
}

void figLabTheory(LabRun* run) {
    const fig::LonePlan& plan = run->plan();
    if (run->group) {
        run->groupTheory = fig::groupPlanTheory(plan.parameters, run->group->plan().rules);
    } else {
        // Runs gathered elsewhere bought packs alone.
        run->theory =
            fig::lonePlanTheory(plan.parameters, run->gathered ? std::nullopt : plan.order);
    }
}

const char* figLabSummary(LabRun* run) {
    const fig::LonePlan& plan = run->plan();
    nlohmann::ordered_json summary{{"runs", std::to_string(plan.runs)},
                                   {"seed", std::to_string(plan.seed)},
                                   {"seedDrawn", run->seedFromClock},
                                   {"group", run->group.has_value()},
                                   {"parameters", parametersJson(plan.parameters)},
                                   {"table", fig::figureTableJson(summaryTable(*run))}};
    if (plan.order && !run->group) {
        summary["order"] = {{"lastStickers", std::to_string(plan.order->lastStickers)},
                            {"price", fig::moneyText(plan.order->price)}};
    }
    if (!run->group) {
        // Exact totals, for a class server that replays the block and compares.
        std::uint64_t packsTotal = 0;
        const auto packCounts = run->tally().packCounts();
        for (std::size_t packs = 0; packs < packCounts.size(); ++packs) {
            packsTotal += packs * packCounts[packs];
        }
        summary["packsTotal"] = std::to_string(packsTotal);
        summary["completeCount"] = std::to_string(run->tally().completeRuns());
    }
    run->json = summary.dump();
    return run->json.c_str();
}

const char* figLabFigures(LabRun* run) {
    const fig::HistogramPlotData data = plotData(*run);
    const auto twoDecimals = [](double value) { return fig::printed("%.2f", value); };
    run->json = nlohmann::ordered_json{{"runs", std::to_string(data.runs)},
                                       {"mean", twoDecimals(data.observedMean)},
                                       {"deviation", twoDecimals(data.observedDeviation)},
                                       {"expectedMean", twoDecimals(data.expectedMean)},
                                       {"expectedDeviation", twoDecimals(data.expectedDeviation)}}
                    .dump();
    return run->json.c_str();
}

const std::uint8_t* figLabPlot(LabRun* run) {
    fig::pageToRgba(fig::histogramPlotPixels(fig::buildColourTable(), plotData(*run)), run->rgba);
    return run->rgba.data();
}

}  // extern "C"
