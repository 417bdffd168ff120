#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/ProgramState.h"
#include "platform/Platform.h"

namespace fig {

// The screens' fixed pictures, kept once drawn: the form and the closing screen are drawn
// again after every restart, and a caller that plays many sessions may lend all of them one.
struct KeptScreens {
    KeptPicture title;
    KeptPicture form;
    KeptPicture closing;
};

struct CycleOptions {
    std::optional<std::uint64_t> seed;  // instead of the clock, at every restart
    std::ostream* report = nullptr;     // one JSON line per finished run
    // The generator's state as each run begins, before its glued stickers: the run replays
    // from it.
    std::function<void(const Random::State&)> runBegins{};
    KeptScreens* keptScreens = nullptr;  // the cycle's own when none is lent
};

// The program's whole life: title, then the form cycle with its runs, F1 restarts and the
// closing screen. Returns only through EndSignal.
class MainCycle {
  public:
    MainCycle(Platform& platform, CycleOptions options);

    [[noreturn]] void run();

    [[nodiscard]] const ProgramState& state() const { return state_; }

  private:
    void programStart();
    void restartPoint();
    void formStart();
    void formKeyWait();
    void dispatchFormKey();
    void runSequence();
    void closing();
    std::string waitForKey();
    int waitForKeyCode();
    void bindArrowTraps();
    void moveByArrow(int keyNumber);
    void discardWaitingArrows();
    void armArrowTraps();
    void disarmArrowTraps();
    void reportRun() const;
    FormContext form();

    Platform& platform_;
    CycleOptions options_;
    ProgramState state_;
    KeptScreens ownScreens_;
    KeptScreens& screens_;
};

}  // namespace fig
