/*
 * Sorts key presses into two places: a bounded queue that readKey empties, and a mark on a trap
 * that pollKeyEvents turns into a handler call. pressExtended chooses between them by the trap's
 * state and order. pendingMarks_ counts the traps whose pending flag is set, so a change to a flag
 * has to change the count with it. Handlers run inside pollKeyEvents, on its caller's stack, and
 * not at the moment of the press.
 */
#include "platform/Keyboard.h"

namespace fig {

namespace {

// A pupil's fingers can outrun the program; a bounded buffer keeps a stuck key harmless.
constexpr std::size_t bufferLimit = 256;

std::string extendedCode(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace

int trapNumberForScanCode(int scanCode) {
    switch (scanCode) {
        case scanF1:
            return keyF1;
        case scanUp:
            return keyUp;
        case scanLeft:
            return keyLeft;
        case scanRight:
            return keyRight;
        case scanDown:
            return keyDown;
        default:
            return 0;
    }
}

int trapNumberForKey(std::string_view key) {
    if (key.size() != 2 || key.front() != '\0') {
        return 0;
    }
    return trapNumberForScanCode(static_cast<unsigned char>(key.back()));
}

Keyboard::Trap* Keyboard::trapFor(int keyNumber) {
    // Slot 0 stays unused: 0 is the number given to a key that cannot be trapped, and it yields no
    // trap here.
    if (keyNumber < 1 || keyNumber >= trapSlots) {
        return nullptr;
    }
    return &traps_[static_cast<std::size_t>(keyNumber)];
}

const Keyboard::Trap* Keyboard::trapFor(int keyNumber) const {
    if (keyNumber < 1 || keyNumber >= trapSlots) {
        return nullptr;
    }
    return &traps_[static_cast<std::size_t>(keyNumber)];
}

void Keyboard::pressCharacter(char code) {
    if (buffer_.size() < bufferLimit) {
        buffer_.emplace_back(1, code);
    }
}

void Keyboard::pressExtended(int scanCode) {
    Trap* trap = trapFor(trapNumberForScanCode(scanCode));
    const bool trapped = trap != nullptr && trap->state != TrapState::disarmed;
    // With an armed asTyped trap and nothing waiting, a first Up sets the mark; a second, finding
    // that mark, is queued as a two-character code.
    const bool behindOthers = !buffer_.empty() || pendingMarks_ > 0;
    if (trapped && !(trap->order == TrapOrder::asTyped && behindOthers)) {
        if (!trap->pending) {
            trap->pending = true;
            ++pendingMarks_;
        }
        return;
    }
    if (buffer_.size() < bufferLimit) {
        buffer_.push_back(extendedCode(scanCode));
    }
}

std::string Keyboard::readKey() {
    if (buffer_.empty()) {
        return {};
    }
    std::string key = std::move(buffer_.front());
    buffer_.pop_front();
    return key;
}

void Keyboard::trapKey(int keyNumber, Handler handler, TrapOrder order) {
    if (Trap* trap = trapFor(keyNumber)) {
        trap->handler = std::move(handler);
        trap->order = order;
    }
}

void Keyboard::enableKeyTrap(int keyNumber) {
    // A suspended trap stays suspended, so enabling a key from its own handler does not let that
    // handler be entered again.
    if (Trap* trap = trapFor(keyNumber); trap != nullptr && trap->state == TrapState::disarmed) {
        trap->state = TrapState::armed;
    }
}

void Keyboard::disableKeyTrap(int keyNumber) {
    if (Trap* trap = trapFor(keyNumber)) {
        trap->state = TrapState::disarmed;
        // A press not yet handled is forgotten, so enabling the trap later does not replay it.
        if (trap->pending) {
            trap->pending = false;
            --pendingMarks_;
        }
    }
}

void Keyboard::suspendKeyTrap(int keyNumber) {
    if (Trap* trap = trapFor(keyNumber)) {
        trap->state = TrapState::suspended;
    }
}

void Keyboard::resumeKeyTrap(int keyNumber) {
    if (Trap* trap = trapFor(keyNumber); trap != nullptr && trap->state == TrapState::suspended) {
        trap->state = TrapState::armed;
    }
}

bool Keyboard::isArmed(int keyNumber) const {
    const Trap* trap = trapFor(keyNumber);
    return trap != nullptr && trap->state == TrapState::armed;
}

bool Keyboard::pollKeyEvents() {
    if (pendingMarks_ == 0) {
        return false;
    }
    // Lowest number first, whatever the order of the presses: F1 (1) goes before Up (11).
    for (int number = 1; number < trapSlots; ++number) {
        Trap& trap = traps_[static_cast<std::size_t>(number)];
        if (!trap.pending || trap.state != TrapState::armed || !trap.handler) {
            continue;
        }
        // Cleared before the call, so that a press during the handler sets a fresh mark, which
        // waits while the trap is suspended.
        trap.pending = false;
        --pendingMarks_;
        trap.state = TrapState::suspended;
        // Copied, so that a handler rebinding its own key cannot destroy the running one.
        const Handler handler = trap.handler;
        handler();
        // A trap the handler disabled stays disabled. If the handler throws, this is not reached
        // and the trap stays suspended.
        if (trap.state == TrapState::suspended) {
            trap.state = TrapState::armed;
        }
        return true;
    }
    return false;
}

void Keyboard::discardWaitingPresses(int keyNumber) {
    // keyNumber has to be a real trap number, since keys that cannot be trapped all map to 0.
    std::erase_if(buffer_, [keyNumber](const std::string& key) {
        return trapNumberForKey(key) == keyNumber;
    });
}

void Keyboard::resetTraps() {
    for (Trap& trap : traps_) {
        trap = Trap{};
    }
    pendingMarks_ = 0;
}

}  // namespace fig
