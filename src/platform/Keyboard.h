#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace fig {

// Trappable keys by number, and the scan codes their presses carry.
enum TrapKeyNumber : int { keyF1 = 1, keyUp = 11, keyLeft = 12, keyRight = 13, keyDown = 14 };
inline constexpr int scanF1 = 59;
inline constexpr int scanUp = 72;
inline constexpr int scanLeft = 75;
inline constexpr int scanRight = 77;
inline constexpr int scanDown = 80;

inline constexpr int codeEnter = 13;
inline constexpr int codeEscape = 27;
inline constexpr int codeSpace = 32;

// The key buffer and the five key traps. Backends press keys; the logic reads them with
// readKey and lets trap handlers run with pollKeyEvents.
class Keyboard {
  public:
    using Handler = std::function<void()>;
    // When a trap's handler runs. atOnce: at the next poll, ahead of keys typed before it,
    // several presses counting once. asTyped: in typing order; a press made while typed keys
    // wait, or while a handler is pending, waits behind them as its two-character code, for
    // the reader to take in its turn.
    enum class TrapOrder { atOnce, asTyped };

    // A key that produces a character (ENTER 13, ESC 27, SPACE 32, digits, letters...).
    void pressCharacter(char code);
    // A key without a character, by scan code; a trappable one goes to its trap when armed
    // or suspended, otherwise it reaches readKey as code 0 then the scan code.
    void pressExtended(int scanCode);

    // "" when nothing waits, otherwise the oldest key (one or two characters).
    std::string readKey();
    void trapKey(int keyNumber, Handler handler, TrapOrder order = TrapOrder::atOnce);
    void enableKeyTrap(int keyNumber);
    void disableKeyTrap(int keyNumber);
    // Arms a trap suspended, as while its handler runs: a press sets the mark and never
    // reaches readKey, but the handler waits until resumeKeyTrap arms the trap.
    void suspendKeyTrap(int keyNumber);
    // A suspended trap becomes armed; a press it kept is handled at the next poll.
    void resumeKeyTrap(int keyNumber);
    // Runs at most one pending handler; true when one ran to its end.
    bool pollKeyEvents();

    // Drops the waiting two-character codes of a trappable key; other keys keep their order.
    void discardWaitingPresses(int keyNumber);

    // Forgets every binding, disarms every trap and clears every mark; typed keys stay.
    void resetTraps();

    [[nodiscard]] bool hasWaitingKey() const { return !buffer_.empty(); }
    [[nodiscard]] bool hasPendingMark() const { return pendingMarks_ > 0; }
    [[nodiscard]] bool isArmed(int keyNumber) const;

  private:
    enum class TrapState { disarmed, armed, suspended };
    struct Trap {
        Handler handler;
        TrapOrder order = TrapOrder::atOnce;
        TrapState state = TrapState::disarmed;
        bool pending = false;
    };
    static constexpr int trapSlots = 15;

    Trap* trapFor(int keyNumber);
    [[nodiscard]] const Trap* trapFor(int keyNumber) const;

    std::array<Trap, trapSlots> traps_{};
    // How many traps have their mark set: most poll points find none and return at once.
    int pendingMarks_ = 0;
    std::deque<std::string> buffer_;
};

// The trap number for a scan code, or 0 when the key cannot be trapped.
int trapNumberForScanCode(int scanCode);
// The trap number of a key as readKey gives it (a two-character code), or 0.
int trapNumberForKey(std::string_view key);

}  // namespace fig
