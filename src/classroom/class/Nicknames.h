#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fig::classroom {

// The most characters (Unicode code points once composed) a nickname may have; the page
// learns it from the server, so both judge alike.
inline constexpr std::size_t nicknameLength = 24;

// A nickname as typed, judged: `shown` is it trimmed, its spaces made single and composed
// (NFC); `key` is what two nicknames share when the board would show them alike (case
// folded too). `refusal` is empty when it is accepted.
struct Nickname {
    std::string shown;
    std::string key;
    std::string refusal;
};

Nickname judgeNickname(std::string_view given);

// The first of "NAME 2", "NAME 3", ... that `taken` does not hold (by key) and that fits.
std::string suggestNickname(const std::string& shown,
                            const std::function<bool(const std::string& key)>& taken);

}  // namespace fig::classroom
