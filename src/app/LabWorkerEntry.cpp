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
#include "experiment/output/GroupSummary.h"
#include "experiment/output/HistogramPlot.h"
#include "experiment/output/LoneSummary.h"
#include "experiment/output/OrderTable.h"
#include "experiment/runs/RunSession.h"
#include "experiment/theory/PlanTheory.h"
#include "platform/NumberText.h"
#include "platform/PageRgba.h"

namespace {

using fig::LoneTally;

void appendJsonString(std::string& json, const std::string& text) {
    json.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json.push_back('\\');
            json.push_back(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            json += fig::printed("\\u%04x", static_cast<unsigned>(c));
        } else {
            json.push_back(c);
        }
    }
    json.push_back('"');
}

void appendJsonField(std::string& json, const char* name, const std::string& value) {
    json += json.back() == '{' ? "" : ",";
    appendJsonString(json, name);
    json.push_back(':');
    appendJsonString(json, value);
}

std::string twoDecimals(double value) {
    return fig::printed("%.2f", value);
}

std::string rowJson(const fig::SummaryRow& row) {
    std::string json = "{";
    appendJsonField(json, "label", row.label);
    appendJsonField(json, "experiment", row.experiment);
    appendJsonField(json, "theory", row.theory);
    appendJsonField(json, "difference", row.difference);
    json += row.section ? ",\"section\":true}" : ",\"section\":false}";
    return json;
}

}  // namespace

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

void appendParameters(std::string& json, const fig::AlbumParameters& p) {
    json += ",\"parameters\":{";
    appendJsonField(json, "albumSize", std::to_string(static_cast<int>(p.albumSize)));
    appendJsonField(json, "packSize", std::to_string(static_cast<int>(p.packSize)));
    appendJsonField(json, "gluedCount", std::to_string(static_cast<int>(p.gluedCount)));
    appendJsonField(json, "packLimit", std::to_string(static_cast<int>(p.packLimit)));
    appendJsonField(json, "packPrice", fig::moneyText(p.packPrice));
    json += "}";
}

// A group's summary is the command's text.
void appendGroupSummary(std::string& json, const LabRun& run) {
    std::ostringstream text;
    fig::writeGroupSummary(text, fig::groupReport(run.group->plan(), run.group->tally(),
                                                  *run.groupTheory, run.seedFromClock));
    appendJsonField(json, "text", text.str());
}

void appendLoneSummary(std::string& json, const LabRun& run) {
    const fig::LonePlan& plan = run.session->plan();
    const fig::SummaryTable table =
        fig::loneSummaryTable(fig::loneReport(plan, run.tally(), *run.theory, run.seedFromClock));
    if (plan.order) {
        json += ",\"order\":{";
        appendJsonField(json, "lastStickers", std::to_string(plan.order->lastStickers));
        appendJsonField(json, "price", fig::moneyText(plan.order->price));
        json += "}";
    }
    json += ",\"columns\":" + rowJson(table.columns) + ",\"rows\":[";
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        json += (i == 0 ? "" : ",") + rowJson(table.rows[i]);
    }
    json += "]";
    // Exact totals, for a class server that replays the block and compares.
    std::uint64_t packsTotal = 0;
    const auto packCounts = run.tally().packCounts();
    for (std::size_t packs = 0; packs < packCounts.size(); ++packs) {
        packsTotal += packs * packCounts[packs];
    }
    appendJsonField(json, "packsTotal", std::to_string(packsTotal));
    appendJsonField(json, "completeCount", std::to_string(run.tally().completeRuns()));
    appendJsonField(json, "unlimitedLabel", table.unlimitedLabel);
    appendJsonField(json, "unlimited", table.unlimited);
    appendJsonField(json, "note", table.note);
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
    std::ostringstream text;
    fig::writeOrderTable(text, *run->choices);
    run->json = "{";
    appendJsonField(run->json, "text", text.str());
    appendJsonField(run->json, "csv", fig::orderTableCsv(*run->choices));
    run->json += "}";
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
    std::string& json = run->json;
    json = "{";
    appendJsonField(json, "runs", std::to_string(plan.runs));
    appendJsonField(json, "seed", std::to_string(plan.seed));
    json += run->seedFromClock ? ",\"seedDrawn\":true" : ",\"seedDrawn\":false";
    appendParameters(json, plan.parameters);
    if (run->group) {
        appendGroupSummary(json, *run);
    } else {
        appendLoneSummary(json, *run);
    }
    json += "}";
    return json.c_str();
}

const char* figLabFigures(LabRun* run) {
    const fig::HistogramPlotData data = plotData(*run);
    std::string& json = run->json;
    json = "{";
    appendJsonField(json, "runs", std::to_string(data.runs));
    appendJsonField(json, "mean", twoDecimals(data.observedMean));
    appendJsonField(json, "deviation", twoDecimals(data.observedDeviation));
    appendJsonField(json, "expectedMean", twoDecimals(data.expectedMean));
    appendJsonField(json, "expectedDeviation", twoDecimals(data.expectedDeviation));
    json += "}";
    return json.c_str();
}

const std::uint8_t* figLabPlot(LabRun* run) {
    fig::pageToRgba(fig::histogramPlotPixels(fig::buildColourTable(), plotData(*run)), run->rgba);
    return run->rgba.data();
}

}  // extern "C"
