// The queries of the physics service over collider components: what a hit names, ordering, layer
// masks, triggers, and IgnoreCollision pairs.
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace physicstest {
namespace {

using physics::BoxCollider;
using physics::CapsuleCollider;
using physics::QuerySettings;
using physics::RaycastHit;
using physics::SphereCollider;

using Strings = std::vector<std::string>;

// Default shapes here reach 0.5 from their centre along z, so a collider at z = 4 is first met at
// 3.5. The expected distances below all follow from that. The colliders sit on one line except
// Beside, which spans x 2.5 to 3.5 and must stay out of the straight rays.
TEST_F(PhysicsTest, HitsNameColliderAndObjectAndComeNearestFirst) {
    // Created far to near, so creation order and distance order disagree.
    auto* far = Add<CapsuleCollider>("Far", {0, 0, 12});
    auto* mid = Add<SphereCollider>("Mid", {0, 0, 8});
    auto* nearBox = Add<BoxCollider>("Near", {0, 0, 4});
    Add<BoxCollider>("Beside", {3, 0, 6});

    // The direction has length 2 on purpose: distances must still come back in world units, 3.5
    // for Near and not 1.75.
    std::vector<RaycastHit> hits = Physics().RaycastAll({0, 0, 0}, {0, 0, 2}, 100.0f, kAll);
    // Must be an ASSERT, because the loop below indexes two three-element arrays by the number of
    // hits.
    ASSERT_EQ(Names(hits), (Strings{"Near", "Mid", "Far"}));
    const physics::Collider* colliders[] = {nearBox, mid, far};
    const float distances[] = {3.5f, 7.5f, 11.5f};
    for (std::size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hits[i].collider.Get(), colliders[i]);
        EXPECT_EQ(hits[i].gameObject.Get(), &colliders[i]->gameObject());
        EXPECT_NEAR(hits[i].distance, distances[i], kTolerance);
        EXPECT_TRUE(Near(hits[i].point, {0, 0, distances[i]}));
        EXPECT_TRUE(Near(hits[i].normal, {0, 0, -1}));
    }
    // The limit lies just past Mid's front at 7.5 and well short of Far's at 11.5, so it cuts the
    // list by surface distance; Mid's centre at 8 is already out of range.
    EXPECT_EQ(Ray({}, kZ, 7.6f), (Strings{"Near", "Mid"}));

    RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast({0, 0, 0}, kZ, 100.0f, kAll, &hit));
    EXPECT_EQ(hit.collider.Get(), nearBox);
    EXPECT_FALSE(Physics().Raycast({0, 0, 0}, kZ, 3.0f, kAll));

    // Runs backwards along z, so Far comes first although Mid is also on the segment. Far's rear
    // surface is at 12.5, and 20 - 12.5 gives the 7.5 checked below.
    ASSERT_TRUE(Physics().Linecast({0, 0, 20}, {0, 0, 6}, kAll, &hit));
    EXPECT_EQ(hit.collider.Get(), far);
    EXPECT_NEAR(hit.distance, 7.5f, kTolerance);
    // Fits in the gap between Near's rear face at 4.5 and Mid's front at 7.5.
    EXPECT_FALSE(Physics().Linecast({0, 0, 5}, {0, 0, 7}, kAll)) << "the segment ends before Mid";

    // The sphere's width reaches the box beside the ray's path.
    EXPECT_EQ(Names(Physics().SphereCastAll({2.2f, 0, 0}, 0.5f, kZ, 100.0f, kAll)), (Strings{"Beside"}));
    // Beside starts at x = 2.5, so a bare ray at 2.2 misses by 0.3, while the 0.5 radius above
    // reaches 2.7.
    EXPECT_TRUE(Ray({2.2f, 0, 0}, kZ).empty());
    // The sphere covers z 4.4 to 7.6, overlapping Near (up to 4.5) and Mid (from 7.5) by 0.1 each.
    // Both are equally far from its centre, so distance could not order them.
    std::vector<physics::Collider*> touching = Physics().OverlapSphere({0, 0, 6}, 1.6f);
    EXPECT_EQ(touching, (std::vector<physics::Collider*>{mid, nearBox})) << "creation order";
}

TEST_F(PhysicsTest, LayerMasksSelectByTheObjectsLayer) {
    Add<BoxCollider>("Level", {0, 0, 5}, nullptr, 0);
    auto* player = Add<CapsuleCollider>("Player", {0, 0, 10}, nullptr, 11);
    Add<BoxCollider>("Top", {0, 0, 15}, nullptr, 31);

    struct Case {
        std::uint32_t mask;
        Strings names;
    };
    // Bit n of a mask selects layer n. 0x102C01 has bits 0, 10, 11, 13 and 20 set, so it takes
    // Level and Player but not Top on 31. A zero mask selects nothing.
    for (const Case& c : std::vector<Case>{{1u << 0, {"Level"}},
                                           {(1u << 11) | (1u << 31), {"Player", "Top"}},
                                           {0x102C01u, {"Level", "Player"}},
                                           {0, {}},
                                           {kAll, {"Level", "Player", "Top"}}}) {
        EXPECT_EQ(Ray({}, kZ, 100.0f, c.mask), c.names) << "mask " << c.mask;
    }
    player->gameObject().SetLayer(2);
    EXPECT_EQ(Ray({}, kZ, 100.0f, 1u << 11), Strings{}) << "a layer change counts at the next query";
    EXPECT_EQ(Ray({}, kZ, 100.0f, 1u << 2), Strings{"Player"});
}

TEST_F(PhysicsTest, TriggersAreFoundUnlessTheQuerySkipsThem) {
    auto* volume = Add<BoxCollider>("Volume", {0, 0, 5});
    volume->isTrigger = true;
    // Stretches the volume over z 3.5 to 6.5, still clear of the wall's front at 9.5.
    volume->size = {3, 3, 3};
    Add<BoxCollider>("Wall", {0, 0, 10});

    QuerySettings solidOnly;
    solidOnly.includeTriggers = false;
    EXPECT_EQ(Ray({}, kZ), (Strings{"Volume", "Wall"}));
    EXPECT_EQ(Ray({}, kZ, 100.0f, kAll, solidOnly), Strings{"Wall"});
    EXPECT_EQ(Names(Physics().SphereCastAll({}, 0.3f, kZ, 100.0f, kAll, solidOnly)), Strings{"Wall"});
    RaycastHit hit;
    // A single-hit query has to pass over the nearer trigger and go on to the wall, not report a
    // miss.
    ASSERT_TRUE(Physics().Linecast({}, {0, 0, 20}, kAll, &hit, solidOnly));
    EXPECT_EQ(hit.gameObject->Name(), "Wall");
    // The sphere lies wholly inside Volume and far from Wall, so only the trigger setting can make
    // the result empty.
    EXPECT_TRUE(Physics().OverlapSphere({0, 0, 5}, 0.5f, kAll, solidOnly).empty());

    volume->isTrigger = false;
    volume->Refresh();
    EXPECT_EQ(Ray({}, kZ, 100.0f, kAll, solidOnly), (Strings{"Volume", "Wall"}));
}

TEST_F(PhysicsTest, IgnoreCollisionSkipsPartnersOfTheQueryingCollider) {
    // An eye inside a body, a comrade in front, a wall behind him.
    auto* eye = Add<SphereCollider>("Eye", {0, 0, 0});
    // Shrinks the eye to z -0.1 to 0.1, so queries starting at z = -1 begin outside it and would
    // hit it if it were not skipped.
    eye->radius = 0.1f;
    engine::GameObject* squad = Make("Squad");
    // Has to come before the comrade is added, so that he is created under an inactive parent and
    // is not yet part of the queries when the pair is made.
    squad->SetActive(false);
    auto* comrade = Add<CapsuleCollider>("Comrade", {0, 0, 5}, squad);
    Add<BoxCollider>("Wall", {0, 0, 10});

    // Paired before the comrade ever joined the queries: the pair reaches his body when he does.
    Physics().IgnoreCollision(*eye, *comrade);
    squad->SetActive(true);
    QuerySettings fromEye;
    fromEye.from = eye;
    EXPECT_EQ(Ray({0, 0, -1}, kZ, 100.0f, kAll, fromEye), Strings{"Wall"}) << "the eye itself is skipped too";
    EXPECT_EQ(Ray({0, 0, -1}, kZ), (Strings{"Eye", "Comrade", "Wall"})) << "queries from nobody skip nothing";
    // Asked with the arguments swapped: a pair has no direction.
    EXPECT_TRUE(Physics().IsCollisionIgnored(*comrade, *eye));

    RaycastHit hit;
    ASSERT_TRUE(Physics().Linecast({0, 0, -1}, {0, 0, 20}, kAll, &hit, fromEye));
    EXPECT_EQ(hit.gameObject->Name(), "Wall");
    ASSERT_TRUE(Physics().Raycast({0, 0, -1}, kZ, 100.0f, kAll, &hit, fromEye));
    EXPECT_EQ(hit.gameObject->Name(), "Wall");
    EXPECT_EQ(Names(Physics().SphereCastAll({0, 0, -1}, 0.2f, kZ, 100.0f, kAll, fromEye)), Strings{"Wall"});

    // The pair lasts through switching off and on.
    comrade->SetEnabled(false);
    comrade->SetEnabled(true);
    EXPECT_EQ(Ray({0, 0, -1}, kZ, 100.0f, kAll, fromEye), Strings{"Wall"});

    // Passing false removes the pair. The comrade is hit again, but Eye stays out because a
    // querying collider skips itself without any pair.
    Physics().IgnoreCollision(*eye, *comrade, false);
    EXPECT_EQ(Ray({0, 0, -1}, kZ, 100.0f, kAll, fromEye), (Strings{"Comrade", "Wall"}));

    // A collider that never joined the queries can still be the one a query is made from.
    engine::GameObject* dormant = Make("Dormant");
    dormant->SetActive(false);
    auto* muzzle = Add<SphereCollider>("Muzzle", {}, dormant);
    Physics().IgnoreCollision(*muzzle, *comrade);
    QuerySettings fromMuzzle;
    fromMuzzle.from = muzzle;
    // Eye is hit now, since only the comrade is paired with the muzzle; pairs belong to the
    // collider in `from`, not to the query service as a whole.
    EXPECT_EQ(Ray({0, 0, -1}, kZ, 100.0f, kAll, fromMuzzle), (Strings{"Eye", "Wall"}));
    // Starts at z = 1, beyond Eye, which leaves Wall as the first collider not ignored.
    ASSERT_TRUE(Physics().Linecast({0, 0, 1}, {0, 0, 20}, kAll, &hit, fromMuzzle));
    EXPECT_EQ(hit.gameObject->Name(), "Wall");

    // Destroying one side ends the pair.
    world.DestroyImmediate(&comrade->gameObject());
    EXPECT_FALSE(Physics().IsCollisionIgnored(*muzzle, *comrade));

    // Pairing a collider with itself is reported as exactly one logged error, and the call returns
    // normally.
    Physics().IgnoreCollision(*eye, *eye);
    std::vector<std::string> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be paired with itself"), std::string::npos);
}

}  // namespace
}  // namespace physicstest
