/*
 * These tests press keys on a keyboard object and check which of two ways each press takes: into
 * the buffer that readKey empties, or as a mark on a trap whose handler pollKeyEvents runs. A trap
 * is bound with trapKey and armed with enableKeyTrap, and it can be suspended, resumed or
 * disarmed. The state at the moment of the press decides the way it takes. Traps bound as typed
 * also look at the buffer, so that a press does not overtake keys typed before it.
 */
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fig {
namespace {

// The braces build a string of two characters. A plain literal that starts with a zero character
// would be taken as empty.
const std::string f1Code{'\0', static_cast<char>(scanF1)};

// A keyboard whose handlers log the key numbers they ran for.
struct TrapLog {
    Keyboard keys;
    std::vector<int> ran;
    void bind(int number) {
        // The handler keeps a pointer to this log, so a log must not be copied or moved once a key
        // is bound.
        keys.trapKey(number, [this, number] { ran.push_back(number); });
        keys.enableKeyTrap(number);
    }
};

// An empty string means that no key is waiting. A character comes back as one character, an
// extended key as a zero followed by its scan code.
TEST(KeyRead, NeverWaitsAndGivesTheOldestKeyFirst) {
    Keyboard keys;
    EXPECT_EQ(keys.readKey(), "");
    keys.pressCharacter(13);
    keys.pressCharacter('7');
    keys.pressExtended(scanLeft);
    EXPECT_EQ(keys.readKey(), "\r");
    EXPECT_EQ(keys.readKey(), "7");
    EXPECT_EQ(keys.readKey(), (std::string{'\0', static_cast<char>(scanLeft)}));
    EXPECT_EQ(keys.readKey(), "");
}

TEST(KeyTraps, ArmedTrapTakesThePressAwayFromReadKey) {
    TrapLog log;
    log.bind(keyF1);
    log.keys.pressExtended(scanF1);
    EXPECT_EQ(log.keys.readKey(), "");
    EXPECT_TRUE(log.keys.hasPendingMark());
    EXPECT_TRUE(log.keys.pollKeyEvents());
    EXPECT_EQ(log.ran, (std::vector<int>{keyF1}));
    // The first poll used up the mark, so there is nothing left to run.
    EXPECT_FALSE(log.keys.pollKeyEvents());
}

// A trap holds a single mark, not a count, so five presses run the handler once.
TEST(KeyTraps, SeveralPressesBeforeHandlingCountOnce) {
    TrapLog log;
    log.bind(keyRight);
    for (int i = 0; i < 5; ++i) {
        log.keys.pressExtended(scanRight);
    }
    while (log.keys.pollKeyEvents()) {
    }
    EXPECT_EQ(log.ran, (std::vector<int>{keyRight}));
}

TEST(KeyTraps, LowestKeyNumberRunsFirstAndOnlyOnePerPoll) {
    TrapLog log;
    for (const int number : {keyF1, keyUp, keyLeft, keyRight, keyDown}) {
        log.bind(number);
    }
    // The presses come in another order than the key numbers, so the log shows that the number
    // decides, not the time of the press.
    for (const int scan : {scanDown, scanRight, scanF1, scanLeft, scanUp}) {
        log.keys.pressExtended(scan);
    }
    EXPECT_TRUE(log.keys.pollKeyEvents());
    EXPECT_EQ(log.ran, (std::vector<int>{keyF1}));
    while (log.keys.pollKeyEvents()) {
    }
    EXPECT_EQ(log.ran, (std::vector<int>{keyF1, keyUp, keyLeft, keyRight, keyDown}));
}

// A trap is suspended while its handler runs. The press made inside sets the mark, but the nested
// poll finds nothing to run. When the handler returns, the trap is armed again, and the next poll
// runs it a second time.
TEST(KeyTraps, PressDuringItsOwnHandlerRunsAfterReArming) {
    Keyboard keys;
    int runs = 0;
    bool nestedRan = false;
    keys.trapKey(keyLeft, [&] {
        ++runs;
        if (runs == 1) {
            keys.pressExtended(scanLeft);  // suspended: marked, not read, not nested
            nestedRan = keys.pollKeyEvents();
            EXPECT_EQ(keys.readKey(), "");
        }
    });
    keys.enableKeyTrap(keyLeft);
    keys.enableKeyTrap(keyLeft);  // arming twice changes nothing
    keys.pressExtended(scanLeft);
    EXPECT_TRUE(keys.pollKeyEvents());
    EXPECT_FALSE(nestedRan);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(keys.isArmed(keyLeft));
    EXPECT_TRUE(keys.pollKeyEvents());
    EXPECT_EQ(runs, 2);
}

TEST(KeyTraps, EnableOnASuspendedKeyChangesNothing) {
    Keyboard keys;
    keys.trapKey(keyUp, [&] {
        // Arming from inside the handler does not lift the suspension. The trap is armed again
        // only once the handler has returned.
        keys.enableKeyTrap(keyUp);
        EXPECT_FALSE(keys.isArmed(keyUp));
    });
    keys.enableKeyTrap(keyUp);
    keys.pressExtended(scanUp);
    EXPECT_TRUE(keys.pollKeyEvents());
    EXPECT_TRUE(keys.isArmed(keyUp));
}

TEST(KeyTraps, ASuspendedTrapKeepsItsPressUntilResumed) {
    TrapLog log;
    log.keys.trapKey(keyRight, [&log] { log.ran.push_back(keyRight); });
    // The trap was never armed before, yet suspending it is enough to catch presses, and resuming
    // it later leaves it armed.
    log.keys.suspendKeyTrap(keyRight);
    log.keys.pressExtended(scanRight);
    log.keys.pressExtended(scanRight);
    EXPECT_EQ(log.keys.readKey(), "");
    EXPECT_TRUE(log.keys.hasPendingMark());
    EXPECT_FALSE(log.keys.pollKeyEvents());
    log.keys.enableKeyTrap(keyRight);  // arming does not end a suspension
    EXPECT_FALSE(log.keys.pollKeyEvents());
    EXPECT_TRUE(log.ran.empty());
    log.keys.resumeKeyTrap(keyRight);
    EXPECT_TRUE(log.keys.isArmed(keyRight));
    EXPECT_TRUE(log.keys.pollKeyEvents());
    EXPECT_FALSE(log.keys.pollKeyEvents());
    EXPECT_EQ(log.ran, (std::vector<int>{keyRight}));
}

TEST(KeyTraps, SuspendingAndResumingMeetDisarmedTraps) {
    Keyboard keys;
    bool ran = false;
    keys.trapKey(keyLeft, [&] { ran = true; });
    // Resuming a disarmed trap leaves it disarmed: its presses still reach readKey.
    keys.resumeKeyTrap(keyLeft);
    keys.pressExtended(scanLeft);
    EXPECT_EQ(keys.readKey(), (std::string{'\0', static_cast<char>(scanLeft)}));
    // Disarming a suspended trap forgets the press it kept.
    keys.suspendKeyTrap(keyLeft);
    keys.pressExtended(scanLeft);
    // Disarming drops the mark as well, so arming again finds nothing to run and the handler is
    // never called.
    keys.disableKeyTrap(keyLeft);
    EXPECT_FALSE(keys.hasPendingMark());
    keys.enableKeyTrap(keyLeft);
    EXPECT_FALSE(keys.pollKeyEvents());
    EXPECT_FALSE(ran);
}

TEST(KeyTraps, HandlerThatDisarmsItselfStaysDisarmed) {
    Keyboard keys;
    // The arming that follows a handler must not undo this: a trap disarmed by its own handler
    // stays so.
    keys.trapKey(keyDown, [&] { keys.disableKeyTrap(keyDown); });
    keys.enableKeyTrap(keyDown);
    keys.pressExtended(scanDown);
    EXPECT_TRUE(keys.pollKeyEvents());
    EXPECT_FALSE(keys.isArmed(keyDown));
}

// The first press is lost with its mark, as it never entered the buffer. The second, made while
// disarmed, is an ordinary key.
TEST(KeyTraps, DisarmingClearsTheMarkAndLaterPressesReachReadKey) {
    TrapLog log;
    log.bind(keyF1);
    log.keys.pressExtended(scanF1);
    log.keys.disableKeyTrap(keyF1);
    EXPECT_FALSE(log.keys.hasPendingMark());
    EXPECT_FALSE(log.keys.pollKeyEvents());
    log.keys.pressExtended(scanF1);
    EXPECT_EQ(log.keys.readKey(), f1Code);
    // Arming again does not bring back the press made while disarmed.
    log.keys.enableKeyTrap(keyF1);
    EXPECT_FALSE(log.keys.pollKeyEvents());
    EXPECT_TRUE(log.ran.empty());
}

TEST(KeyTraps, ArmedWithoutAHandlerKeepsTheMarkUntilBound) {
    Keyboard keys;
    keys.enableKeyTrap(keyF1);
    keys.pressExtended(scanF1);
    // Without a handler the poll reports that nothing ran and leaves the mark, so the press is
    // still there when a handler is bound.
    EXPECT_FALSE(keys.pollKeyEvents());
    EXPECT_EQ(keys.readKey(), "");
    bool ran = false;
    keys.trapKey(keyF1, [&] { ran = true; });
    EXPECT_TRUE(keys.pollKeyEvents());
    EXPECT_TRUE(ran);
}

TEST(KeyTraps, ResetForgetsBindingsMarksAndArmingButKeepsTypedKeys) {
    TrapLog log;
    log.bind(keyF1);
    log.keys.pressExtended(scanF1);
    log.keys.pressCharacter(13);
    // The first F1 press was only a mark and goes with the traps. Enter is already in the buffer
    // and stays, so it is read before the second F1 press.
    log.keys.resetTraps();
    EXPECT_FALSE(log.keys.hasPendingMark());
    EXPECT_FALSE(log.keys.pollKeyEvents());
    log.keys.pressExtended(scanF1);
    EXPECT_EQ(log.keys.readKey(), "\r");
    EXPECT_EQ(log.keys.readKey(), f1Code);
}

TEST(KeyTraps, HandlerThatThrowsLeavesNoHandlerRunning) {
    Keyboard keys;
    keys.trapKey(keyF1, [] { throw 1; });
    keys.enableKeyTrap(keyF1);
    keys.pressExtended(scanF1);
    // The handler's exception comes out of the poll unchanged, so callers have to expect it there.
    EXPECT_THROW(keys.pollKeyEvents(), int);
    keys.resetTraps();
    EXPECT_FALSE(keys.pollKeyEvents());
}

TEST(KeyRead, UntrappableKeysAndABoundedBuffer) {
    Keyboard keys;
    keys.pressExtended(60);  // F2 is never trapped
    EXPECT_EQ(keys.readKey(), (std::string{'\0', 60}));
    // The exact size of the buffer is left open. The test asks only that some of the 10,000 keys
    // are kept and some dropped.
    for (int i = 0; i < 10'000; ++i) {
        keys.pressCharacter('a');
    }
    int read = 0;
    while (!keys.readKey().empty()) {
        ++read;
    }
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 10'000);
}

// Gives the string that readKey returns for an extended key.
std::string code(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

// Traps that keep typing order: a press waits behind keys typed before it as its code.
TEST(KeyTrapsInTypingOrder, APressBehindTypedKeysWaitsAsItsCode) {
    TrapLog log;
    log.keys.trapKey(
        keyRight, [&log] { log.ran.push_back(keyRight); }, Keyboard::TrapOrder::asTyped);
    log.keys.enableKeyTrap(keyRight);
    log.keys.pressCharacter('2');
    // The 2 is still waiting, so the press joins the buffer behind it although the trap is armed,
    // and no mark is set.
    log.keys.pressExtended(scanRight);
    EXPECT_FALSE(log.keys.hasPendingMark());
    EXPECT_EQ(log.keys.readKey(), "2");
    EXPECT_EQ(log.keys.readKey(), code(scanRight));
    // Alone, it is trapped as any other.
    log.keys.pressExtended(scanRight);
    EXPECT_EQ(log.keys.readKey(), "");
    EXPECT_TRUE(log.keys.pollKeyEvents());
    EXPECT_EQ(log.ran, (std::vector<int>{keyRight}));
}

TEST(KeyTrapsInTypingOrder, EveryPressCountsAndKeepsItsPlace) {
    TrapLog log;
    for (const int number : {keyLeft, keyRight}) {
        log.keys.trapKey(
            number, [&log, number] { log.ran.push_back(number); }, Keyboard::TrapOrder::asTyped);
    }
    // Suspended, as while the form is drawn: the first press is marked, the rest queue.
    log.keys.suspendKeyTrap(keyLeft);
    log.keys.suspendKeyTrap(keyRight);
    // The buffer is empty and the trap unmarked, so this press becomes the mark. The next one
    // finds the mark set and goes into the buffer, and the blank and the left arrow follow it
    // there.
    log.keys.pressExtended(scanRight);
    log.keys.pressExtended(scanRight);
    log.keys.pressCharacter(' ');
    log.keys.pressExtended(scanLeft);
    log.keys.resumeKeyTrap(keyLeft);
    log.keys.resumeKeyTrap(keyRight);
    EXPECT_TRUE(log.keys.pollKeyEvents());
    // Resuming does not turn the buffered presses into marks, so only one handler runs and the
    // other three are read as keys.
    EXPECT_FALSE(log.keys.pollKeyEvents());
    EXPECT_EQ(log.ran, (std::vector<int>{keyRight}));
    EXPECT_EQ(log.keys.readKey(), code(scanRight));
    EXPECT_EQ(log.keys.readKey(), " ");
    EXPECT_EQ(log.keys.readKey(), code(scanLeft));
    EXPECT_EQ(log.keys.readKey(), "");
}

TEST(KeyTrapsInTypingOrder, AtOnceTrapsStillGoAheadOfTypedKeys) {
    TrapLog log;
    log.bind(keyF1);
    log.keys.pressCharacter('5');
    log.keys.pressExtended(scanF1);
    // A trap bound without an order runs first even though the 5 was typed earlier, and the 5
    // stays readable.
    EXPECT_TRUE(log.keys.pollKeyEvents());
    EXPECT_EQ(log.ran, (std::vector<int>{keyF1}));
    EXPECT_EQ(log.keys.readKey(), "5");
}

TEST(KeyRead, DiscardingAKeysWaitingPressesKeepsTheOthersInOrder) {
    Keyboard keys;
    keys.pressExtended(scanLeft);
    keys.pressCharacter('1');
    keys.pressExtended(scanRight);
    keys.pressExtended(scanLeft);
    keys.pressExtended(60);
    keys.pressCharacter(13);
    // The call takes the trap number, while the buffer holds scan codes. Both left presses go, the
    // first and the fourth, and the other four keep their order.
    keys.discardWaitingPresses(keyLeft);
    EXPECT_EQ(keys.readKey(), "1");
    EXPECT_EQ(keys.readKey(), code(scanRight));
    EXPECT_EQ(keys.readKey(), code(60));
    EXPECT_EQ(keys.readKey(), "\r");
    EXPECT_EQ(keys.readKey(), "");
}

}  // namespace
}  // namespace fig
