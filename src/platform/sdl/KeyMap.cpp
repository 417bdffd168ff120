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

constexpr KeyRun key(SDL_Scancode scancode, int character) {
    return {scancode, scancode, false, character};
}

constexpr std::array keyRuns{
    key(SDL_SCANCODE_RETURN, codeEnter),
    key(SDL_SCANCODE_KP_ENTER, codeEnter),
    key(SDL_SCANCODE_ESCAPE, codeEscape),
    key(SDL_SCANCODE_SPACE, codeSpace),
    key(SDL_SCANCODE_TAB, codeTab),
    key(SDL_SCANCODE_BACKSPACE, codeBackspace),
    KeyRun{SDL_SCANCODE_1, SDL_SCANCODE_9, false, '1'},
    key(SDL_SCANCODE_0, '0'),
    KeyRun{SDL_SCANCODE_A, SDL_SCANCODE_Z, false, 'a'},
    // Punctuation, by position: the characters of these keys without Shift.
    key(SDL_SCANCODE_MINUS, '-'),
    key(SDL_SCANCODE_EQUALS, '='),
    key(SDL_SCANCODE_LEFTBRACKET, '['),
    key(SDL_SCANCODE_RIGHTBRACKET, ']'),
    key(SDL_SCANCODE_BACKSLASH, '\\'),
    key(SDL_SCANCODE_NONUSHASH, '#'),
    key(SDL_SCANCODE_SEMICOLON, ';'),
    key(SDL_SCANCODE_APOSTROPHE, '\''),
    key(SDL_SCANCODE_GRAVE, '`'),
    key(SDL_SCANCODE_COMMA, ','),
    key(SDL_SCANCODE_PERIOD, '.'),
    key(SDL_SCANCODE_SLASH, '/'),
    key(SDL_SCANCODE_NONUSBACKSLASH, '\\'),  // beside the left Shift
    key(SDL_SCANCODE_INTERNATIONAL1, '/'),   // beside the right Shift (Brazilian keyboards)
    // The keypad's operators, whatever Num Lock says.
    key(SDL_SCANCODE_KP_DIVIDE, '/'),
    key(SDL_SCANCODE_KP_MULTIPLY, '*'),
    key(SDL_SCANCODE_KP_MINUS, '-'),
    key(SDL_SCANCODE_KP_PLUS, '+'),
    key(SDL_SCANCODE_KP_EQUALS, '='),
    key(SDL_SCANCODE_KP_COMMA, ','),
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

// The keypad's other keys: with Num Lock on they type their digit or the point, with it
// off they are the moving keys (Home, Page Up, the middle key, End, Page Down, Insert,
// Delete), which have no character.
struct NumLockKey {
    SDL_Scancode scancode;
    char character;
    int scanCode;
};

constexpr std::array numLockKeys{
    NumLockKey{SDL_SCANCODE_KP_7, '7', 71},       // Home
    NumLockKey{SDL_SCANCODE_KP_9, '9', 73},       // Page Up
    NumLockKey{SDL_SCANCODE_KP_5, '5', 76},       // the middle key
    NumLockKey{SDL_SCANCODE_KP_1, '1', 79},       // End
    NumLockKey{SDL_SCANCODE_KP_3, '3', 81},       // Page Down
    NumLockKey{SDL_SCANCODE_KP_0, '0', 82},       // Insert
    NumLockKey{SDL_SCANCODE_KP_PERIOD, '.', 83},  // Delete
};

}  // namespace

std::optional<KeyEvent> keyForScancode(SDL_Scancode scancode, bool numLock) {
    for (const NumLockKey& keypad : numLockKeys) {
        if (scancode == keypad.scancode) {
            return numLock ? KeyEvent{false, keypad.character} : KeyEvent{true, keypad.scanCode};
        }
    }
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
