#pragma once

namespace fig {

inline constexpr int maxFriends = 50;

// How a group of friends passes stickers on (the README has both rules in full).
enum class SwapRule {
    share,  // everything is pooled; the c-th copy of a sticker goes to friend c
    trade,  // one spare for one spare, between two friends who each lack the other's
};

struct GroupRules {
    int friends = 1;
    SwapRule swap = SwapRule::share;
};

}  // namespace fig
