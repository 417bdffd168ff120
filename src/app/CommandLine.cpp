/*
 * Registers each option with the field of ProgramOptions it fills, lets OptionTable read the
 * words, then checks a rule that spans several options. A bad speed or combination leaves as a
 * UsageError with translated text, so no half-filled options are returned.
 */
#include "app/CommandLine.h"

#include "platform/Messages.h"

namespace fig {

std::string usageText() {
    return translate(
        "usage: figurinhas [--fullscreen] [--speed classic|fast|max] [--seed N] [--report]\n"
        "       figurinhas --headless [--keys \"SCRIPT\"] [--screenshot FILE.png] [--seed N]"
        " [--report]\n"
        "       figurinhas experiment [OPTIONS]   (many runs beside the exact theory; "
        "experiment --help)\n"
        "       figurinhas classroom [OPTIONS]    (the class server for a lesson; "
        "classroom --help)\n"
        "       figurinhas --help | --version\n");
}

ProgramOptions parseCommandLine(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    OptionTable table;
    table.flag("--fullscreen", options.fullscreen);
    // The default speed stays unless a known name arrives; an unknown one throws before the field
    // is written.
    table.value("--speed", [&options](const std::string& name) {
        const auto speed = speedNamed(name);
        if (!speed) {
            throw UsageError(translate("--speed must be classic, fast or max, not '%s'", {name}));
        }
        options.speed = *speed;
    });
    table.flag("--headless", options.headless);
    table.text("--keys", options.keys);
    table.text("--screenshot", options.screenshot);
    table.whole("--seed", options.seed);
    table.flag("--report", options.report);
    table.flag("--help,-h", options.help);
    table.flag("--version", options.version);
    table.parse(arguments);
    // Tested only after the whole parse, so order is free: "--keys X --headless" passes, while
    // "--keys X" alone throws.
    if (!options.headless && (options.keys || options.screenshot)) {
        throw UsageError(translate("--keys and --screenshot need --headless"));
    }
    return options;
}

}  // namespace fig
