#pragma once

#include <array>
#include <string_view>

#include "screens/WebAddress.h"

namespace fig::credits {

// Heading, author, three institutions, the web site, place and year ("#" is the font's dash).
inline constexpr std::array<std::string_view, 7> lines{
    "CReDITOS",
    "AUTORIA: PROFA. LUZIA VARGENTIM",
    "NuCLEO DE ESTUDOS DO ACASO",
    "ESCOLA EXPERIMENTAL CATAVENTO AZUL",
    "OFICINA DE MATEMaTICA DO SERTmO CLARO",
    "SITE: FIGURINHAS.EXEMPLO.EDU",
    "SmO PAULO # 2026",
};
static_assert(lines[5].ends_with(webSite));

inline constexpr int firstY = 180;
inline constexpr int lineSpacing = 15;
inline constexpr int centreX = 320;
inline constexpr int advance = 8;  // large font at scale 4

}  // namespace fig::credits
