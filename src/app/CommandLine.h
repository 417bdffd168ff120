#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/OptionTable.h"
#include "platform/Pacing.h"

namespace fig {

struct ProgramOptions {
    bool fullscreen = false;
    Speed speed = Speed::classic;
    bool headless = false;
    std::optional<std::string> keys;
    std::optional<std::string> screenshot;
    std::optional<std::uint64_t> seed;
    bool report = false;
    bool help = false;
    bool version = false;
};

using UsageError = CommandLineError;

// Throws UsageError with a one-line message for a wrong option or value. A value option takes
// its value as the next word or joined by "=" (--seed=5), as OptionTable reads them.
ProgramOptions parseCommandLine(const std::vector<std::string>& arguments);

// The forms of the command line, as a refusal shows them before pointing to --help.
std::string synopsisText();
// --help: the forms, every option with its meaning and default, the exit statuses, where to
// report bugs and the home page.
std::string usageText();
// --version: name and version, copyright, licence and warranty.
std::string versionText();

// The long name of every option the parser takes, in the order of the help.
std::vector<std::string> optionNames();

}  // namespace fig
