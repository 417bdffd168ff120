/*
 * Collects the exact figures for a lone or group plan from the separate theories, computing
 * nothing itself: an optional order or the swap rule decides which theory is asked.
 */
#include "experiment/theory/PlanTheory.h"

namespace fig {

LonePlanTheory lonePlanTheory(const AlbumParameters& parameters,
                              const std::optional<StickerOrder>& order) {
    LonePlanTheory theory;
    if (order) {
        theory.order = exactOrderLastTheory(parameters, *order);
        // Copied out of the order's theory so that `run` is filled on both branches and readers
        // need not test `order`.
        theory.run = theory.order->run;
    } else {
        theory.run = exactLoneRunTheory(parameters);
    }
    theory.packsToComplete = expectedPacksToComplete(parameters);
    return theory;
}

GroupPlanTheory groupPlanTheory(const AlbumParameters& parameters, const GroupRules& rules) {
    GroupPlanTheory theory;
    if (rules.swap == SwapRule::share) {
        theory.share = shareTheory(parameters, rules.friends);
    }
    theory.lone = exactLoneRunTheory(parameters);
    theory.loneToComplete = expectedPacksToComplete(parameters);
    return theory;
}

}  // namespace fig
