#pragma once

#include "simulation/SharedRecords.h"

namespace fig::classroom {

// A round of the class: the five values every run of it shares, whole numbers as the class
// reads them, and whether pupils may still post to it.
struct Round {
    long long id = 0;
    AlbumParameters values;
    bool open = true;
    bool guesses = false;          // each pupil guesses the packs before their runs count
    bool guessesRevealed = false;  // the board shows the guesses; no more are taken
    long long classId = 0;  // the class it belongs to; 0: none (a file older than classes)
};

}  // namespace fig::classroom
