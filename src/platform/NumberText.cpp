#include "platform/NumberText.h"

#include <cmath>
#include <cstdio>

namespace fig {

std::string formatNumber(double value) {
    char digits[64];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    } else {
        std::snprintf(digits, sizeof digits, "%.15g", std::fabs(value));
    }
    return (std::signbit(value) && value != 0 ? "-" : " ") + std::string(digits);
}

}  // namespace fig
