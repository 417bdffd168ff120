#include "platform/sdl/KeyMap.h"

#include <array>

namespace fig {

namespace {

// A run of neighbouring key positions and the code of the first; the others follow on.
struct KeyRun {
    SDL_Scancode first;
    SDL_Scancode last;
    bool extended;
    int firstCode;
};

constexpr int codeTab = 9;
constexpr int codeBackspace = 8;
constexpr int scanF11 = 133;
constexpr int scanF12 = 134;

constexpr std::array keyRuns{
    KeyRun{SDL_SCANCODE_RETURN, SDL_SCANCODE_RETURN, false, codeEnter},
    KeyRun{SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_KP_ENTER, false, codeEnter},
    KeyRun{SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE, false, codeEscape},
    KeyRun{SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE, false, codeSpace},
    KeyRun{SDL_SCANCODE_TAB, SDL_SCANCODE_TAB, false, codeTab},
    KeyRun{SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_BACKSPACE, false, codeBackspace},
    KeyRun{SDL_SCANCODE_1, SDL_SCANCODE_9, false, '1'},
    KeyRun{SDL_SCANCODE_0, SDL_SCANCODE_0, false, '0'},
    KeyRun{SDL_SCANCODE_A, SDL_SCANCODE_Z, false, 'a'},
    KeyRun{SDL_SCANCODE_F1, SDL_SCANCODE_F10, true, scanF1},
    KeyRun{SDL_SCANCODE_F11, SDL_SCANCODE_F11, true, scanF11},
    KeyRun{SDL_SCANCODE_F12, SDL_SCANCODE_F12, true, scanF12},
    KeyRun{SDL_SCANCODE_UP, SDL_SCANCODE_UP, true, scanUp},
    KeyRun{SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, true, scanLeft},
    KeyRun{SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, true, scanRight},
    KeyRun{SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, true, scanDown},
    // The keypad's 8, 4, 6 and 2 are the arrows, whatever Num Lock says.
    KeyRun{SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_8, true, scanUp},
    KeyRun{SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_4, true, scanLeft},
    KeyRun{SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_6, true, scanRight},
    KeyRun{SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_2, true, scanDown},
};

}  // namespace

std::optional<KeyEvent> keyForScancode(SDL_Scancode scancode) {
    for (const KeyRun& run : keyRuns) {
        if (scancode >= run.first && scancode <= run.last) {
            return KeyEvent{run.extended, run.firstCode + (scancode - run.first)};
        }
    }
    return std::nullopt;
}

bool isEnterKey(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
}

}  // namespace fig
