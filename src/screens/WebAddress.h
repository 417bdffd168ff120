#pragma once

#include <string_view>

namespace fig {

// The project's web site. The fonts have no slash, so the closing screen writes the full
// address with its two leading blanks and draws the "//" strokes into the 8th and 9th cells;
// the title's credits name the site without them.
inline constexpr std::string_view webSite = "FIGURINHAS.EXEMPLO.EDU";
inline constexpr std::string_view webAddress = "  HTTP://FIGURINHAS.EXEMPLO.EDU";

static_assert(webAddress.substr(7, 2) == "//");
static_assert(webAddress.ends_with(webSite));

}  // namespace fig
