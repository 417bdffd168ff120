#pragma once

#include <array>

#include "simulation/SharedRecords.h"
#include "text/TextWriter.h"

namespace fig {

inline constexpr int fieldCount = 5;

// The form's own state: selection, edit mode, message selection and the digits typed.
struct FormState {
    int currentField = 1;  // 1..5
    int editEnabled = 0;
    int messageCode = 0;  // 0 no error, else the last failing check
    int busyFlag = 0;
    std::array<int, fieldCount> digitCount{};  // per field, since its last SPACE
    std::array<int, 4> typedDigits{};          // shared by all fields
};

// What the form's operations read and write.
struct FormContext {
    Platform& platform;
    const ColourTable& colours;
    AlbumParameters& parameters;
    FormState& state;
};

}  // namespace fig

namespace fig {

// The member of the record that field 1..5 edits.
inline double& fieldValue(AlbumParameters& parameters, int field) {
    switch (field) {
        case 1:
            return parameters.albumSize;
        case 2:
            return parameters.packSize;
        case 3:
            return parameters.gluedCount;
        case 4:
            return parameters.packLimit;
        default:
            return parameters.packPrice;
    }
}

inline double fieldValue(const AlbumParameters& parameters, int field) {
    return fieldValue(const_cast<AlbumParameters&>(parameters), field);
}

}  // namespace fig
