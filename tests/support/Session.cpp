/*
 * Plays a key script through the program's main cycle on a headless display and gathers what the
 * run leaves behind into a Session.
 */
#include "support/Session.h"

#include <sstream>

#include "app/MainCycle.h"
#include "platform/HeadlessDisplay.h"

namespace fig::test {

Session playSession(std::string_view keys, std::uint64_t seed, KeptScreens* keptScreens) {
    HeadlessDisplay display(parseKeyScript(keys), std::nullopt);
    Platform platform(display);
    std::ostringstream report;
    CycleOptions options{seed, &report};
    options.keptScreens = keptScreens;
    MainCycle cycle(platform, options);
    Session session;
    try {
        // The run can end by throwing EndSignal, which carries the exit status; page, state and
        // report are read afterwards, while their owners still live.
        cycle.run();
    } catch (const EndSignal& end) {
        session.status = end.status;
    }
    session.page = platform.canvas();
    session.state = cycle.state();
    session.report = report.str();
    session.endedByProgram = !display.endedByScript();
    session.pollPoints = platform.pollPoints();
    return session;
}

}  // namespace fig::test
