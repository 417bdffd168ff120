// The web edition's program entry: the page passes its query (speed, seed, report) as
// command-line options, and the program runs on the browser canvas until it ends. Every
// finished run's report goes to the page's record; --report also prints it.
#ifdef __EMSCRIPTEN__

#include <exception>
#include <iostream>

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

int playInBrowser(const fig::ProgramOptions& options) {
    fig::WebDisplay display(options.speed);
    fig::Platform platform(display);
    fig::LineStream report([&options](const std::string& line) {
        fig::browser::runReported(line);
        if (options.report) {
            std::cout << line << "\n" << std::flush;
        }
    });
    fig::MainCycle cycle(platform, {options.seed, &report});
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
