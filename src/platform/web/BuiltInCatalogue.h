#pragma once

#include <span>

namespace fig {

// The Portuguese catalogue as msgfmt compiled it from po/pt_BR.po (generated at build time).
std::span<const unsigned char> builtInCatalogueBytes();

}  // namespace fig
