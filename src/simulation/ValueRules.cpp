/*
 * Checks the values against the header's tables of bounds and orders, collecting broken rules
 * instead of stopping at the first.
 */
#include "simulation/ValueRules.h"

#include <algorithm>

namespace fig {

std::vector<ValueRule> brokenRules(const AlbumParameters& values) {
    std::vector<ValueRule> broken;
    // Several values out of bounds still give one entry; the limits themselves pass.
    const bool outOfBounds =
        std::any_of(albumValues.begin(), albumValues.end(), [&values](const AlbumValue& bound) {
            const double value = values.*bound.member;
            return value < bound.smallest || value > bound.largest;
        });
    if (outOfBounds) {
        broken.push_back(ValueRule::withinBounds);
    }
    for (const ValueOrder& order : valueOrders) {
        // Equality passes: packSize 5 fits albumSize 5 but not 4.
        if (values.*order.value > values.*order.atMost) {
            broken.push_back(order.rule);
        }
    }
    return broken;
}

}  // namespace fig
