#pragma once

#include "form/FormState.h"
#include "simulation/Album.h"
#include "simulation/SharedRecords.h"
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

}  // namespace fig
