#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/Messages.h"

namespace fig {

// One key as a backend delivers it: a character code, or a scan code for keys without one.
struct KeyEvent {
    bool extended = false;
    int code = 0;
    void deliverTo(Keyboard& keys) const;
};

// A scripted key: bare tokens wait until the program is idle; "@N" tokens come N poll
// points after the previous token, whatever the program is doing.
struct ScriptToken {
    std::string name;
    KeyEvent key;
    std::optional<std::uint64_t> afterPollPoints;
};

// The longest wait a timed token may ask for: hours of the slowest pacing, and far longer
// than any session takes, yet a headless program plays it out in about a second.
constexpr std::uint64_t longestKeyDelay = 100'000'000;

// A refused token; the message shows its control characters as \xHH.
class KeyScriptError : public std::runtime_error {
  public:
    enum class Fault { unknown, waitsTooLong };
    explicit KeyScriptError(const std::string& token, Fault fault = Fault::unknown);
    [[nodiscard]] const std::string& token() const { return token_; }

  private:
    std::string token_;
};

// Whitespace-separated key names: ENTER ESC SPACE TAB BACKSPACE F1..F12 UP DOWN LEFT RIGHT,
// a digit, a letter, or one of the punctuation characters ` - = [ ] \ # ; ' , . / * + (the
// key that types it), each optionally followed by "@N" with N at most longestKeyDelay.
std::vector<ScriptToken> parseKeyScript(std::string_view script);
std::optional<KeyEvent> keyNamed(std::string_view name);

}  // namespace fig
