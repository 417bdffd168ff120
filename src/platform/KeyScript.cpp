/*
 * Turns the text of a key script into key presses for a Keyboard. parseKeyScript splits it at
 * whitespace, takes off an optional "@N" delay and has keyNamed resolve the rest; the first bad
 * token throws KeyScriptError, so a caller gets the whole script or nothing. Later,
 * KeyEvent::deliverTo sends a key down either the character or the scan-code path of Keyboard.
 */
#include "platform/KeyScript.h"

#include <array>
#include <cctype>
#include <charconv>
#include <sstream>

namespace fig {

namespace {

struct NamedKey {
    std::string_view name;
    KeyEvent key;
};

constexpr std::array namedKeys{
    NamedKey{"ENTER", {false, 13}},       NamedKey{"ESC", {false, 27}},
    NamedKey{"SPACE", {false, 32}},       NamedKey{"TAB", {false, 9}},
    NamedKey{"BACKSPACE", {false, 8}},    NamedKey{"UP", {true, scanUp}},
    NamedKey{"DOWN", {true, scanDown}},   NamedKey{"LEFT", {true, scanLeft}},
    NamedKey{"RIGHT", {true, scanRight}}, NamedKey{"F11", {true, 133}},
    NamedKey{"F12", {true, 134}},
};

// The characters of the punctuation keys and of the keypad's operator keys, each named by
// itself.
constexpr std::string_view punctuation = "`-=[]\\#;',./*+";

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // toupper is undefined for negative values other than EOF, and a plain char can be
        // negative for bytes above 127.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// A token as a message may show it: control characters would reach the terminal.
std::string printable(const std::string& token) {
    std::string shown;
    for (const char c : token) {
        const auto byte = static_cast<unsigned char>(c);
        // Byte 27 is shown as the four characters \x1b; bytes from 0x80 up pass unchanged, which
        // keeps UTF-8 text whole.
        if (byte < 0x20 || byte == 0x7f) {
            constexpr std::string_view hex = "0123456789abcdef";
            shown += "\\x";
            shown += hex[byte >> 4U];
            shown += hex[byte & 15U];
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

namespace {

std::string refusal(const std::string& token, KeyScriptError::Fault fault) {
    if (fault == KeyScriptError::Fault::waitsTooLong) {
        return translate("key token '%1$s' waits longer than the most, %2$s poll points",
                         {printable(token), std::to_string(longestKeyDelay)});
    }
    return translate("unknown key token '%s'", {printable(token)});
}

}  // namespace

KeyScriptError::KeyScriptError(const std::string& token, Fault fault)
    : std::runtime_error(refusal(token, fault)), token_(token) {}

void KeyEvent::deliverTo(Keyboard& keys) const {
    if (extended) {
        keys.pressExtended(code);
    } else {
        keys.pressCharacter(static_cast<char>(code));
    }
}

// Case does not matter, as the name is raised to capitals first. The order is table, digit,
// punctuation, letter, then F1 to F10, so a lone F is the letter f, and F11 and F12 are found in
// the table.
std::optional<KeyEvent> keyNamed(std::string_view name) {
    const std::string key = upper(name);
    for (const NamedKey& named : namedKeys) {
        if (named.name == key) {
            return named.key;
        }
    }
    if (key.size() == 1 && std::isdigit(static_cast<unsigned char>(key[0])) != 0) {
        return KeyEvent{false, key[0]};
    }
    if (key.size() == 1 && punctuation.find(key[0]) != std::string_view::npos) {
        return KeyEvent{false, key[0]};
    }
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
        // An unshifted letter key types the small letter.
        return KeyEvent{false, key[0] - 'A' + 'a'};
    }
    // F1..F10 carry scan codes 59..68.
    int number = 0;
    // The number has to use up the whole name, so F1X is refused; one too large for an int leaves
    // number at 0 and fails the range. F10 gives 59 + 10 - 1 = 68.
    if (key.size() >= 2 && key[0] == 'F' &&
        std::from_chars(key.data() + 1, key.data() + key.size(), number).ptr ==
            key.data() + key.size() &&
        number >= 1 && number <= 10) {
        return KeyEvent{true, scanF1 + number - 1};
    }
    return std::nullopt;
}

std::vector<ScriptToken> parseKeyScript(std::string_view script) {
    std::vector<ScriptToken> tokens;
    std::istringstream words{std::string(script)};
    std::string word;
    while (words >> word) {
        ScriptToken token{word, {}, std::nullopt};
        std::string_view name = word;
        if (const auto at = word.find('@'); at != std::string::npos) {
            std::uint64_t delay = 0;
            const char* begin = word.data() + at + 1;
            const char* end = word.data() + word.size();
            const auto parsed = std::from_chars(begin, end, delay);
            // Digits too large for 64 bits still count as digits, so they are reported as too long
            // a wait and not as an unknown key. A@ has no digits and A@-1 has a sign, so both are
            // refused as unknown.
            const bool digitsOnly =
                begin != end && parsed.ptr == end &&
                (parsed.ec == std::errc{} || parsed.ec == std::errc::result_out_of_range);
            if (!digitsOnly) {
                throw KeyScriptError(word);
            }
            if (parsed.ec != std::errc{} || delay > longestKeyDelay) {
                throw KeyScriptError(word, KeyScriptError::Fault::waitsTooLong);
            }
            token.afterPollPoints = delay;
            name = name.substr(0, at);
        }
        // A token such as @5 leaves an empty name, which matches no key.
        const auto key = keyNamed(name);
        if (!key) {
            throw KeyScriptError(word);
        }
        token.key = *key;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace fig
