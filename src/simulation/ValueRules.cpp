#include "simulation/ValueRules.h"

#include <algorithm>

namespace fig {

std::vector<ValueRule> brokenRules(const AlbumParameters& values) {
    std::vector<ValueRule> broken;
    const bool outOfBounds =
        std::any_of(albumValues.begin(), albumValues.end(), [&values](const AlbumValue& bound) {
            const double value = values.*bound.member;
            return value < bound.smallest || value > bound.largest;
        });
    if (outOfBounds) {
        broken.push_back(ValueRule::withinBounds);
    }
    for (const ValueOrder& order : valueOrders) {
        if (values.*order.value > values.*order.atMost) {
            broken.push_back(order.rule);
        }
    }
    return broken;
}

std::string ruleReason(ValueRule rule) {
    switch (rule) {
        case ValueRule::withinBounds: {
            std::string reason = "há valores fora dos limites permitidos:";
            for (const AlbumValue& bound : albumValues) {
                reason += (&bound == albumValues.begin() ? " " : ", ");
                reason += bound.label;
                reason +=
                    " de " + std::to_string(bound.smallest) + " a " + std::to_string(bound.largest);
            }
            return reason;
        }
        case ValueRule::packFitsAlbum:
            return "o total de figurinhas no pacote deve ser menor ou igual ao total de cromos no "
                   "álbum";
        case ValueRule::gluedFitAlbum:
            return "o total de figurinhas coladas no álbum não pode superar o total de cromos do "
                   "álbum";
    }
    return "";
}

}  // namespace fig
