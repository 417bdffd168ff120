// Any input as a key script (keys and delays) for a headless session of up to 12 runs: no
// crash, no hang, the counts of every finished run consistent and the page in the palette.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "RunConsistency.h"
#include "app/MainCycle.h"
#include "platform/HeadlessDisplay.h"

namespace {

constexpr const char* keyNames[] = {"ENTER", "ESC",  "SPACE", "TAB", "BACKSPACE", "F1", "F2", "UP",
                                    "DOWN",  "LEFT", "RIGHT", "0",   "1",         "2",  "3",  "4",
                                    "5",     "6",    "7",     "8",   "9",         "A"};
constexpr std::size_t keyCount = sizeof keyNames / sizeof keyNames[0];
constexpr int runsPerSession = 12;

// Two bytes a token: which key, and whether (and how long) to wait in poll points.
std::string decodeScript(const std::uint8_t* data, std::size_t size) {
    std::string script;
    for (std::size_t i = 0; i + 1 < size && script.size() < 4000; i += 2) {
        script += keyNames[data[i] % keyCount];
        if (data[i + 1] >= 128) {
            script += "@" + std::to_string((data[i + 1] - 128) * 37);
        }
        script += ' ';
    }
    return script;
}

long long field(const std::string& line, const std::string& key) {
    const auto at = line.find("\"" + key + "\":");
    if (at == std::string::npos) {
        std::abort();
    }
    return std::stoll(line.substr(at + key.size() + 3));
}

// Whether every pixel holds a colour of the palette (left out of coverage tracing: a page's
// bytes are no decision of the program's).
bool inPalette(const fig::Canvas& page) {
    std::uint8_t any = 0;
    for (const std::uint8_t pixel : page.pixels()) {
        any |= pixel;
    }
    return any <= 15;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fig::HeadlessDisplay display(fig::parseKeyScript(decodeScript(data, size)), std::nullopt);
    fig::Platform platform(display);
    std::ostringstream report;
    fig::CycleOptions options{1, &report};
    // The screens' pictures depend on nothing an input chooses: drawn once for all inputs.
    static fig::KeptScreens keptScreens;
    options.keptScreens = &keptScreens;
    // A session ends as its 13th run begins. Long inputs hold many ENTERs (a zero byte is
    // one), each a whole run that repeats what the runs before it did and costs as much as a
    // whole session of typing; bounded, the time goes to scripts that differ elsewhere.
    int runs = 0;
    options.runBegins = [&runs](const fig::Random::State& /*state*/) {
        if (++runs > runsPerSession) {
            throw fig::EndSignal{0};
        }
    };
    fig::MainCycle cycle(platform, options);
    try {
        cycle.run();
    } catch (const fig::EndSignal&) {
    }
    std::istringstream lines(report.str());
    for (std::string line; std::getline(lines, line);) {
        fuzzcheck::checkRun([&line](const std::string& key) { return field(line, key); });
    }
    if (!inPalette(platform.canvas())) {
        std::abort();
    }
    return 0;
}
