#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/ProgramState.h"
#include "platform/Platform.h"

namespace fig {

struct CycleOptions {
    std::optional<std::uint64_t> seed;  // instead of the clock, at every restart
    std::ostream* report = nullptr;     // one JSON line per finished run
    // The generator's state as each run begins, before its glued stickers: the run replays
    // from it.
    std::function<void(const Random::State&)> runBegins{};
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
    // The form's and the closing screen's fixed pictures, drawn again after every restart.
    KeptPicture formPicture_;
    KeptPicture closingPicture_;
};

}  // namespace fig
