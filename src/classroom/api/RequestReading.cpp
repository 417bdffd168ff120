/*
 * Reads the parts of a posted run into a RunPost and judges ids and album values. readCanvas takes
 * a starting state and a report, readBlock a seed, a count of runs and their totals; both share
 * valuesIn for the five values. Faults gather in the Fields passed in while reading mostly goes
 * on, so the post is usable only when fields.fault() is empty. Whether the five values suit the
 * form is a separate question, answered by roundValuesRefusal.
 */
#include "classroom/api/RequestReading.h"

#include "platform/HexText.h"
#include "platform/Messages.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>

namespace fig::classroom {

namespace {

using nlohmann::json;

// Evaluated at compile time, so the report's bounds follow the albumValues table when it changes.
constexpr long long largestOf(double AlbumParameters::*member) {
    return albumValueOf(member).largest;
}

// A run's figures in its report, each no more than the largest values allow.
struct ReportFigure {
    const char* key;
    int SimulationResult::*member;
    long long largest;
};

constexpr long long mostPacks = largestOf(&AlbumParameters::packLimit);
constexpr long long mostStickers = largestOf(&AlbumParameters::albumSize);
// The products are the worst cases: every pack at the highest price, and every sticker of the most
// and largest packs repeated. albumComplete is the number 0 or 1; a JSON true is refused as not
// whole.
constexpr std::array reportFigures{
    ReportFigure{"packsBought", &SimulationResult::packsBought, mostPacks},
    ReportFigure{"totalCost", &SimulationResult::totalCost,
                 largestOf(&AlbumParameters::packPrice) * mostPacks},
    ReportFigure{"newCount", &SimulationResult::newCount, mostStickers},
    ReportFigure{"repeatedCount", &SimulationResult::repeatedCount,
                 largestOf(&AlbumParameters::packSize) * mostPacks},
    ReportFigure{"missingCount", &SimulationResult::missingCount, mostStickers},
    ReportFigure{"albumComplete", &SimulationResult::albumComplete, 1},
};

// A canvas run's report: the five values, then its figures.
constexpr std::array<std::string_view, albumValues.size() + reportFigures.size()> reportKeyList() {
    // Five values and six figures make the 11 keys that readCanvas names in its message, so a
    // figure added to the table changes that text too.
    std::array<std::string_view, albumValues.size() + reportFigures.size()> keys{};
    std::size_t at = 0;
    for (const std::string_view key : roundValueKeys) {
        keys[at++] = key;
    }
    for (const ReportFigure& figure : reportFigures) {
        keys[at++] = figure.key;
    }
    return keys;
}
constexpr auto reportKeys = reportKeyList();

std::optional<std::uint64_t> decimal64(const std::string& text) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits. A 20-digit text can still be
    // too large, as 18446744073709551616 is; from_chars reports that below.
    if (text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool onlyKeys(const json& object, std::span<const std::string_view> keys) {
    // Only foreign keys are caught here, so an empty object passes. A missing key becomes a fault
    // later, when wholeIn looks for it.
    return object.is_object() &&
           std::all_of(object.items().begin(), object.items().end(), [&](const auto& item) {
               return std::find(keys.begin(), keys.end(), item.key()) != keys.end();
           });
}

}  // namespace

bool isIdentifier(std::string_view text) {
    return text.size() >= 16 && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

AlbumParameters valuesIn(Fields& fields, const json& object) {
    // Wide enough that a value such as -5 is read and can be judged by its own rule, and small
    // enough that a double holds it exactly. value.key.data() is used as a C string, so the
    // table's keys must end in a null.
    constexpr long long widest = 1'000'000'000;
    AlbumParameters read;
    for (const AlbumValue& value : albumValues) {
        read.*value.member =
            static_cast<double>(fields.wholeIn(object, value.key.data(), -widest, widest));
    }
    return read;
}

void readCanvas(Fields& fields, RunPost& post) {
    // When replayState is missing or not a text, text() has already set the fault, and the message
    // below does not replace it.
    const auto state = stateOfHex(fields.text("replayState"));
    if (!state) {
        fields.fail(translate("replayState must have 64 hexadecimal digits"));
    } else {
        post.replayState = *state;
    }
    const auto report = fields.object().find("report");
    if (report == fields.object().end() || !onlyKeys(*report, reportKeys)) {
        fields.fail(translate("report must have the 11 keys of the run's report"));
        return;
    }
    post.values = valuesIn(fields, *report);
    SimulationResult& r = post.report;
    for (const ReportFigure& figure : reportFigures) {
        r.*figure.member = static_cast<int>(fields.wholeIn(*report, figure.key, 0, figure.largest));
    }
}

void readBlock(Fields& fields, RunPost& post, const PostLimits& limits) {
    post.canvas = false;
    const auto seed = decimal64(fields.text("seed"));
    if (!seed) {
        fields.fail(translate("seed must be a 64-bit decimal number, as text"));
    } else {
        post.seed = *seed;
    }
    // The lower bounds of 1 and 0 keep negative numbers out of these casts to unsigned.
    // ClassRoom::replay later compares both totals with its own replay.
    post.runs = static_cast<std::uint64_t>(
        fields.whole("runs", 1, static_cast<long long>(limits.runsPerPost)));
    post.packsTotal = static_cast<std::uint64_t>(fields.whole("packsTotal", 0, 1'000'000'000'000));
    post.completeCount =
        static_cast<std::uint64_t>(fields.whole("completeCount", 0, 1'000'000'000'000));
    const auto values = fields.object().find("values");
    // Without values, ClassRoom::admit skips its comparison; with them, they must equal the
    // round's own.
    post.valuesGiven = values != fields.object().end();
    if (post.valuesGiven) {
        if (!onlyKeys(*values, roundValueKeys)) {
            fields.fail(translate("values must have the round's five values"));
            return;
        }
        post.values = valuesIn(fields, *values);
    }
}

std::optional<long long> roundIdOf(std::string_view text) {
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Fifteen digits reach at most 999999999999999, well inside a long long, so from_chars cannot
    // overflow and its result needs no check.
    long long id = 0;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

// Every value out of its bounds, then every rule between two values broken, each in the
// words of the board's form.
std::optional<std::string> roundValuesRefusal(const AlbumParameters& values) {
    std::string reasons;
    const auto add = [&reasons](const std::string& reason) {
        reasons += (reasons.empty() ? "" : "; ") + reason;
    };
    for (const AlbumValue& value : albumValues) {
        if (values.*value.member < value.smallest || values.*value.member > value.largest) {
            add(translate("%1$s goes from %2$s to %3$s",
                          {fieldWords(value.key), std::to_string(value.smallest),
                           std::to_string(value.largest)}));
        }
    }
    // The rules between two values, as the window's form breaks them.
    for (const ValueRule broken : brokenRules(values)) {
        // The reason's words come from the valueOrders entry for the broken rule; a rule with no
        // entry there would add no reason and so refuse nothing.
        for (const ValueOrder& order : valueOrders) {
            if (order.rule == broken) {
                add(translate("%1$s may not be more than %2$s",
                              {fieldWords(albumValueOf(order.value).key),
                               fieldWords(albumValueOf(order.atMost).key)}));
            }
        }
    }
    return reasons.empty() ? std::nullopt : std::optional(reasons);
}

}  // namespace fig::classroom
