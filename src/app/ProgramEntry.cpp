/*
 * Turns the argument list into a command and an exit status. A first argument of "experiment", or
 * "classroom" where that part is built in, passes the remaining arguments to that command;
 * otherwise they are parsed as options, a display is made from them and the main cycle plays on
 * it. The cycle ends by throwing, and playProgram turns the ending or a macro fault into the
 * status that runProgram returns.
 */
#include "app/ProgramEntry.h"

#include <iostream>
#include <memory>

#include "app/CommandLine.h"
#include "app/MainCycle.h"
#ifdef FIG_HAS_CLASSROOM
#include "classroom/ClassroomCommand.h"
#endif
#include "experiment/ExperimentCommand.h"
#include "platform/DrawMacro.h"
#include "platform/HeadlessDisplay.h"
#include "platform/Messages.h"
#ifdef FIG_HAS_WINDOW
#include "platform/sdl/Window.h"
#endif

namespace fig {

namespace {

constexpr int usageStatus = 2;
constexpr int noDisplayStatus = 1;
constexpr int internalErrorStatus = 70;

// A null result means the reason is already on err, so the caller only has to return a status. A
// malformed key script leaves as KeyScriptError, which runProgram catches.
std::unique_ptr<Display> makeDisplay(const ProgramOptions& options, std::ostream& err) {
    if (options.headless) {
        return std::make_unique<HeadlessDisplay>(parseKeyScript(options.keys.value_or("")),
                                                 options.screenshot);
    }
#ifdef FIG_HAS_WINDOW
    std::string error;
    auto window = openWindow({options.fullscreen, options.speed}, error);
    if (!window) {
        err << "figurinhas: " << translate("cannot open a window (%s); try --headless", {error})
            << "\n";
    }
    return window;
#else
    err << "figurinhas: " << translate("built without a window; try --headless") << "\n";
    return nullptr;
#endif
}

int playProgram(Display& display, const ProgramOptions& options, std::ostream& out,
                std::ostream& err) {
    Platform platform(display);
    // Without the report option the cycle gets a null stream pointer.
    MainCycle cycle(platform, {options.seed, options.report ? &out : nullptr});
    try {
        cycle.run();
    } catch (const EndSignal& end) {
        // The display is finished before its error is read, so a fault recorded while finishing
        // still counts. A headless error then replaces the status carried by the end signal.
        display.finish(platform.canvas());
        if (const auto* headless = dynamic_cast<const HeadlessDisplay*>(&display);
            headless != nullptr && !headless->error().empty()) {
            err << "figurinhas: " << headless->error() << "\n";
            return noDisplayStatus;
        }
        return end.status;
    } catch (const MacroError& fault) {
        err << "figurinhas: " << translate("internal error: %s", {fault.what()}) << "\n";
        return internalErrorStatus;
    }
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (!arguments.empty() && arguments.front() == "experiment") {
        return runExperimentCommand({arguments.begin() + 1, arguments.end()}, out, err);
    }
#ifdef FIG_HAS_CLASSROOM
    if (!arguments.empty() && arguments.front() == "classroom") {
        return runClassroomCommand({arguments.begin() + 1, arguments.end()}, out, err);
    }
#endif
    ProgramOptions options;
    std::unique_ptr<Display> display;
    // Making the display belongs inside the try because the key script is parsed there, not in
    // parseCommandLine.
    try {
        options = parseCommandLine(arguments);
        if (options.help) {
            out << usageText();
            return 0;
        }
        if (options.version) {
            out << "figurinhas 1.0.0\n";
            return 0;
        }
        display = makeDisplay(options, err);
    } catch (const UsageError& error) {
        err << "figurinhas: " << error.what() << "\n" << usageText();
        return usageStatus;
    } catch (const KeyScriptError& error) {
        err << "figurinhas: " << error.what() << "\n" << usageText();
        return usageStatus;
    }
    if (!display) {
        return noDisplayStatus;
    }
    return playProgram(*display, options, out, err);
}

}  // namespace fig
