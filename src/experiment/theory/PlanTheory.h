#pragma once

#include <optional>

#include "experiment/strategies/GroupRules.h"
#include "experiment/strategies/OrderLast.h"
#include "experiment/theory/LoneTheory.h"
#include "experiment/theory/OrderLastTheory.h"
#include "experiment/theory/ShareTheory.h"

namespace fig {

// Everything known exactly about a lone collector's runs, as their summary sets it beside
// them: the run (the order's run when the last stickers are ordered) and the packs to
// complete the album with packs alone and no limit.
struct LonePlanTheory {
    LoneRunTheory run;
    std::optional<OrderLastTheory> order;
    double packsToComplete = 0;
};

LonePlanTheory lonePlanTheory(const AlbumParameters& parameters,
                              const std::optional<StickerOrder>& order = std::nullopt);

// Everything known exactly about a group's runs: the sharing theory (empty when the friends
// trade) and a lone collector's run of the same album and limit, and without a limit, for
// the comparison of costs.
struct GroupPlanTheory {
    ShareTheory share;
    LoneRunTheory lone;
    double loneToComplete = 0;
};

GroupPlanTheory groupPlanTheory(const AlbumParameters& parameters, const GroupRules& rules);

}  // namespace fig
