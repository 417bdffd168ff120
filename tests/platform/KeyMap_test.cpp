// The window's keys by position; only where the window backend is built.
#ifdef FIG_HAS_WINDOW

#include "platform/sdl/KeyMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace fig {
namespace {

// One key position with the Num Lock state, and what it must give: a character code, or a scan
// code when extended is true.
struct KeyCase {
    SDL_Scancode scancode;
    bool numLock;
    bool extended;
    int code;
};

void expectKeys(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        const auto key = keyForScancode(c.scancode, c.numLock);
        // The key is dereferenced on the next lines, so a missing one has to stop here. The
        // assertion leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(key.has_value()) << "scancode " << c.scancode;
        EXPECT_EQ(key->extended, c.extended) << "scancode " << c.scancode << " " << c.numLock;
        EXPECT_EQ(key->code, c.code) << "scancode " << c.scancode << " " << c.numLock;
    }
}

// SDL's own key table (its default layout) names the character of every key that has one.
TEST(WindowKeys, EveryKeyWithACharacterInSdlsLayoutGivesThatCharacter) {
    // The dummy driver lets the test run without a display. The hint must be set before the video
    // subsystem starts, as that is when SDL picks its driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::vector<KeyCase> cases;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const SDL_Keycode character = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
        // This keeps the printable ASCII characters. Enter, Tab, Escape and Backspace lie below
        // the blank and Delete is 127, while SDL gives arrows and keypad keys codes far above that
        // range.
        if (character >= ' ' && character < 127) {
            // Each key goes in with Num Lock off and on, as the lock must not change it. The 49
            // keys so make 98 cases.
            for (const bool numLock : {false, true}) {
                cases.push_back({static_cast<SDL_Scancode>(scancode), numLock, false,
                                 static_cast<int>(character)});
            }
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Letters, digits, Space and twelve punctuation keys.
    EXPECT_EQ(cases.size(), 2U * (26 + 10 + 1 + 12));
    expectKeys(cases);
}

// The loop over SDL's layout does not reach these keys, so each is listed with the character it
// must give.
TEST(WindowKeys, KeysOutsideSdlsLayoutThatTypeACharacter) {
    expectKeys({
        {SDL_SCANCODE_NONUSBACKSLASH, false, false, '\\'},  // beside the left Shift
        {SDL_SCANCODE_INTERNATIONAL1, false, false, '/'},   // beside the right Shift
        // The keypad's operators whatever Num Lock says; Enter is ENTER.
        {SDL_SCANCODE_KP_DIVIDE, false, false, '/'},
        {SDL_SCANCODE_KP_MULTIPLY, true, false, '*'},
        {SDL_SCANCODE_KP_MINUS, false, false, '-'},
        {SDL_SCANCODE_KP_PLUS, true, false, '+'},
        {SDL_SCANCODE_KP_EQUALS, false, false, '='},
        {SDL_SCANCODE_KP_COMMA, false, false, ','},
        {SDL_SCANCODE_KP_ENTER, false, false, codeEnter},
    });
}

TEST(WindowKeys, NumLockMakesTheKeypadDigitsTypeButLeavesItsArrows) {
    // With Num Lock on, 7 types its digit, and without it the key gives the extended code 71. The
    // keys 8, 4, 6 and 2 give their arrow in both states, so they never type a digit.
    expectKeys({
        {SDL_SCANCODE_KP_7, true, false, '7'},      {SDL_SCANCODE_KP_7, false, true, 71},
        {SDL_SCANCODE_KP_9, true, false, '9'},      {SDL_SCANCODE_KP_9, false, true, 73},
        {SDL_SCANCODE_KP_5, true, false, '5'},      {SDL_SCANCODE_KP_5, false, true, 76},
        {SDL_SCANCODE_KP_1, true, false, '1'},      {SDL_SCANCODE_KP_1, false, true, 79},
        {SDL_SCANCODE_KP_3, true, false, '3'},      {SDL_SCANCODE_KP_3, false, true, 81},
        {SDL_SCANCODE_KP_0, true, false, '0'},      {SDL_SCANCODE_KP_0, false, true, 82},
        {SDL_SCANCODE_KP_PERIOD, true, false, '.'}, {SDL_SCANCODE_KP_PERIOD, false, true, 83},
        {SDL_SCANCODE_KP_8, true, true, scanUp},    {SDL_SCANCODE_KP_8, false, true, scanUp},
        {SDL_SCANCODE_KP_4, true, true, scanLeft},  {SDL_SCANCODE_KP_4, false, true, scanLeft},
        {SDL_SCANCODE_KP_6, true, true, scanRight}, {SDL_SCANCODE_KP_6, false, true, scanRight},
        {SDL_SCANCODE_KP_2, true, true, scanDown},  {SDL_SCANCODE_KP_2, false, true, scanDown},
    });
    // The moving keys themselves are never trapped: none of them is an arrow.
    for (const int scanCode : {71, 73, 76, 79, 81, 82, 83}) {
        // Zero means that no trap belongs to the scan code, so a press of such a key goes to the
        // ordinary reader.
        EXPECT_EQ(trapNumberForScanCode(scanCode), 0) << scanCode;
    }
}

TEST(WindowKeys, ModifiersAndLocksReachNothing) {
    for (const SDL_Scancode scancode :
         {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_NUMLOCKCLEAR,
          SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_LGUI}) {
        // These keys give no key at all, not even an empty one, so holding Shift cannot look like
        // a key press.
        EXPECT_FALSE(keyForScancode(scancode, true).has_value()) << "scancode " << scancode;
    }
}

}  // namespace
}  // namespace fig

#endif
