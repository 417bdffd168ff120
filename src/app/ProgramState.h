#pragma once

#include "app/SharedRecords.h"
#include "form/FormState.h"
#include "simulation/Album.h"
#include "text/TextWriter.h"

namespace fig {

// Everything the program keeps, once; rebuilt from scratch at every restart.
struct ProgramState {
    AlbumParameters parameters;
    SimulationResult result;
    FormState form;
    ColourTable colourTable{};
    Album album;
    int formKey = 0;
};

// 16 entries, all 0, then entry k set to k for k = 1..15.
inline ColourTable buildColourTable() {
    ColourTable table{};
    for (int k = 1; k <= 15; ++k) {
        table[static_cast<std::size_t>(k)] = k;
    }
    return table;
}

}  // namespace fig
