#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/SharedRecords.h"

namespace fig {

// The rules the five values must keep before a run may start, in the order the form tests
// them. The form shows each rule's message by its number; everything else that takes the
// five values from outside (the class server's rounds) words them itself.
enum class ValueRule { withinBounds = 1, packFitsAlbum = 2, gluedFitAlbum = 3 };

// One of the five values, with every name it goes by. Every value is a whole number (the
// price in hundredths).
struct AlbumValue {
    std::string_view key;     // its member of AlbumParameters, its key in JSON and the pages
    std::string_view option;  // the experiment command's option
    std::string_view column;  // its column in the class server's SQLite file
    std::string_view label;   // its name for people, in Portuguese
    double AlbumParameters::*member;
    int smallest;
    int largest;
};

// The five values in the form's order, which every list of them follows. The browser's
// copy (web/shared/values.js) is checked against this one by a test.
inline constexpr std::array albumValues{
    AlbumValue{"albumSize", "--album", "album_size", "figurinhas no álbum",
               &AlbumParameters::albumSize, 0, 1000},
    AlbumValue{"packSize", "--pack", "pack_size", "figurinhas no pacote",
               &AlbumParameters::packSize, 0, 100},
    AlbumValue{"gluedCount", "--glued", "glued_count", "figurinhas já coladas",
               &AlbumParameters::gluedCount, 0, 1000},
    AlbumValue{"packLimit", "--limit", "pack_limit", "limite de pacotes",
               &AlbumParameters::packLimit, 0, 9999},
    AlbumValue{"packPrice", "--price", "pack_price", "preço do pacote em centavos",
               &AlbumParameters::packPrice, 0, 999},
};

// A rule between two values: `value` may not exceed `atMost`.
struct ValueOrder {
    ValueRule rule;
    double AlbumParameters::*value;
    double AlbumParameters::*atMost;
};

// After the bounds, in the form's order.
inline constexpr std::array valueOrders{
    ValueOrder{ValueRule::packFitsAlbum, &AlbumParameters::packSize, &AlbumParameters::albumSize},
    ValueOrder{ValueRule::gluedFitAlbum, &AlbumParameters::gluedCount, &AlbumParameters::albumSize},
};

// The table's entry of a member of AlbumParameters.
constexpr const AlbumValue& albumValueOf(double AlbumParameters::*member) {
    for (const AlbumValue& value : albumValues) {
        if (value.member == member) {
            return value;
        }
    }
    return albumValues.front();  // not reached: the table holds every member
}

// Every rule the values break, in the form's order; empty when a run may start.
std::vector<ValueRule> brokenRules(const AlbumParameters& values);

}  // namespace fig
