/*
 * Reduces a query's hits to one per body as they arrive, then hands them over in a repeatable
 * order.
 */
#include "platform/physics/HitList.h"

#include <algorithm>
#include <utility>

namespace physics {

void HitList::Add(const BodyHit& hit) {
    for (BodyHit& kept : hits) {
        if (kept.body == hit.body) {
            if (hit.distance < kept.distance) kept = hit;
            return;
        }
    }
    hits.push_back(hit);
}

std::vector<BodyHit> HitList::TakeSorted() {
    std::sort(hits.begin(), hits.end(), [](const BodyHit& a, const BodyHit& b) {
        // Each body occurs once here, so no two hits tie and the unstable sort is still
        // deterministic.
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.body < b.body;
    });
    return std::exchange(hits, {});
}

}  // namespace physics
