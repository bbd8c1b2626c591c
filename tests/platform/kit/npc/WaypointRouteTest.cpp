/*
 * Checks how a waypoint route picks its points, either from its direct children or from an
 * explicit list, and how lookups treat null, destroyed and out-of-range entries.
 */
#include "NpcTestSupport.h"
#include "platform/kit/WaypointRoute.h"

namespace npctest {
namespace {

using kit::WaypointRoute;

class WaypointRouteTest : public KitNpcTest {};

TEST_F(WaypointRouteTest, TakesItsChildrenInOrderWhenNoListIsGiven) {
    engine::GameObject* routeGo = Make("Route");
    engine::GameObject* w1 = Make("W1", {1.0f, 0.0f, 0.0f}, routeGo);
    engine::GameObject* w2 = Make("W2", {2.0f, 0.0f, 0.0f}, routeGo);
    // A child of W2, not of the route, so the count stays at 2.
    Make("Grandchild", {9.0f, 0.0f, 0.0f}, w2);
    auto* route = routeGo->AddComponent<WaypointRoute>();
    ASSERT_EQ(route->Count(), 2);
    EXPECT_EQ(route->At(0), w1);
    EXPECT_EQ(route->IndexOf(w2), 1);
    w2->transform().SetPosition({5.0f, 0.0f, 5.0f});
    EXPECT_EQ(*route->PositionAt(1), math::Vector3(5.0f, 0.0f, 5.0f)) << "positions are read when asked";
}

TEST_F(WaypointRouteTest, AGivenListWinsAndEmptyOrGoneEntriesReadAsNone) {
    engine::GameObject* routeGo = Make("Route");
    Make("Child", {}, routeGo);
    engine::GameObject* a = Make("A", {1.0f, 0.0f, 0.0f});
    engine::GameObject* b = Make("B", {2.0f, 0.0f, 0.0f});
    // The object is inactive while the component is added, so the list is in place before the
    // route wakes and could fall back on its children.
    routeGo->SetActive(false);
    auto* route = routeGo->AddComponent<WaypointRoute>();
    route->waypoints = {b, nullptr, a};
    routeGo->SetActive(true);
    ASSERT_EQ(route->Count(), 3);
    EXPECT_EQ(route->At(0), b);
    EXPECT_EQ(route->At(1), nullptr);
    EXPECT_FALSE(route->PositionAt(1).has_value());
    EXPECT_EQ(route->At(3), nullptr);
    EXPECT_EQ(route->At(-1), nullptr);
    // Slot 1 is null, yet searching for null must not return 1.
    EXPECT_EQ(route->IndexOf(nullptr), -1);
    // A destroyed entry keeps its slot and reads as null, so the other indices do not shift.
    world.DestroyImmediate(a);
    EXPECT_EQ(route->At(2), nullptr);
    EXPECT_EQ(route->IndexOf(b), 0);
}

}  // namespace
}  // namespace npctest
