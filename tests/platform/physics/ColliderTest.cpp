// Colliders on game objects: poses that follow their transforms, shapes that follow their settings
// and scale, bounds, and colliders that leave the queries.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace physicstest {
namespace {

using physics::BoxCollider;
using physics::CapsuleCollider;
using physics::MeshCollider;
using physics::SphereCollider;

// Fixture for collider tests that work through game objects, not raw bodies. Rig and Mover are
// separate roots so a case can move, turn or deactivate one without touching the other, and Crate
// can change parents between them.
class ColliderTest : public PhysicsTest {
protected:
    // A unit box "Crate" at local (0, 0, 10) under "Rig" at the origin, and a free root "Mover".
    struct Rig {
        engine::GameObject* rig;
        engine::GameObject* crate;
        BoxCollider* box;
        engine::GameObject* mover;
    };

    // Crate's unit box has its near face at 10 - 0.5 = 9.5 m along Z, the distance that the first
    // test checks before each change. Mover carries no collider, so standing at z = 5 on the same
    // line it never shows up in a hit list.
    Rig BuildRig() {
        Rig r;
        r.rig = Make("Rig");
        r.box = Add<BoxCollider>("Crate", {0, 0, 10}, r.rig);
        r.crate = &r.box->gameObject();
        r.mover = Make("Mover", {0, 0, 5});
        return r;
    }

    // Distance of the single hit along the ray, or -1 when nothing (or more than one thing) is hit.
    float Distance(const Vector3& origin, const Vector3& direction) {
        auto hits = Physics().RaycastAll(origin, direction, 100.0f, kAll);
        // Two hits also give -1. A body left behind at its old place next to the moved one
        // therefore fails the distance check, instead of the nearer of the two being taken as the
        // answer.
        return hits.size() == 1 ? hits[0].distance : -1.0f;
    }
};

// Each case changes the scene after one query has already run, then expects the next query to see
// the change. Transform changes need no call in between, while changed box fields are followed by
// Refresh() or by a world step.
TEST_F(ColliderTest, CollidersFollowTheirTransformsAndSettingsAtTheNextQuery) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> change;
        Vector3 direction;
        float distance;
    };
    const Vector3 kX{1, 0, 0};
    // clang-format off
    std::vector<Case> cases = {
        {"child moved", [](Rig& r) { r.crate->transform().SetLocalPosition({0, 0, 20}); }, kZ, 19.5f},
        {"parent moved", [](Rig& r) { r.rig->transform().SetPosition({0, 0, 5}); }, kZ, 14.5f},
        {"child turned and lengthened", [](Rig& r) {
             // The long side first lies along the ray, putting the near face at 10 - 2 = 8 m. The
             // 90 degree turn below lays it along X and leaves the 1 m side facing the ray, so the
             // expected distance is 10 - 0.5 = 9.5 m.
             r.box->size = {1, 1, 4};  // 8 m away when not turned
             r.box->Refresh();
             r.crate->transform().SetLocalEulerAngles({0, 90, 0});
         }, kZ, 9.5f},
        {"parent turned 90 degrees", [](Rig& r) { r.rig->transform().SetLocalEulerAngles({0, 90, 0}); }, kX, 9.5f},
        {"child scaled", [](Rig& r) { r.crate->transform().SetLocalScale({1, 1, 3}); }, kZ, 8.5f},
        {"parent scaled", [](Rig& r) { r.rig->transform().SetLocalScale({2, 2, 2}); }, kZ, 19.0f},
        {"negative scale", [](Rig& r) { r.crate->transform().SetLocalScale({1, 1, -3}); }, kZ, 8.5f},
        {"reparented keeping the local pose", [](Rig& r) { r.crate->transform().SetParent(&r.mover->transform(), false); },
         kZ, 14.5f},
        {"reparented keeping the world pose, then the new parent moved",
         [](Rig& r) {
             // Keeping the world pose leaves Crate at z = 10, which is 5 m beyond Mover at z = 5.
             // Moving Mover to 15 then carries Crate to 20, and its near face to 19.5 m.
             r.crate->transform().SetParent(&r.mover->transform(), true);
             r.mover->transform().SetPosition({0, 0, 15});
         }, kZ, 19.5f},
        {"centre moved, refreshed", [](Rig& r) { r.box->center = {0, 0, 2}; r.box->Refresh(); }, kZ, 11.5f},
        {"resized, refreshed", [](Rig& r) { r.box->size = {1, 1, 5}; r.box->Refresh(); }, kZ, 7.5f},
        {"resized, a frame later", [](Rig& r) { r.box->size = {1, 1, 5}; r.box->world().Step(); }, kZ, 7.5f},
    };
    // clang-format on
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r = BuildRig();
        ASSERT_NEAR(Distance({}, kZ), 9.5f, kTolerance);  // the old state is synced before the change
        c.change(r);
        EXPECT_NEAR(Distance({}, c.direction), c.distance, kTolerance);
        // The turned parent swings Crate from the Z axis onto the X axis, so a second ray along Z
        // shows that nothing stayed at the old place.
        if (c.direction != kZ) {
            EXPECT_TRUE(Ray({}, kZ).empty()) << "still found at the old place";
        }
        // By now Crate may hang under Mover and no longer under Rig, so both roots are destroyed;
        // a box left over would spoil the single-hit check of the next case.
        world.DestroyImmediate(r.rig);
        world.DestroyImmediate(r.mover);
        world.DestroyImmediate(r.crate);
    }
}

// Each case builds one collider at z = 10 and casts along Z, so the distance shows how scale
// reached the shape. For the long capsules the sideways offset matters: 4 m tall with radius 0.5,
// the straight part reaches 1.5 m from the centre, so a ray at x = 1.5 still meets the full radius
// at 9.5 m.
TEST_F(ColliderTest, SpheresAndCapsulesScaleAndTurnAsDocumented) {
    struct Case {
        const char* name;
        std::function<void(engine::GameObject&)> build;
        Vector3 origin;
        float distance;  // along +Z; -1 for a miss
    };
    // Returns a builder for later use. The inner lambda copies the three numbers, since the
    // parameters are gone by the time the case runs. Direction 0, 1 or 2 lays the capsule along X,
    // Y or Z.
    auto capsule = [](float radius, float height, int direction) {
        return [=](engine::GameObject& go) {
            auto* c = go.AddComponent<CapsuleCollider>();
            c->radius = radius;
            c->height = height;
            c->direction = direction;
        };
    };
    // clang-format off
    std::vector<Case> cases = {
        {"sphere takes the largest scale axis",
         [](engine::GameObject& go) {
             // The largest axis, 3, turns the 0.5 m radius into 1.5 m, so the surface is met at 10
             // - 1.5 = 8.5 m. Taking the Z scale of 2 would give 9 m.
             go.transform().SetLocalScale({1, 3, 2});
             go.AddComponent<SphereCollider>()->radius = 0.5f;
         }, {}, 8.5f},
        {"sphere centre is scaled", [](engine::GameObject& go) {
             // The centre offset of 1 m doubles to 2 m and puts the sphere at z = 12. Its default
             // radius, doubled as well, must come out as 1 m for the surface to be at 11 m.
             go.transform().SetLocalScale({2, 2, 2});
             go.AddComponent<SphereCollider>()->center = {0, 0, 1};
         }, {}, 11.0f},
        {"capsule along X reaches sideways", capsule(0.5f, 4.0f, 0), {1.5f, 0, 0}, 9.5f},
        {"capsule along Y does not", capsule(0.5f, 4.0f, 1), {1.5f, 0, 0}, -1.0f},
        {"capsule along Z is long in depth", capsule(0.5f, 4.0f, 2), {}, 8.0f},
        {"capsule height scales along its axis",
         [&](engine::GameObject& go) {
             // The height grows from 4 to 8 m while the cross axes keep the radius at 0.5, so the
             // straight part ends at 4 - 0.5 = 3.5 m. Unscaled, the capsule would end at 2 m and
             // the ray at x = 3.5 would miss.
             go.transform().SetLocalScale({2, 1, 1});
             capsule(0.5f, 4.0f, 0)(go);
         }, {3.5f, 0, 0}, 9.5f},
        {"capsule radius takes the larger cross axis",
         [&](engine::GameObject& go) {
             // For a capsule along Y the cross axes are X and Z, scaled 1 and 3. The larger one
             // makes the radius 1.5 m, and the hit comes at 8.5 m.
             go.transform().SetLocalScale({1, 1, 3});
             capsule(0.5f, 4.0f, 1)(go);
         }, {}, 8.5f},
    };
    // clang-format on
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* go = Make("Thing", {0, 0, 10});
        // The builders set fields after adding the component and call no Refresh(), so the first
        // query has to pick up the final values.
        c.build(*go);
        EXPECT_NEAR(Distance(c.origin, kZ), c.distance, kTolerance);
        world.DestroyImmediate(go);
    }
}

TEST_F(ColliderTest, BoundsAreTheWorldBoxAsTheTransformStandsNow) {
    auto* box = Add<BoxCollider>("Beam", {0, 1, 10});
    box->size = {4, 1, 1};
    // The turn lays the 4 m side along Z, so the half sizes come out as 0.5, 0.5 and 2.
    box->gameObject().transform().SetLocalEulerAngles({0, 90, 0});
    physics::Bounds b = box->bounds();
    EXPECT_TRUE(Near(b.center, {0, 1, 10}));
    EXPECT_TRUE(Near(b.extents, {0.5f, 0.5f, 2}));

    // No query in between: bounds() reads the transform itself.
    box->gameObject().transform().SetPosition({3, 0, 0});
    EXPECT_TRUE(Near(box->bounds().center, {3, 0, 0}));

    auto* capsule = Add<CapsuleCollider>("Body", {0, 0, 0});
    capsule->center = {0, 1, 0};
    EXPECT_TRUE(Near(capsule->bounds().Min(), {-0.5f, 0, -0.5f}));
    EXPECT_TRUE(Near(capsule->bounds().Max(), {0.5f, 2, 0.5f}));

    // The local corners span (0, 0, 0) to (2, 1, 3), and the object's position shifts both ends by
    // 10 along X.
    auto* mesh = Make("Ramp", {10, 0, 0})->AddComponent<MeshCollider>();
    mesh->SetMesh({{0, 0, 0}, {2, 0, 0}, {0, 1, 3}}, {0, 1, 2});
    EXPECT_TRUE(Near(mesh->bounds().Min(), {10, 0, 0}));
    EXPECT_TRUE(Near(mesh->bounds().Max(), {12, 1, 3}));

    // A disabled collider reports an empty box at the world origin, not an empty box at its
    // object, which stands at (3, 0, 0).
    box->SetEnabled(false);
    EXPECT_TRUE(Near(box->bounds().Size(), {0, 0, 0}));
    EXPECT_TRUE(Near(box->bounds().center, {0, 0, 0}));
}

TEST_F(ColliderTest, CollidersThatAreOffOrGoneVanishFromQueries) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> remove;
        std::function<void(Rig&)> restore;  // empty when it cannot come back
    };
    // Stays inactive through all the cases: one of them moves Crate under it, and the last part of
    // the test wakes it for the first time.
    engine::GameObject* dormant = Make("Dormant");
    dormant->SetActive(false);
    // clang-format off
    std::vector<Case> cases = {
        {"component disabled", [](Rig& r) { r.box->SetEnabled(false); }, [](Rig& r) { r.box->SetEnabled(true); }},
        {"object deactivated", [](Rig& r) { r.crate->SetActive(false); }, [](Rig& r) { r.crate->SetActive(true); }},
        {"parent deactivated", [](Rig& r) { r.rig->SetActive(false); }, [](Rig& r) { r.rig->SetActive(true); }},
        {"moved under an inactive parent", [&](Rig& r) { r.crate->transform().SetParent(&dormant->transform()); },
         [](Rig& r) { r.crate->transform().SetParent(&r.rig->transform()); }},
        {"collider destroyed at once", [this](Rig& r) { world.DestroyImmediate(r.box); }, nullptr},
        {"object destroyed at once", [this](Rig& r) { world.DestroyImmediate(r.crate); }, nullptr},
        {"parent destroyed at the end of the frame", [this](Rig& r) {
             // The deferred destroy must leave the box in queries until the step below has run, so
             // the ray is cast between the two calls.
             world.Destroy(r.rig);
             EXPECT_EQ(Ray({}, kZ).size(), 1u) << "a deferred destroy waits for the end of the frame";
             world.Step();
         }, nullptr},
    };
    // clang-format on
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r = BuildRig();
        // The raw pointers in the rig say nothing about destruction, so these references are taken
        // before the removal and tested afterwards.
        const engine::Ref<engine::GameObject> rig(r.rig), crate(r.crate);
        std::vector<physics::RaycastHit> kept = Physics().RaycastAll({}, kZ, 100.0f, kAll);
        ASSERT_EQ(kept.size(), 1u);
        c.remove(r);
        EXPECT_TRUE(Ray({}, kZ).empty());
        EXPECT_TRUE(Physics().OverlapSphere({0, 0, 10}, 1.0f).empty());
        if (c.restore) {
            c.restore(r);
            EXPECT_EQ(Ray({}, kZ), std::vector<std::string>{"Crate"});
            world.DestroyImmediate(r.rig);
        } else {
            EXPECT_FALSE(kept[0].collider) << "a kept hit must not point at a destroyed collider";
            // When only the collider is destroyed, Crate lives on and the kept hit still leads to
            // its transform. When Crate goes too, both sides turn false.
            EXPECT_EQ(kept[0].transform() != nullptr, bool(crate))
                << "the hit's object reference follows the object";
            // Rig is still there when only the collider or Crate was destroyed, but already gone
            // in the deferred case.
            if (rig) world.DestroyImmediate(rig.Get());
        }
        world.DestroyImmediate(r.mover);
        world.Step();  // frees what was destroyed
    }
    EXPECT_TRUE(Physics().CollidersInQueries().empty());
    EXPECT_EQ(Physics().Scene().BodyCount(), 0u) << "destroyed colliders leave no body behind";

    // A collider on an object that was never active joins when the object first wakes.
    auto* late = Add<SphereCollider>("Late", {0, 0, 10}, dormant);
    EXPECT_TRUE(Ray({}, kZ).empty());
    EXPECT_FALSE(late->IsInQueries());
    dormant->SetActive(true);
    EXPECT_EQ(Ray({}, kZ), std::vector<std::string>{"Late"});
}

TEST_F(ColliderTest, BadSettingsOrTransformsAreReportedOnceAndLeaveTheColliderOut) {
    Rig r = BuildRig();
    ASSERT_EQ(Ray({}, kZ).size(), 1u);

    // One bad axis is enough to keep the whole box out. The two queries after Refresh() must share
    // a single error line, and correcting the size brings the box back.
    r.box->size = {1, -1, 1};
    r.box->Refresh();
    EXPECT_TRUE(Ray({}, kZ).empty());
    EXPECT_TRUE(Ray({}, kZ).empty());
    std::vector<std::string> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u) << "one line, not one per query";
    EXPECT_NE(errors[0].find("BoxCollider on /Rig/Crate: size must be finite and > 0"), std::string::npos)
        << errors[0];
    r.box->size = {1, 1, 1};
    r.box->Refresh();
    EXPECT_EQ(Ray({}, kZ).size(), 1u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A transform fault is found without Refresh() and goes away the same way once the position is
    // finite again.
    r.crate->transform().SetLocalPosition({nan, 0, 10});
    EXPECT_TRUE(Ray({}, kZ).empty());
    EXPECT_TRUE(Ray({}, kZ).empty());
    errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/Rig/Crate: its transform is not finite"), std::string::npos) << errors[0];
    r.crate->transform().SetLocalPosition({0, 0, 10});
    EXPECT_EQ(Ray({}, kZ).size(), 1u);

    // Shrinking to nothing is a way of hiding a thing, not a mistake.
    r.crate->transform().SetLocalScale({1, 0, 1});
    EXPECT_TRUE(Ray({}, kZ).empty());
    EXPECT_TRUE(TakeErrors().empty());
    r.crate->transform().SetLocalScale({1, 1, 1});
    EXPECT_EQ(Ray({}, kZ).size(), 1u);

    // A mesh collider made in code has no mesh until it is given one: out, but not an error.
    auto* mesh = Make("Floor")->AddComponent<MeshCollider>();
    EXPECT_FALSE(mesh->IsInQueries());
    EXPECT_TRUE(TakeErrors().empty());
    // With three vertices the valid indices are 0 to 2, so entry 2 with the value 7 is the one
    // named in the error. SetMesh reports it without waiting for a query.
    mesh->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {0, 1, 7});
    EXPECT_FALSE(mesh->IsInQueries());
    errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("MeshCollider on /Floor: indices entry 2 is 7, out of range for 3 vertices"),
              std::string::npos)
        << errors[0];
    mesh->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {0, 1, 2});
    // The corrected triangle surrounds the origin in the XZ plane, so a ray straight down from y =
    // 1 meets it. Crate, 10 m away, is not on that ray.
    EXPECT_EQ(Ray({0, 1, 0}, {0, -1, 0}), std::vector<std::string>{"Floor"});
}

}  // namespace
}  // namespace physicstest
