#pragma once

#include <string>

namespace fig::classroom {

// A pupil's guess of the packs that fill the album, given once in a round that asks for it.
struct GuessRecord {
    long long round = 0;
    std::string pupil;
    long long packs = 0;
    long long time = 0;  // seconds since the epoch
};

}  // namespace fig::classroom
