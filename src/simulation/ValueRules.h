#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/SharedRecords.h"

namespace fig {

// The rules the five values must keep before a run may start, in the order the form tests
// them. The form shows each rule's message by its number; everything else that takes the
// five values from outside (the class server's rounds) refuses with `reason`.
enum class ValueRule { withinBounds = 1, packFitsAlbum = 2, gluedFitAlbum = 3 };

struct ValueBound {
    std::string_view key;    // the value's name in the class server's requests
    std::string_view label;  // its name for people, in Portuguese
    double AlbumParameters::*member;
    int largest;  // every value is a whole number from 0
};

inline constexpr std::array valueBounds{
    ValueBound{"albumSize", "figurinhas no álbum", &AlbumParameters::albumSize, 1000},
    ValueBound{"packSize", "figurinhas no pacote", &AlbumParameters::packSize, 100},
    ValueBound{"gluedCount", "figurinhas já coladas", &AlbumParameters::gluedCount, 1000},
    ValueBound{"packLimit", "limite de pacotes", &AlbumParameters::packLimit, 9999},
    ValueBound{"packPrice", "preço do pacote em centavos", &AlbumParameters::packPrice, 999},
};

// Every rule the values break, in the form's order; empty when a run may start.
std::vector<ValueRule> brokenRules(const AlbumParameters& values);

// What breaking `rule` means, in plain Portuguese.
std::string ruleReason(ValueRule rule);

}  // namespace fig
