#include "app/CommandLine.h"

#include "platform/NumberText.h"

namespace fig {

std::string usageText() {
    return "usage: figurinhas [--fullscreen] [--speed classic|fast|max] [--seed N] [--report]\n"
           "       figurinhas --headless [--keys \"SCRIPT\"] [--screenshot FILE.png] [--seed N]"
           " [--report]\n"
           "       figurinhas experiment [OPTIONS]   (many runs beside the exact theory; "
           "experiment --help)\n"
           "       figurinhas --help | --version\n";
}

ProgramOptions parseCommandLine(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw UsageError("option " + option + " needs a value");
            }
            return arguments[++i];
        };
        if (option == "--fullscreen") {
            options.fullscreen = true;
        } else if (option == "--speed") {
            const std::string& name = value();
            const auto speed = speedNamed(name);
            if (!speed) {
                throw UsageError("--speed must be classic, fast or max, not '" + name + "'");
            }
            options.speed = *speed;
        } else if (option == "--headless") {
            options.headless = true;
        } else if (option == "--keys") {
            options.keys = value();
        } else if (option == "--screenshot") {
            options.screenshot = value();
        } else if (option == "--seed") {
            const std::string& text = value();
            options.seed = parseWholeNumber(text);
            if (!options.seed) {
                throw UsageError("--seed needs a whole number, not '" + text + "'");
            }
        } else if (option == "--report") {
            options.report = true;
        } else if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else {
            throw UsageError("unknown option '" + option + "'");
        }
    }
    if (!options.headless && (options.keys || options.screenshot)) {
        throw UsageError("--keys and --screenshot need --headless");
    }
    return options;
}

}  // namespace fig
