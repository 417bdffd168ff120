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

// Throws UsageError with a one-line message for a wrong option or value.
ProgramOptions parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

}  // namespace fig
