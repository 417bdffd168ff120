#pragma once

#include <string>

namespace fig::classroom {

// A run's randomness dealt by the server to one pupil for one round: a canvas run's
// generator state (64 hex digits) or a block's seed (decimal).
struct TicketRecord {
    enum class Kind { canvas = 0, block = 1 };
    // held: dealt, not back yet; returned: its run came back and was pooled; abandoned: it
    // did not come back (a later ticket of the same pupil, round and kind came back first,
    // it was held past its time, or its round closed), and the server is to run it itself;
    // replayed: abandoned, and the server's runs of it are stored.
    enum class Fate { held = 0, returned = 1, abandoned = 2, replayed = 3 };
    std::string id;
    long long round = 0;
    std::string pupil;
    Kind kind = Kind::canvas;
    long long sequence = 0;  // the order the pupil's tickets of this round and kind were dealt
    std::string source;
    Fate fate = Fate::held;
    // A block's runs: a returned one's as posted; an abandoned one's as the server replays
    // it (those of the block that passed it over, or of its pupil's latest block). 0: none.
    long long runs = 0;
};

}  // namespace fig::classroom
