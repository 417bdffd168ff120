#pragma once

// Whether one finished run's figures agree with each other, whichever way they were printed
// (a --report line, a CSV row): the fuzz targets abort, their way of failing, when not.
#include <cstdlib>
#include <functional>
#include <string>

namespace fuzzcheck {

// field(key) gives the run's figure under its --report key. A run that orders its last
// stickers has orderLast, orderPrice, orderedCount and orderCost too.
inline void checkRun(const std::function<long long(const std::string&)>& field,
                     bool ordersStickers = false) {
    const long long album = field("albumSize");
    const long long pack = field("packSize");
    const long long glued = field("gluedCount");
    const long long limit = field("packLimit");
    const long long price = field("packPrice");
    const long long packs = field("packsBought");
    const long long fresh = field("newCount");
    const long long repeated = field("repeatedCount");
    const long long missing = field("missingCount");
    const long long complete = field("albumComplete");
    const long long mostPacks = limit > 0 ? limit : 1;
    const long long mostOrdered = ordersStickers ? field("orderLast") : 0;
    const long long ordered = ordersStickers ? field("orderedCount") : 0;
    const long long orderCost = ordersStickers ? field("orderCost") : 0;
    const bool orderConsistent = !ordersStickers || (ordered >= 0 && ordered <= mostOrdered &&
                                                     orderCost == ordered * field("orderPrice") &&
                                                     (complete == 1 || missing > mostOrdered));
    const bool consistent = packs >= 1 && fresh + repeated == packs * pack &&
                            field("totalCost") == packs * price + orderCost &&
                            missing == album - glued - fresh - ordered && missing >= 0 &&
                            complete == (missing == 0 ? 1 : 0) &&
                            (complete == 1 || packs == mostPacks) && packs <= mostPacks &&
                            orderConsistent;
    if (!consistent) {
        std::abort();
    }
}

// The same for a group's run (a CSV row with a friends column): its figures are the
// group's sums, and the limit counts the packs of the friend who bought most.
inline void checkGroupRun(const std::function<long long(const std::string&)>& field) {
    const long long friends = field("friends");
    const long long album = field("albumSize");
    const long long pack = field("packSize");
    const long long packs = field("packsBought");
    const long long fresh = field("newCount");
    const long long missing = field("missingCount");
    const long long complete = field("albumComplete");
    const long long mostPacks = field("mostPacks");
    const long long limit = field("packLimit") > 0 ? field("packLimit") : 1;
    const bool consistent = friends >= 1 && packs >= friends && packs <= friends * mostPacks &&
                            fresh + field("repeatedCount") == packs * pack &&
                            field("totalCost") == packs * field("packPrice") &&
                            missing == friends * (album - field("gluedCount")) - fresh &&
                            missing >= 0 && complete == (missing == 0 ? 1 : 0) &&
                            (field("completeAlbums") == friends) == (complete == 1) &&
                            (complete == 1 || mostPacks == limit) && mostPacks <= limit &&
                            field("swappedCount") >= 0 && field("swappedCount") <= fresh;
    if (!consistent) {
        std::abort();
    }
}

}  // namespace fuzzcheck
