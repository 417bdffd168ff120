#pragma once

#include <SDL_scancode.h>

#include <optional>

#include "platform/KeyScript.h"

namespace fig {

// The program's key for a key position, or nothing for keys the program never sees. Num Lock
// decides only for the keypad's digits other than the arrows, and its point.
std::optional<KeyEvent> keyForScancode(SDL_Scancode scancode, bool numLock);

// Enter or keypad Enter: with Alt held they are the window's own key.
bool isEnterKey(SDL_Scancode scancode);

}  // namespace fig
