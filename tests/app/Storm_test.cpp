/*
 * Plays long or exhaustive key scripts in headless sessions and checks that the program comes
 * through them: arrows during a run leave no trace, each listed key is tried on four screens, and
 * a long random mixture leaves the form on a valid field. The scripts are built as text for
 * playSession, and the finished Session is then inspected, in two of the tests with
 * expectPalettePage for the pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/KeyScript.h"
#include "support/Probe.h"
#include "support/Session.h"

namespace fig {
namespace {

using test::playSession;
using test::Session;

std::string repeated(const std::string& token, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) {
        script += token + " ";
    }
    return script;
}

const char* const everyKey[] = {"ENTER", "ESC", "SPACE", "TAB",  "BACKSPACE", "F1", "F2",  "F3",
                                "F4",    "F5",  "F6",    "F7",   "F8",        "F9", "F10", "F11",
                                "F12",   "UP",  "DOWN",  "LEFT", "RIGHT",     "0",  "1",   "2",
                                "3",     "4",   "5",     "6",    "7",         "8",  "9",   "A",
                                "M",     "Q",   "Z",     ".",    ",",         "-",  "/",   "+"};

void expectPalettePage(const Session& s, const std::string& keys) {
    for (const std::uint8_t pixel : s.page.pixels()) {
        ASSERT_LT(pixel, 16) << keys;
    }
}

TEST(KeyStorms, AThousandArrowPressesDuringARunAreAllDropped) {
    const Session plain = playSession("ENTER ENTER");
    // The arrows come 3 poll points apart, so the 1000 presses span about 3000, within the run
    // that the second ENTER started.
    const Session storm = playSession("ENTER ENTER " + repeated("RIGHT@3", 500) +
                                      repeated("LEFT@3", 250) + repeated("UP@3", 250));
    EXPECT_EQ(storm.state.form.currentField, 1);
    EXPECT_EQ(storm.report, plain.report);
    EXPECT_TRUE(test::regionsEqual(storm.page, plain.page, test::wholePage))
        << test::firstDifferences(storm.page, plain.page, test::wholePage);
}

TEST(KeyStorms, EveryKeyOnEveryScreen) {
    // Prefixes that bring the program to the title, the form, a run and the closing screen.
    const char* const screens[] = {"", "ENTER", "ENTER ENTER", "ENTER ESC"};
    for (const char* screen : screens) {
        for (const char* key : everyKey) {
            // The key is pressed twice, the first time with or without a delay: 4 screens, 40 keys
            // and 2 suffixes make 320 sessions.
            for (const std::string suffix : {"", "@7"}) {
                const std::string keys = std::string(screen) + " " + key + suffix + " " + key;
                const Session s = playSession(keys);
                expectPalettePage(s, keys);
                EXPECT_EQ(s.status, 0) << keys;
            }
        }
    }
}

TEST(KeyStorms, HeldKeysAndRandomMashingNeverBreakTheProgram) {
    std::string keys = "ENTER ";
    unsigned state = 12345;
    for (int i = 0; i < 3000; ++i) {
        // Unsigned arithmetic wraps round, and the start is fixed, so the script is the same each
        // time. Shifted copies of the state choose the key, whether it is delayed, and a delay of
        // 0 to 199.
        state = state * 1103515245U + 12345U;
        const char* key = everyKey[(state >> 8) % std::size(everyKey)];
        if (std::string(key) == "ESC") {
            continue;  // keep the program alive for the whole storm
        }
        keys += key;
        if ((state >> 20) % 3 == 0) {
            keys += "@" + std::to_string((state >> 4) % 200);
        }
        keys += " ";
    }
    const Session s = playSession(keys);
    EXPECT_FALSE(s.endedByProgram);
    expectPalettePage(s, "mashing");
    EXPECT_GE(s.state.form.currentField, 1);
    EXPECT_LE(s.state.form.currentField, 5);
}

}  // namespace
}  // namespace fig
