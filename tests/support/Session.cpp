#include "support/Session.h"

#include <sstream>

#include "app/MainCycle.h"
#include "platform/HeadlessDisplay.h"

namespace fig::test {

Session playSession(std::string_view keys, std::uint64_t seed) {
    HeadlessDisplay display(parseKeyScript(keys), std::nullopt);
    Platform platform(display);
    std::ostringstream report;
    MainCycle cycle(platform, {seed, &report});
    Session session;
    try {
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
