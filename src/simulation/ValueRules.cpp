#include "simulation/ValueRules.h"

#include <algorithm>

namespace fig {

std::vector<ValueRule> brokenRules(const AlbumParameters& values) {
    std::vector<ValueRule> broken;
    const bool outOfBounds =
        std::any_of(valueBounds.begin(), valueBounds.end(), [&values](const ValueBound& bound) {
            const double value = values.*bound.member;
            return value < 0 || value > bound.largest;
        });
    if (outOfBounds) {
        broken.push_back(ValueRule::withinBounds);
    }
    if (values.packSize > values.albumSize) {
        broken.push_back(ValueRule::packFitsAlbum);
    }
    if (values.gluedCount > values.albumSize) {
        broken.push_back(ValueRule::gluedFitAlbum);
    }
    return broken;
}

std::string ruleReason(ValueRule rule) {
    switch (rule) {
        case ValueRule::withinBounds: {
            std::string reason = "há valores fora dos limites permitidos:";
            for (const ValueBound& bound : valueBounds) {
                reason += (&bound == valueBounds.begin() ? " " : ", ");
                reason += bound.label;
                reason += " de 0 a " + std::to_string(bound.largest);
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
