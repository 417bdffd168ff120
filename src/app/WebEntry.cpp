// The web edition's program entry: the page passes its query (speed, seed, report) as
// command-line options, and the program runs on the browser canvas until it ends. Every
// finished run's report goes to the page's record; --report also prints it.
#ifdef __EMSCRIPTEN__

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "app/CommandLine.h"
#include "app/MainCycle.h"
#include "platform/DrawMacro.h"
#include "platform/Messages.h"
#include "platform/web/BrowserPage.h"
#include "platform/web/LineStream.h"
#include "platform/web/WebDisplay.h"

namespace {

constexpr int usageStatus = 2;
constexpr int internalErrorStatus = 70;

// {"albumSize":...} becomes {"albumSize":...,"replayState":"<64 hex digits>"}.
std::string withReplayState(const std::string& line, const fig::Random::State& state) {
    const auto end = line.rfind('}');
    if (end == std::string::npos) {
        return line;
    }
    std::string hex;
    for (const std::uint64_t word : state) {
        std::array<char, 17> digits{};
        std::snprintf(digits.data(), digits.size(), "%016llx",
                      static_cast<unsigned long long>(word));
        hex += digits.data();
    }
    return line.substr(0, end) + ",\"replayState\":\"" + hex + "\"" + line.substr(end);
}

int playInBrowser(const fig::ProgramOptions& options) {
    fig::WebDisplay display(options.speed);
    fig::Platform platform(display);
    // The page's copy of a run's report also carries the state the run began from, so a
    // class server can replay it; --report prints the report as it is.
    fig::Random::State runState{};
    fig::LineStream report([&options, &runState](const std::string& line) {
        fig::browser::runReported(withReplayState(line, runState));
        if (options.report) {
            std::cout << line << "\n" << std::flush;
        }
    });
    // A class server's page deals each run's state; any other page leaves the program's own.
    const auto runBegins = [&runState, &platform](const fig::Random::State& state) {
        runState = state;
        if (const auto dealt = fig::browser::dealtState()) {
            platform.random().setState(*dealt);
            runState = *dealt;
        }
    };
    fig::MainCycle cycle(platform, {options.seed, &report, runBegins});
    try {
        cycle.run();
    } catch (const fig::EndSignal& end) {
        display.finish(platform.canvas());
        return end.status;
    } catch (const fig::MacroError& fault) {
        display.finish(platform.canvas());
        std::cerr << "figurinhas: " << fig::translate("internal error: %s", {fault.what()}) << "\n";
        return internalErrorStatus;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int status = usageStatus;
    try {
        status = playInBrowser(fig::parseCommandLine({argv + 1, argv + argc}));
    } catch (const fig::UsageError& error) {
        std::cerr << "figurinhas: " << error.what() << "\n";
    } catch (const std::exception& fault) {
        std::cerr << "figurinhas: " << fig::translate("internal error: %s", {fault.what()}) << "\n";
        status = internalErrorStatus;
    }
    std::cout.flush();
    fig::browser::programEnded(status);
    return status;
}

#endif
