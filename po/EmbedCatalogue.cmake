# Writes the compiled catalogue INPUT as the C++ source OUTPUT, for the web edition:
#   cmake -DINPUT=pt_BR.mo -DOUTPUT=BuiltInCatalogueBytes.cpp -P EmbedCatalogue.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REPEAT "[0-9a-f][0-9a-f]" 16 row)
string(REGEX REPLACE "(${row})" "\\1\n" rows "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${rows}")
file(WRITE ${OUTPUT}
"// Generated at build time from po/pt_BR.po by po/EmbedCatalogue.cmake.
#include <array>

#include \"platform/web/BuiltInCatalogue.h\"

namespace fig {

namespace {

constexpr std::array<unsigned char, ${size}> catalogue{
${bytes}};

}  // namespace

std::span<const unsigned char> builtInCatalogueBytes() {
    return catalogue;
}

}  // namespace fig
")
