#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/MainCycle.h"
#include "app/ProgramState.h"
#include "platform/Canvas.h"

namespace fig::test {

// A whole headless program run, in process, played from a key script to its end.
struct Session {
    Canvas page;
    ProgramState state;  // the state the program ended with
    std::string report;  // the --report lines
    int status = 0;
    bool endedByProgram = false;  // ESC on the title or closing screen, not the script's end
    std::uint64_t pollPoints = 0;
};

// The screens' pictures kept in `keptScreens` when given (shared by the sessions that get it),
// else in the session's own.
Session playSession(std::string_view keys, std::uint64_t seed = 1,
                    KeptScreens* keptScreens = nullptr);

}  // namespace fig::test
