/*
 * Drives PhysicsScene directly, without game objects: bodies are added under ids chosen by the
 * test, then ray casts, sphere casts, linecasts and overlap checks are compared with fixed
 * distances, normals and id lists, or with RaycastAll as the reference. The fixture holds one
 * scene per test and collects its error lines in a vector. A test that provokes errors must count
 * and clear them before it ends, because teardown fails on leftovers. Cast results are expected
 * nearest first and overlap results in ascending id order. A last small test checks how layer
 * numbers become mask bits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsScene.h"

namespace {

using math::Quaternion;
using math::Vector3;
using physics::BodyDesc;
using physics::BodyHit;
using physics::BodyId;
using physics::PhysicsScene;
using physics::Pose;
using physics::QueryOptions;
using physics::Shape;

constexpr std::uint32_t kAll = physics::kAllLayers;
constexpr float kTolerance = 1e-3f;
const Vector3 kZ{0, 0, 1};

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = kTolerance) {
    // A NaN coordinate makes the length NaN, the comparison false and the result a failure, so a
    // broken vector cannot pass. Returning an AssertionResult lets the failure print both points.
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Keeps the order of the hits, so comparing id lists checks the sorting as well as which bodies
// were found.
std::vector<BodyId> Ids(const std::vector<BodyHit>& hits) {
    std::vector<BodyId> ids;
    for (const auto& h : hits) ids.push_back(h.body);
    return ids;
}

// Separates several hits on one body from hits on several bodies, which matters for meshes, where
// one cast can cross many triangles.
long HitsOn(const std::vector<BodyHit>& hits, BodyId body) {
    return std::count_if(hits.begin(), hits.end(), [&](const BodyHit& h) { return h.body == body; });
}

// A closed cube of 12 triangles with half size `h`, centred on the body's origin.
Shape CubeMesh(float h) {
    // The first four corners lie at z = -h and the last four at z = +h, in the same order around
    // the square, so corner k + 4 is straight across from corner k.
    std::vector<Vector3> v = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                              {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    // Two triangles per face, in the order -Z, +Z, -Y, +Y, -X, +X.
    std::vector<std::uint32_t> i = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                    3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
    return Shape::Mesh(std::move(v), std::move(i));
}

// A 20 x 20 m floor at y = 0 made of a 2 x 2 grid of quads, 8 triangles: every quad's diagonal and the
// centre vertex (shared by six triangles) are places where a ray meets more than one triangle.
Shape GridFloor() {
    // Vertices are stored row by row, three to a row, so the one at column x and row z has index z
    // * 3 + x, and index 4 is the centre at the origin.
    std::vector<Vector3> v;
    for (int z = 0; z <= 2; ++z) {
        for (int x = 0; x <= 2; ++x) v.push_back({-10.0f + 10.0f * x, 0.0f, -10.0f + 10.0f * z});
    }
    std::vector<std::uint32_t> i;
    for (std::uint32_t z = 0; z < 2; ++z) {
        for (std::uint32_t x = 0; x < 2; ++x) {
            // Corners of one quad: a and b on the near row, d and c on the row behind, with the
            // diagonal running from a to c. The first quad has a = 0, b = 1, c = 4, d = 3 and
            // gives the triangles 0 1 4 and 0 4 3.
            std::uint32_t a = z * 3 + x, b = a + 1, c = a + 4, d = a + 3;
            i.insert(i.end(), {a, b, c, a, c, d});
        }
    }
    return Shape::Mesh(std::move(v), std::move(i));
}

class PhysicsSceneTest : public ::testing::Test {
protected:
    // Runs after each test of the fixture and makes silence part of what is tested: an expected
    // result that came with an unexpected error line still fails. The message is built only on
    // failure, so front() is not reached with an empty vector.
    void TearDown() override {
        // Every test that provokes an error clears what it expected; anything left is unexpected.
        EXPECT_TRUE(errors.empty()) << "first unexpected error: " << errors.front();
    }

    // Adds an enabled body and fails the test if the scene refuses it. The assertion ends only
    // this helper and not the calling test, so later checks still run after a refusal.
    void Add(BodyId id, Shape shape, Vector3 position, int layer = 0, bool isTrigger = false,
             Quaternion rotation = math::kIdentity) {
        BodyDesc desc;
        desc.shape = std::move(shape);
        desc.pose = {position, rotation};
        desc.layer = layer;
        desc.isTrigger = isTrigger;
        ASSERT_TRUE(scene.AddBody(id, std::move(desc)));
    }

    // Shortens the many checks that care only about which bodies were hit and in what order;
    // checks of distance, point or normal call the scene themselves.
    std::vector<BodyId> RayIds(Vector3 origin, Vector3 direction, float distance = 100.0f,
                               std::uint32_t mask = kAll, const QueryOptions& options = {}) {
        return Ids(scene.RaycastAll(origin, direction, distance, mask, options));
    }

    std::vector<BodyId> SweepIds(Vector3 origin, float radius, Vector3 direction, float distance = 100.0f,
                                 std::uint32_t mask = kAll, const QueryOptions& options = {}) {
        return Ids(scene.SphereCastAll(origin, radius, direction, distance, mask, options));
    }

    // Checks that exactly `count` error lines arrived since the last call, then forgets them.
    void ExpectErrors(std::size_t count) {
        // The lines are cleared even when the count is wrong, so one mismatch is not reported a
        // second time at teardown.
        EXPECT_EQ(errors.size(), count);
        errors.clear();
    }

    // Must stay declared before the scene. The scene's sink writes into this vector, and members
    // are destroyed in reverse order, so the vector outlives the scene.
    std::vector<std::string> errors;
    // The sink gets only a view of the line, so the text is copied into a string of its own.
    PhysicsScene scene{[this](std::string_view line) { errors.emplace_back(line); }};
};

// ---- ray casts ----

TEST_F(PhysicsSceneTest, RaycastAllSortsByDistanceWhateverTheInsertionOrder) {
    // Ids and insertion order deliberately disagree with the distance order.
    Add(8, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 5});
    Add(20, Shape::Capsule(0.5f, 2.0f), {0, 0, 12});
    Add(5, Shape::Sphere(0.5f), {0, 0, 3});
    Add(12, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 8});
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {3, 0, 6});  // beside the ray

    // The direction is 10 units long on purpose: distances must come out in metres along the ray,
    // not in multiples of the direction vector.
    std::vector<BodyHit> hits = scene.RaycastAll({0, 0, 0}, {0, 0, 10}, 100.0f, kAll);
    ASSERT_EQ(Ids(hits), (std::vector<BodyId>{5, 8, 12, 20}));
    // Each value is the body's centre less its 0.5 m half size or radius, for example 3 - 0.5 =
    // 2.5 for the sphere and 12 - 0.5 = 11.5 for the capsule.
    const float expected[] = {2.5f, 4.5f, 7.5f, 11.5f};
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_NEAR(hits[i].distance, expected[i], kTolerance) << "hit " << i;
        EXPECT_TRUE(Near(hits[i].point, {0, 0, expected[i]})) << "hit " << i;
        EXPECT_TRUE(Near(hits[i].normal, {0, 0, -1})) << "hit " << i;
    }

    struct Case {
        float maxDistance;
        std::vector<BodyId> ids;
    };
    // The third body's face is at 7.5 m, so a limit of 7.6 includes it and 7.4 does not, while 2.4
    // stops just short of the first body at 2.5. An infinite limit is valid input and finds
    // everything.
    for (const Case& c : std::vector<Case>{{7.6f, {5, 8, 12}},
                                           {7.4f, {5, 8}},
                                           {2.4f, {}},
                                           {std::numeric_limits<float>::infinity(), {5, 8, 12, 20}}}) {
        EXPECT_EQ(RayIds({0, 0, 0}, kZ, c.maxDistance), c.ids) << "maxDistance " << c.maxDistance;
    }
}

// RaycastUntil may stop early, but what it returns must be the start of the RaycastAll list, up to
// and including the hit that ends the walk. The expected list is therefore cut out of RaycastAll's
// own result.
TEST_F(PhysicsSceneTest, RaycastUntilListsWhatRaycastAllListsUpToTheFirstHitThatEndsTheWalk) {
    // Shapes of every kind along the ray, one beside it, and a big sphere off to the side whose bounds
    // the ray enters at z = 6.4, long before it meets its surface at z = 8.3, just before the small
    // sphere at z = 9.
    Add(1, Shape::Sphere(0.5f), {0, 0, 3});
    Add(2, Shape::Capsule(0.3f, 1.8f), {0, 0, 5});
    Add(3, Shape::Box({0.5f, 0.5f, 0.5f}), {0.2f, 0, 7}, 0, false, math::AngleAxis(30, math::kUp));
    Add(4, Shape::Sphere(0.5f), {0, 0, 9});
    Add(5, Shape::Sphere(3.0f), {2.8f, 0, 9.4f});
    Add(6, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 14});
    Add(7, Shape::Sphere(0.5f), {2, 0, 6});  // beside the ray
    Add(8, CubeMesh(1.0f), {0, 0, 20});
    const std::vector<BodyHit> all = scene.RaycastAll({0, 0, 0}, kZ, 100.0f, kAll);
    // Body 5 comes before body 4 although its centre lies further along: its surface crosses the
    // ray at 9.4 - sqrt(3 * 3 - 2.8 * 2.8), about 8.32, ahead of the small sphere's 8.5.
    ASSERT_EQ(Ids(all), (std::vector<BodyId>{1, 2, 3, 5, 4, 6, 8}));

    constexpr float kNoBound = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<BodyId> passed;  // the hits the walk goes on through
        float endsBy;                // hits beyond it decide nothing
    };
    // A passed body counts only if the walk gets to it. With just body 5 passed, body 1 is met
    // first and ends the walk, so the result is body 1 alone.
    for (const Case& c : std::vector<Case>{
             {"the first hit ends it", {}, kNoBound},
             {"through the first two", {1, 2}, kNoBound},
             {"to the big sphere", {1, 2, 3}, kNoBound},
             {"to the small sphere behind the big one", {1, 2, 3, 5}, kNoBound},
             {"through the big sphere only", {5}, kNoBound},
             {"to the mesh at the far end", {1, 2, 3, 4, 5, 6}, kNoBound},
             {"through everything", {1, 2, 3, 4, 5, 6, 8}, kNoBound},
             {"through everything, bounded short of the big sphere", {1, 2, 3, 4, 5, 6, 8}, 8.0f},
             {"bounded past the first hit that ends it", {1}, 12.0f},
             {"bounded before anything", {}, 1.0f}}) {
        SCOPED_TRACE(c.name);
        // The walk ends at the first body missing from the passed list, so an empty list ends it
        // at the nearest hit.
        auto ends = [&](const BodyHit& h) {
            return std::find(c.passed.begin(), c.passed.end(), h.body) == c.passed.end();
        };
        std::vector<BodyHit> expected;
        for (const BodyHit& h : all) {
            // The bound is tested before the hit is kept, so hits beyond it are left out. With a
            // bound of 8.0 the big sphere at about 8.32 is dropped and bodies 1, 2 and 3 remain.
            // The hit that ends the walk, in contrast, is kept.
            if (h.distance > c.endsBy) break;
            expected.push_back(h);
            if (ends(h)) break;
        }
        const std::vector<BodyHit> until =
            scene.RaycastUntil({0, 0, 0}, kZ, 100.0f, kAll, ends, {}, c.endsBy);
        ASSERT_EQ(Ids(until), Ids(expected));
        for (std::size_t i = 0; i < until.size(); ++i) {
            // Compared exactly, without a tolerance: both queries must report the very same hit,
            // not merely a close one.
            EXPECT_EQ(until[i].distance, expected[i].distance) << "hit " << i;
            EXPECT_TRUE(Near(until[i].normal, expected[i].normal, 0.0f)) << "hit " << i;
        }
    }
}

// Compares three queries on 200 rays through 60 bodies: RaycastAll is the reference, RaycastUntil
// must return its beginning, and Raycast must return its first entry. No distances are worked out
// here, so the test is about agreement between the queries.
TEST_F(PhysicsSceneTest, RaycastUntilAgreesWithRaycastAllOnRaysThroughAClutteredScene) {
    // Bodies of every kind and size packed close together, so that rays meet several near one another
    // and in every tree order: a walk that stopped testing too early would lose a nearer hit.
    std::uint32_t state = 12345;
    // A small generator with a fixed seed, so a run can be repeated. The state wraps as unsigned
    // arithmetic does, and its upper 24 bits divided by 2 to the 24th give a value from 0 up to
    // but not including 1, which a float holds exactly.
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (BodyId id = 1; id <= 60; ++id) {
        // Spreads the centres over x and y from -4 to 4 and z from 2 to 32, a narrow corridor
        // along the direction of the rays.
        const Vector3 at{next() * 8.0f - 4.0f, next() * 8.0f - 4.0f, next() * 30.0f + 2.0f};
        const float size = 0.2f + next() * 1.5f;
        // The fixed 0.5 keeps the axis from having zero length, so it can be normalised even if
        // both random parts are 0.
        const Quaternion turn =
            math::AngleAxis(next() * 180.0f, glm::normalize(Vector3{next(), next(), 0.5f}));
        // The ids run from 1 to 60, so each kind of shape gets twenty bodies. Spheres are added
        // without the turn, which would not change them.
        switch (id % 3) {
            case 0:
                Add(id, Shape::Sphere(size), at);
                break;
            case 1:
                Add(id, Shape::Box({size, size * 0.5f, size * 2.0f}), at, 0, false, turn);
                break;
            default:
                // The height is three times the size and the diameter only once, so there is a
                // straight part between the caps and the body does not collapse to a sphere.
                Add(id, Shape::Capsule(size * 0.5f, size * 3.0f), at, 0, false, turn);
                break;
        }
    }
    int compared = 0;
    for (int ray = 0; ray < 200; ++ray) {
        const Vector3 origin{next() * 6.0f - 3.0f, next() * 6.0f - 3.0f, 0.0f};
        const Vector3 direction{next() * 0.4f - 0.2f, next() * 0.4f - 0.2f, 1.0f};
        const std::vector<BodyHit> all = scene.RaycastAll(origin, direction, 100.0f, kAll);
        // Varies how far the walk goes: 1 stops at the first hit, 2 at the first even id, and 5
        // goes on furthest, often to the end of the list.
        for (BodyId every : {1, 2, 5}) {  // the walk ends at the first hit on an id divisible by this
            auto ends = [&](const BodyHit& h) { return h.body % every == 0; };
            std::vector<BodyHit> expected = all;
            auto end = std::find_if(expected.begin(), expected.end(), ends);
            // Keeps the ending hit and drops what follows. When no hit ends the walk, find_if
            // returns end() and there is nothing to erase; stepping past end() would be undefined.
            if (end != expected.end()) expected.erase(end + 1, expected.end());
            const std::vector<BodyHit> until = scene.RaycastUntil(origin, direction, 100.0f, kAll, ends);
            ASSERT_EQ(Ids(until), Ids(expected)) << "ray " << ray << ", ends on every " << every;
            compared += int(expected.size());
        }
        const std::optional<BodyHit> nearest = scene.Raycast(origin, direction, 100.0f, kAll);
        // Asserted rather than expected, because front() below needs a list that is not empty.
        ASSERT_EQ(nearest.has_value(), !all.empty()) << "ray " << ray;
        if (nearest) {
            EXPECT_EQ(nearest->body, all.front().body) << "ray " << ray;
        }
    }
    EXPECT_GT(compared, 400);  // the rays do meet the clutter
}

// Checks distance, point and normal for one body at a time, with sizes, offsets and turns chosen
// so that a mix-up of half and full size, of axis or of rotation would change the numbers.
TEST_F(PhysicsSceneTest, RayHitsFollowEachShapesSizeAndPose) {
    struct Case {
        const char* name;
        Shape shape;
        Pose pose;
        Vector3 origin;
        Vector3 direction;
        float distance;
        Vector3 normal;
    };
    // The value is sqrt(0.25 - 0.09) = 0.4, so a ray passing 0.3 m from the centre meets the
    // sphere at 9.6 m. The normal is the offset from the centre divided by the radius: -0.3 / 0.5
    // = -0.6 and -0.4 / 0.5 = -0.8.
    const float s = std::sqrt(0.5f * 0.5f - 0.3f * 0.3f);  // sphere surface depth 0.3 m off its axis
    // Turns the long X side of the box onto Z, so with a half length of 2 the near face is at 10 -
    // 2 = 8 m. The case with the same rotation multiplied by 3 must give the same result.
    const Quaternion yaw90 = math::AngleAxis(90, math::kUp);
    // clang-format off
    std::vector<Case> cases = {
        {"sphere off axis", Shape::Sphere(0.5f), {{0.3f, 0, 10}}, {}, kZ, 10 - s, {-0.6f, 0, -s / 0.5f}},
        {"capsule top at half the total height", Shape::Capsule(0.5f, 2.0f), {}, {0, 5, 0}, {0, -1, 0}, 4.0f,
         {0, 1, 0}},
        {"capsule shorter than its width is a sphere", Shape::Capsule(0.5f, 0.4f), {}, {0, 5, 0}, {0, -1, 0},
         4.5f, {0, 1, 0}},
        {"capsule laid along X", Shape::Capsule(0.5f, 3.0f), {{0, 0, 10}, math::AngleAxis(90, kZ)}, {1, 0, 0},
         kZ, 9.5f, {0, 0, -1}},
        {"long box yawed", Shape::Box({2, 0.5f, 0.5f}), {{0, 0, 10}, yaw90}, {}, kZ, 8, {0, 0, -1}},
        {"unnormalised yaw", Shape::Box({2, 0.5f, 0.5f}), {{0, 0, 10}, yaw90 * 3.0f}, {}, kZ, 8, {0, 0, -1}},
        {"thin box keeps its outer size", Shape::Box({0.01f, 0.01f, 0.01f}), {{0, 0, 10}}, {}, kZ, 9.99f,
         {0, 0, -1}},
        {"mesh floor from below", GridFloor(), {{0, 2, 0}}, {3, -1, 4}, {0, 1, 0}, 3, {0, -1, 0}}};
    // clang-format on
    BodyId id = 100;
    // Capsule heights include both caps: a height of 2 puts the top at y = 1, which is 4 m below
    // the start at y = 5. A height of 0.4 is less than the 1 m width, so the shape acts as a
    // sphere with its top at 0.5 and is met after 4.5 m.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        BodyDesc desc;
        desc.shape = c.shape;
        desc.pose = c.pose;
        ASSERT_TRUE(scene.AddBody(id, desc));
        std::vector<BodyHit> hits = scene.RaycastAll(c.origin, c.direction, 50.0f, kAll);
        ASSERT_EQ(Ids(hits), std::vector<BodyId>{id});
        EXPECT_NEAR(hits[0].distance, c.distance, kTolerance);
        // The direction is normalised here because the distance is in metres, so the expected
        // point does not depend on the length of the case's direction.
        EXPECT_TRUE(Near(hits[0].point, c.origin + glm::normalize(c.direction) * c.distance));
        EXPECT_TRUE(Near(hits[0].normal, c.normal));
        // Removed again so that the next case, whose body may stand in the same place, finds only
        // its own.
        ASSERT_TRUE(scene.RemoveBody(id));
    }
}

// Boxes, spheres and capsules do not report a ray that starts inside them, so a caster standing in
// a body sees what is beyond it. Closed meshes behave differently, as the next test shows.
TEST_F(PhysicsSceneTest, RayStartingInsideAConvexBodyMissesItButHitsWhatLiesBeyond) {
    struct Case {
        const char* name;
        Shape shape;
    };
    std::vector<Case> cases = {{"box", Shape::Box({1, 1, 1})},
                               {"sphere", Shape::Sphere(1.0f)},
                               {"capsule", Shape::Capsule(1.0f, 4.0f)}};
    // Stands in line behind each shape under test. The ray starting inside the shape must pass
    // through to it and report it alone.
    Add(2, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 5});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add(1, c.shape, {0, 0, 0});
        EXPECT_EQ(RayIds({0, 0, 0.5f}, kZ), std::vector<BodyId>{2});
        // Checked before the next line dereferences the same query's result, which would be
        // undefined for an empty optional.
        ASSERT_TRUE(scene.Linecast({0, 0, 0.5f}, {0, 0, 10}, kAll).has_value());
        EXPECT_EQ(scene.Linecast({0, 0, 0.5f}, {0, 0, 10}, kAll)->body, 2u);
        // The same body is hit normally from outside, so the miss above is about the start only.
        EXPECT_EQ(RayIds({0, 0, -5}, kZ), (std::vector<BodyId>{1, 2}));
        ASSERT_TRUE(scene.RemoveBody(1));
    }
}

// A mesh is a surface, so a ray starting inside it does hit it, at the face it leaves through.
// Only the nearest face counts, and the normal is turned to oppose the cast.
TEST_F(PhysicsSceneTest, ClosedMeshIsReportedAtItsNearestFaceOnly) {
    // Every cast through the cube meets two faces; the hit kept is the one met first.
    Add(1, CubeMesh(1.0f), {0, 0, 0});
    struct Case {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        float radius;  // 0 for a ray
        float distance;
        Vector3 normal;
    };
    // The outside casts run at x = 0.2, y = 0.3, off the diagonal that splits the face, so they
    // meet one triangle cleanly. The cast sphere touches the face at z = -1 when its centre is at
    // -1.5, after 5 - 1.5 = 3.5 m.
    for (const Case& c :
         std::vector<Case>{{"ray from outside", {0.2f, 0.3f, -5}, kZ, 0, 4.0f, {0, 0, -1}},
                           {"ray from the far side", {0.2f, 0.3f, 5}, -kZ, 0, 4.0f, {0, 0, 1}},
                           {"ray from inside", {0, 0, 0}, kZ, 0, 1.0f, {0, 0, -1}},
                           {"sphere from outside", {0.2f, 0.3f, -5}, kZ, 0.5f, 3.5f, {0, 0, -1}}}) {
        SCOPED_TRACE(c.name);
        std::vector<BodyHit> hits = c.radius > 0
                                        ? scene.SphereCastAll(c.origin, c.radius, c.direction, 10.0f, kAll)
                                        : scene.RaycastAll(c.origin, c.direction, 10.0f, kAll);
        ASSERT_EQ(Ids(hits), std::vector<BodyId>{1});
        EXPECT_NEAR(hits[0].distance, c.distance, kTolerance);
        EXPECT_TRUE(Near(hits[0].normal, c.normal));  // faces back towards the caster, even from inside
    }
}

// A cast through an edge or vertex touches several triangles at the same distance. The body must
// still appear once, or callers that count hits would see one floor as many.
TEST_F(PhysicsSceneTest, MeshReportsOneHitPerQueryWhereTrianglesMeet) {
    Add(1, GridFloor(), {0, 0, 0});
    Add(2, Shape::Box({0.5f, 0.5f, 0.5f}), {0, -3, 0});  // under the floor: rays go through both sides
    struct Case {
        const char* name;
        Vector3 at;  // where the vertical cast crosses the floor
    };
    // The quad covering x and z from 0 to 10 has its diagonal on x = z, so (5, 0, 5) lies on it
    // and (7, 0, 3) lies clear of all edges. The edge at x = 0 joins two quads, and the origin is
    // the shared centre vertex.
    for (const Case& c : std::vector<Case>{{"quad diagonal", {5, 0, 5}},
                                           {"shared edge of two quads", {0, 0, 5}},
                                           {"centre vertex of six triangles", {0, 0, 0}},
                                           {"triangle interior", {7, 0, 3}}}) {
        SCOPED_TRACE(c.name);
        std::vector<BodyHit> rays = scene.RaycastAll(c.at + Vector3{0, 4, 0}, {0, -1, 0}, 20.0f, kAll);
        ASSERT_FALSE(rays.empty());
        EXPECT_EQ(rays[0].body, 1u);
        EXPECT_NEAR(rays[0].distance, 4.0f, kTolerance);
        EXPECT_EQ(HitsOn(rays, 1), 1);

        // After 2 m of travel the centre is 2 m above the floor and the 0.5 m sphere ends 1.5 m
        // above it, so the short sweep must find nothing.
        std::vector<BodyHit> sweeps =
            scene.SphereCastAll(c.at + Vector3{0, 4, 0}, 0.5f, {0, -1, 0}, 2.0f, kAll);
        ASSERT_EQ(Ids(sweeps), std::vector<BodyId>{}) << "stops 1.5 m above the floor";
        sweeps = scene.SphereCastAll(c.at + Vector3{0, 4, 0}, 0.5f, {0, -1, 0}, 20.0f, kAll);
        ASSERT_FALSE(sweeps.empty());
        EXPECT_EQ(sweeps[0].body, 1u);
        // The sphere touches when its centre is one radius above the floor: 4 - 0.5 = 3.5 m.
        EXPECT_NEAR(sweeps[0].distance, 3.5f, kTolerance);
        EXPECT_EQ(HitsOn(sweeps, 1), 1);
    }
}

TEST_F(PhysicsSceneTest, HitsAtEqualDistanceComeInIdOrder) {
    // Two boxes side by side, both met by the sphere at the same moment.
    Add(9, Shape::Box({0.5f, 0.5f, 0.5f}), {-0.6f, 0, 5});
    Add(3, Shape::Box({0.5f, 0.5f, 0.5f}), {0.6f, 0, 5});
    Add(6, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0.6f, 5});
    // Each box comes within 0.1 m of the sphere's path and has its near face at z = 4.5, so the
    // sphere meets the nearest edge of each after 4.5 - sqrt(1 - 0.01), about 3.505 m. The two
    // equality checks below confirm a real tie before the id order is tested.
    std::vector<BodyHit> hits = scene.SphereCastAll({0, 0, 0}, 1.0f, kZ, 10.0f, kAll);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_FLOAT_EQ(hits[0].distance, hits[1].distance);
    EXPECT_FLOAT_EQ(hits[1].distance, hits[2].distance);
    EXPECT_EQ(Ids(hits), (std::vector<BodyId>{3, 6, 9}));
}

// ---- masks, triggers, ignoring ----

TEST_F(PhysicsSceneTest, LayerMasksSelectBodiesIncludingBit31) {
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 2}, 0);
    Add(2, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 4}, 10);
    Add(3, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 6}, 31);
    // The ids rise with distance along Z, so one expected list serves the ray, the sweep, the
    // linecast and the overlap check.
    struct Case {
        std::uint32_t mask;
        std::vector<BodyId> ids;
    };
    std::vector<Case> cases = {
        {kAll, {1, 2, 3}},     {1u << 31, {3}}, {1u | (1u << 31), {1, 3}},    {1u << 10, {2}},
        {~(1u << 10), {1, 3}}, {0, {}},         {(1u << 11) | (1u << 30), {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask 0x" << std::hex << c.mask);
        EXPECT_EQ(RayIds({0, 0, 0}, kZ, 10.0f, c.mask), c.ids);
        EXPECT_EQ(SweepIds({0, 0, 0}, 0.2f, kZ, 10.0f, c.mask), c.ids);
        // A linecast gives only the nearest body, so it is compared with the front of the list,
        // and with an empty list it must find nothing.
        std::optional<BodyHit> first = scene.Linecast({0, 0, 0}, {0, 0, 10}, c.mask);
        EXPECT_EQ(first.has_value(), !c.ids.empty());
        if (first && !c.ids.empty()) {
            EXPECT_EQ(first->body, c.ids.front());
        }
        // The sphere spans z from 1 to 7 and so reaches all three boxes, which leaves the mask
        // alone to decide the result.
        EXPECT_EQ(scene.OverlapSphere({0, 0, 4}, 3.0f, c.mask), c.ids);
    }
}

TEST_F(PhysicsSceneTest, LayerChangesTakeEffectAtTheNextQuery) {
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 2}, 10);
    Add(2, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 4}, 31);
    // Body 1 starts on layer 10 and must afterwards be found under bit 31 and no longer under bit
    // 10, which fails if a query uses a stale layer.
    ASSERT_TRUE(scene.SetLayer(1, 31));
    EXPECT_EQ(scene.FindBody(1)->layer, 31);
    EXPECT_EQ(RayIds({0, 0, 0}, kZ, 10.0f, 1u << 31), (std::vector<BodyId>{1, 2}));
    EXPECT_EQ(RayIds({0, 0, 0}, kZ, 10.0f, 1u << 10), std::vector<BodyId>{});
    ASSERT_TRUE(scene.SetLayer(2, 0));
    EXPECT_EQ(SweepIds({0, 0, 0}, 0.2f, kZ, 10.0f, 1u), std::vector<BodyId>{2});

    // Valid layers run from 0 to 31. The two bad numbers and the unknown body are each refused
    // with one error line, and body 1 stays on layer 31.
    EXPECT_FALSE(scene.SetLayer(1, 32));
    EXPECT_FALSE(scene.SetLayer(1, -1));
    EXPECT_FALSE(scene.SetLayer(77, 3));
    ExpectErrors(3);
    EXPECT_EQ(scene.FindBody(1)->layer, 31);
}

TEST_F(PhysicsSceneTest, TriggersAreFoundByDefaultAndSkippedOnRequest) {
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 2}, 0, true);
    Add(2, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 4}, 0, false);
    QueryOptions solidOnly;
    solidOnly.includeTriggers = false;

    EXPECT_EQ(RayIds({0, 0, 0}, kZ), (std::vector<BodyId>{1, 2}));
    EXPECT_EQ(RayIds({0, 0, 0}, kZ, 100.0f, kAll, solidOnly), std::vector<BodyId>{2});
    EXPECT_EQ(SweepIds({0, 0, 0}, 0.2f, kZ, 100.0f, kAll, solidOnly), std::vector<BodyId>{2});
    // Without options the trigger is the nearest hit and hides the solid box behind it. Excluding
    // triggers must move the answer to body 2, not make it empty.
    EXPECT_EQ(scene.Linecast({0, 0, 0}, {0, 0, 10}, kAll)->body, 1u);
    EXPECT_EQ(scene.Linecast({0, 0, 0}, {0, 0, 10}, kAll, solidOnly)->body, 2u);
    // The sphere spans z from 2 to 4 and reaches into both boxes, whose nearest faces are at 2.5
    // and 3.5.
    EXPECT_EQ(scene.OverlapSphere({0, 0, 3}, 1.0f, kAll), (std::vector<BodyId>{1, 2}));
    EXPECT_EQ(scene.OverlapSphere({0, 0, 3}, 1.0f, kAll, solidOnly), std::vector<BodyId>{2});

    ASSERT_TRUE(scene.SetTrigger(1, false));
    EXPECT_EQ(RayIds({0, 0, 0}, kZ, 100.0f, kAll, solidOnly), (std::vector<BodyId>{1, 2}));
}

// A pair matters only when a query names one of its two bodies as ignoreBody. That query skips the
// named body and its partners, while queries that name no body find everything.
TEST_F(PhysicsSceneTest, IgnoreCollisionSkipsPartnersOfTheQueryingBody) {
    // a is the querying body (an NPC), b was paired with it (the player's capsule), c is unrelated.
    const BodyId a = 1, b = 2, c = 3, stranger = 99;
    Add(a, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 2});
    Add(b, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 4});
    Add(c, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 6});
    ASSERT_TRUE(scene.IgnoreCollision(a, b));
    EXPECT_TRUE(scene.IsCollisionIgnored(a, b));
    EXPECT_TRUE(scene.IsCollisionIgnored(b, a));

    struct Case {
        std::optional<BodyId> from;
        std::vector<BodyId> ids;
    };
    // Querying from a skips a itself and its partner b and leaves c. Querying from c skips only c.
    // An id that is not in the scene changes nothing and raises no error.
    for (const Case& k : std::vector<Case>{{std::nullopt, {a, b, c}},  // pairs alone change nothing
                                           {a, {c}},
                                           {b, {c}},  // symmetric
                                           {c, {a, b}},
                                           {stranger, {a, b, c}}}) {
        SCOPED_TRACE(testing::Message() << "from " << (k.from ? std::to_string(*k.from) : "none"));
        QueryOptions options;
        options.ignoreBody = k.from;
        EXPECT_EQ(RayIds({0, 0, 0}, kZ, 100.0f, kAll, options), k.ids);
        EXPECT_EQ(SweepIds({0, 0, 0}, 0.2f, kZ, 100.0f, kAll, options), k.ids);
        EXPECT_EQ(scene.Linecast({0, 0, 0}, {0, 0, 10}, kAll, options)->body, k.ids.front());
        EXPECT_EQ(scene.OverlapSphere({0, 0, 4}, 3.0f, kAll, options), k.ids);
    }

    QueryOptions fromA;
    fromA.ignoreBody = a;
    // Passing false dissolves the pair. A query from a then skips only a itself, so b is found
    // again.
    ASSERT_TRUE(scene.IgnoreCollision(a, b, false));
    EXPECT_FALSE(scene.IsCollisionIgnored(b, a));
    EXPECT_EQ(RayIds({0, 0, 0}, kZ, 100.0f, kAll, fromA), (std::vector<BodyId>{b, c}));

    // Removing a body ends its pairs, so a new body under the same id starts unpaired.
    ASSERT_TRUE(scene.IgnoreCollision(a, b));
    // The pair must end with the body. If it outlived the removal, the new body added below under
    // the same id would still skip b.
    ASSERT_TRUE(scene.RemoveBody(a));
    EXPECT_FALSE(scene.IsCollisionIgnored(b, a));
    Add(a, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 2});
    EXPECT_EQ(RayIds({0, 0, 0}, kZ, 100.0f, kAll, fromA), (std::vector<BodyId>{b, c}));

    EXPECT_FALSE(scene.IgnoreCollision(a, a));
    EXPECT_FALSE(scene.IgnoreCollision(a, stranger));
    const engine::Result<void> unknown = scene.IgnoreCollision(stranger + 1, stranger);
    EXPECT_FALSE(unknown);
    // Pairing a body with itself and pairing it with an unknown id log one line each, as entries 0
    // and 1. The last call has two unknown ids and logs two lines, entries 2 and 3, so its first
    // one is entry 2.
    ASSERT_EQ(errors.size(), 4u) << "each unknown id has its line";
    EXPECT_EQ(unknown.Error(), errors[2]) << "the result names the first";
    errors.clear();
}

// ---- sphere casts ----

TEST_F(PhysicsSceneTest, SphereCastHitsAreMeasuredByTheCentresTravel) {
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 5});
    Add(2, Shape::Sphere(1.0f), {0, 0, 10});
    std::vector<BodyHit> hits = scene.SphereCastAll({0, 0, 0}, 0.5f, kZ, 20.0f, kAll);
    ASSERT_EQ(Ids(hits), (std::vector<BodyId>{1, 2}));
    // The distance is how far the centre travels, not where contact happens: the box face is at
    // 4.5, and the 0.5 m sphere touches it after 4 m. For the second body, 10 - 1 - 0.5 = 8.5 m.
    EXPECT_NEAR(hits[0].distance, 4.0f, kTolerance);
    // The contact point lies on the surface that was hit, half a metre ahead of the centre. It is
    // checked to 1 cm, more loosely than the distance.
    EXPECT_TRUE(Near(hits[0].point, {0, 0, 4.5f}, 0.01f));
    EXPECT_TRUE(Near(hits[0].normal, {0, 0, -1}));
    EXPECT_NEAR(hits[1].distance, 8.5f, kTolerance);
    EXPECT_TRUE(Near(hits[1].point, {0, 0, 9.0f}, 0.01f));
    EXPECT_TRUE(Near(hits[1].normal, {0, 0, -1}));
    // The ray of the same centre line passes beside nothing but meets the sphere later than the cast.
    EXPECT_NEAR(scene.RaycastAll({0, 0, 0}, kZ, 20.0f, kAll)[1].distance, 9.0f, kTolerance);
}

TEST_F(PhysicsSceneTest, SphereCastStartingInContactReportsTheBodyOnlyWhenMovingIntoIt) {
    // The cast sphere (r 0.5 at the origin) starts 0.2 m into box 1.
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 0.8f});
    // Bodies 2, 3 and 4 give each direction something to find, so a cast moving away from box 1 or
    // along it is seen to continue instead of stopping at the overlap.
    Add(2, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 5});
    Add(3, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, -5});
    Add(4, Shape::Box({0.5f, 0.5f, 0.5f}), {5, 0, 0});
    struct Case {
        const char* name;
        Vector3 direction;
        std::vector<BodyId> ids;
    };
    for (const Case& c :
         std::vector<Case>{{"into", kZ, {1, 2}}, {"away", -kZ, {3}}, {"sideways", {1, 0, 0}, {4}}}) {
        SCOPED_TRACE(c.name);
        std::vector<BodyHit> hits = scene.SphereCastAll({0, 0, 0}, 0.5f, c.direction, 10.0f, kAll);
        EXPECT_EQ(Ids(hits), c.ids);
        if (!hits.empty() && hits[0].body == 1) {
            // A cast that begins in contact and moves into the body reports exactly zero, not a
            // small or negative distance for the overlap.
            EXPECT_EQ(hits[0].distance, 0.0f);
        }
    }
}

// The box reaches 3 m from the centre and the sphere only 0.5, so the cast starts clear of the box
// surface and goes on to body 2. The overlap check from the same place does report the box: solids
// count as touched throughout their inside.
TEST_F(PhysicsSceneTest, SphereCastStartingWhollyInsideABoxDoesNotReportIt) {
    Add(1, Shape::Box({3, 3, 3}), {0, 0, 0});
    Add(2, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 8});
    EXPECT_EQ(SweepIds({0, 0, 0}, 0.5f, kZ, 20.0f), std::vector<BodyId>{2});
    EXPECT_EQ(scene.OverlapSphere({0, 0, 0}, 0.5f, kAll), std::vector<BodyId>{1});
}

// ---- overlap ----

TEST_F(PhysicsSceneTest, OverlapSphereFindsWhatTouchesNow) {
    Add(1, GridFloor(), {0, 0, 0});
    Add(2, Shape::Box({1, 1, 1}), {5, 1, 0});
    Add(3, Shape::Capsule(0.5f, 2.0f), {-5, 1, 0});
    Add(4, CubeMesh(3.0f), {0, 5, 0});
    struct Case {
        const char* name;
        Vector3 center;
        float radius;
        std::vector<BodyId> ids;
    };
    // The capsule and the probe have radius 0.5 each, so they touch when their axis and centre are
    // within 1 m: 1.01 misses and 0.9 hits. The mesh cube spans 3 m each way from its centre, so a
    // 1 m probe in the middle meets no face, while one centred at z = 2.8 reaches 3.3 and crosses
    // the face at 3.
    std::vector<Case> cases = {{"resting on the floor's centre vertex", {0, 0.45f, 0}, 0.5f, {1}},
                               {"floor and box together", {3.8f, 0.4f, 0}, 0.5f, {1, 2}},
                               {"wholly inside the box", {5, 1, 0}, 0.2f, {2}},
                               {"1 cm short of the capsule", {-5, 1, 1.01f}, 0.5f, {}},
                               {"into the capsule's side", {-5, 1, 0.9f}, 0.5f, {3}},
                               {"inside the closed mesh, touching no face", {0, 5, 0}, 1.0f, {}},
                               {"through a mesh face", {0, 5, 2.8f}, 0.5f, {4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scene.OverlapSphere(c.center, c.radius, kAll), c.ids);
    }
}

TEST_F(PhysicsSceneTest, OverlapBodyFindsWhatTouchesABodyButNeverItself) {
    Add(1, Shape::Box({1, 1, 1}), {0, 0.95f, 0});  // the probe, sunk 5 cm into the floor
    Add(2, GridFloor(), {0, 0, 0});
    Add(3, Shape::Sphere(0.2f), {0, 1, 0});            // wholly inside the probe
    // The capsule's near side is at 1.4 - 0.5 = 0.9, which is 0.1 m inside the probe's side at x =
    // 1.
    Add(4, Shape::Capsule(0.5f, 2.0f), {1.4f, 1, 0});  // into its side
    Add(5, Shape::Sphere(0.5f), {3, 1, 0});            // apart
    Add(6, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 1, 1.2f}, 0, true);
    EXPECT_EQ(scene.OverlapBody(1, kAll), (std::vector<BodyId>{2, 3, 4, 6}));

    QueryOptions solidConvex;
    solidConvex.includeTriggers = false;
    // Without triggers body 6 drops out, and without meshes the floor does too, leaving the sphere
    // and the capsule.
    solidConvex.includeMeshes = false;
    EXPECT_EQ(scene.OverlapBody(1, kAll, solidConvex), (std::vector<BodyId>{3, 4}));
    QueryOptions fromProbe;
    // The probe is left out of its own result even without this option. Naming it here is what
    // brings its ignored pairs into play, so body 4 disappears.
    fromProbe.ignoreBody = 1;
    ASSERT_TRUE(scene.IgnoreCollision(1, 4));
    EXPECT_EQ(scene.OverlapBody(1, kAll, fromProbe), (std::vector<BodyId>{2, 3, 6}));
    // The bodies are all on layer 0, so a mask for layer 1 alone finds none of them.
    EXPECT_EQ(scene.OverlapBody(1, 1u << 1), std::vector<BodyId>{});

    ASSERT_TRUE(scene.SetEnabled(1, false));
    // A disabled probe is a valid question with an empty answer and logs nothing, while the
    // unknown id 99 logs the one error counted below.
    EXPECT_TRUE(scene.OverlapBody(1, kAll).empty());
    EXPECT_TRUE(scene.OverlapBody(99, kAll).empty());
    ExpectErrors(1);
}

// ---- moving, enabling, removing, reshaping ----

TEST_F(PhysicsSceneTest, AMovedBodyIsFoundOnlyAtItsNewPlace) {
    Add(1, Shape::Sphere(0.5f), {0, 0, 5});
    ASSERT_TRUE(scene.SetPose(1, {{10, 0, 5}}));
    EXPECT_TRUE(Near(scene.FindBody(1)->pose.position, {10, 0, 5}));

    // The four kinds of query are each asked at the old place, since a body that moved in one
    // lookup but not in another would still show up here.
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), std::vector<BodyId>{});
    EXPECT_EQ(SweepIds({0, 0, 0}, 0.3f, kZ), std::vector<BodyId>{});
    EXPECT_FALSE(scene.Linecast({0, 0, 0}, {0, 0, 10}, kAll).has_value());
    EXPECT_EQ(scene.OverlapSphere({0, 0, 5}, 0.6f, kAll), std::vector<BodyId>{});

    std::vector<BodyHit> hits = scene.RaycastAll({10, 0, 0}, kZ, 100.0f, kAll);
    ASSERT_EQ(Ids(hits), std::vector<BodyId>{1});
    EXPECT_NEAR(hits[0].distance, 4.5f, kTolerance);
    EXPECT_EQ(SweepIds({10, 0, 0}, 0.3f, kZ), std::vector<BodyId>{1});
    EXPECT_EQ(scene.OverlapSphere({10, 0, 5}, 0.6f, kAll), std::vector<BodyId>{1});

    // A far move (outside the first position's broadphase neighbourhood) and back.
    ASSERT_TRUE(scene.SetPose(1, {{500, 0, 500}}));
    ASSERT_TRUE(scene.SetPose(1, {{0, 0, 5}}));
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), std::vector<BodyId>{1});
    EXPECT_EQ(RayIds({10, 0, 0}, kZ), std::vector<BodyId>{});

    // A non-finite position, a rotation of zero length and an unknown id are each refused with one
    // line. The final ray shows that a refused pose leaves the body where it was.
    EXPECT_FALSE(scene.SetPose(1, {{std::nanf(""), 0, 0}}));
    EXPECT_FALSE(scene.SetPose(1, {{0, 0, 0}, Quaternion{0, 0, 0, 0}}));
    EXPECT_FALSE(scene.SetPose(2, {}));
    ExpectErrors(3);
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), std::vector<BodyId>{1});
}

TEST_F(PhysicsSceneTest, DisabledBodiesAreFoundByNoQueryAndKeepTheirChanges) {
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 3});
    Add(2, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 6});
    ASSERT_TRUE(scene.SetEnabled(1, false));
    EXPECT_FALSE(scene.FindBody(1)->isEnabled);
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), std::vector<BodyId>{2});
    EXPECT_EQ(SweepIds({0, 0, 0}, 0.3f, kZ), std::vector<BodyId>{2});
    EXPECT_EQ(scene.Linecast({0, 0, 0}, {0, 0, 10}, kAll)->body, 2u);
    EXPECT_EQ(scene.OverlapSphere({0, 0, 3}, 1.0f, kAll), std::vector<BodyId>{});

    // Changes made while disabled apply once the body is back.
    ASSERT_TRUE(scene.SetPose(1, {{0, 0, 8}}));
    ASSERT_TRUE(scene.SetLayer(1, 31));
    // The pose, layer and shape all change while the body is disabled. The ray after it is enabled
    // depends on all three: it looks only at layer 31 and expects the 1 m sphere at z = 8 to be
    // met at 7 m.
    ASSERT_TRUE(scene.SetShape(1, Shape::Sphere(1.0f)));
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), std::vector<BodyId>{2});
    ASSERT_TRUE(scene.SetEnabled(1, true));
    std::vector<BodyHit> hits = scene.RaycastAll({0, 0, 0}, kZ, 100.0f, 1u << 31);
    ASSERT_EQ(Ids(hits), std::vector<BodyId>{1});
    EXPECT_NEAR(hits[0].distance, 7.0f, kTolerance);

    // A body can also start disabled.
    BodyDesc hidden;
    hidden.shape = Shape::Sphere(0.5f);
    hidden.pose.position = {0, 0, 1};
    hidden.isEnabled = false;
    ASSERT_TRUE(scene.AddBody(3, hidden));
    // The order is by distance, not by id: body 2 is met at 5.5 m and body 1, since its move, at 7
    // m. Body 3 is nearest of all but still disabled.
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), (std::vector<BodyId>{2, 1}));
    ASSERT_TRUE(scene.SetEnabled(3, true));
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), (std::vector<BodyId>{3, 2, 1}));
}

TEST_F(PhysicsSceneTest, RemovedBodiesAreGoneAndTheirIdsFree) {
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 3});
    Add(2, CubeMesh(0.5f), {0, 0, 6});
    ASSERT_TRUE(scene.SetEnabled(2, false));  // removing a disabled body works too
    ASSERT_TRUE(scene.RemoveBody(1));
    ASSERT_TRUE(scene.RemoveBody(2));
    EXPECT_EQ(scene.BodyCount(), 0u);
    EXPECT_FALSE(scene.HasBody(1));
    // Looking up a missing body gives a null pointer and no error line, unlike removing or
    // changing one.
    EXPECT_EQ(scene.FindBody(1), nullptr);
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), std::vector<BodyId>{});
    EXPECT_EQ(scene.OverlapSphere({0, 0, 3}, 1.0f, kAll), std::vector<BodyId>{});

    // The id comes back with another shape at another place, so a hit here belongs to the new body
    // and not to leftovers of the old box.
    Add(1, Shape::Sphere(0.5f), {0, 0, 9});
    EXPECT_EQ(RayIds({0, 0, 0}, kZ), std::vector<BodyId>{1});
    EXPECT_FALSE(scene.RemoveBody(2));
    ExpectErrors(1);
}

// A new shape replaces the old one at the same pose, so sizes change around the body's centre and
// not around its feet. Downward rays from y = 5 measure where the top is.
TEST_F(PhysicsSceneTest, SetShapeResizesABodyInPlace) {
    Add(1, Shape::Capsule(0.4f, 1.8f), {0, 0.9f, 0});  // standing: top at 1.8 m
    EXPECT_NEAR(scene.RaycastAll({0, 5, 0}, {0, -1, 0}, 10.0f, kAll)[0].distance, 3.2f, kTolerance);
    // A height of 1.0 around the centre at y = 0.9 puts the top at 1.4, so the distance grows from
    // 3.2 to 5 - 1.4 = 3.6 m. The floor mesh set next lies flat at 0.9 and is met at 4.1 m.
    ASSERT_TRUE(scene.SetShape(1, Shape::Capsule(0.4f, 1.0f)));  // crouched around the same centre
    EXPECT_NEAR(scene.RaycastAll({0, 5, 0}, {0, -1, 0}, 10.0f, kAll)[0].distance, 3.6f, kTolerance);
    ASSERT_TRUE(scene.SetShape(1, GridFloor()));
    EXPECT_NEAR(scene.RaycastAll({3, 5, 2}, {0, -1, 0}, 10.0f, kAll)[0].distance, 4.1f, kTolerance);
    EXPECT_EQ(scene.FindBody(1)->shape.kind, physics::ShapeKind::Mesh);

    EXPECT_FALSE(scene.SetShape(1, Shape::Sphere(-1.0f)));
    ExpectErrors(1);
    // The refused sphere must not replace anything, so the mesh set before it is still in place.
    EXPECT_EQ(scene.FindBody(1)->shape.kind, physics::ShapeKind::Mesh);
}

// ---- linecast ----

TEST_F(PhysicsSceneTest, LinecastReportsTheNearestHitOnTheSegment) {
    Add(7, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 8});
    Add(4, GridFloor(), {0, 0, 4}, 0, false, math::AngleAxis(-90, math::kRight));  // a wall across z = 4
    Add(2, Shape::Sphere(0.5f), {0, 0, 6});
    struct Case {
        Vector3 from;
        Vector3 to;
        std::optional<BodyId> body;
        float distance;
    };
    // Travelling back from z = 20, the line meets the box's far face at 8.5 after 11.5 m. In the
    // last case the line runs sqrt(0.45 * 0.45 * 2), about 0.64 m, from the axis: outside the 0.5
    // m sphere but within the box, which it meets at 7.5 after 2.5 m.
    for (const Case& c :
         std::vector<Case>{{{0, 0, 0}, {0, 0, 20}, 4, 4.0f},
                           {{0, 0, 5}, {0, 0, 20}, 2, 0.5f},
                           {{0, 0, 20}, {0, 0, 5}, 7, 11.5f},
                           {{0, 0, 0}, {0, 0, 3.9f}, std::nullopt, 0},  // ends short of the wall

                           {{0.45f, 0.45f, 5}, {0.45f, 0.45f, 20}, 7, 2.5f}}) {
        SCOPED_TRACE(testing::Message()
                     << "from (" << c.from.x << ", " << c.from.y << ", " << c.from.z << ") to z " << c.to.z);
        std::optional<BodyHit> hit = scene.Linecast(c.from, c.to, kAll);
        ASSERT_EQ(hit.has_value(), c.body.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->body, *c.body);
        EXPECT_NEAR(hit->distance, c.distance, kTolerance);
        EXPECT_TRUE(Near(hit->point, c.from + glm::normalize(c.to - c.from) * c.distance));
        // The same ray given as origin, direction and length finds the same nearest body.
        std::optional<BodyHit> ray =
            scene.Raycast(c.from, (c.to - c.from) * 3.0f, glm::length(c.to - c.from), kAll);
        // This ray has a direction three times the segment but a limit equal to the segment's
        // length, so equal distances show that the length of the direction plays no part.
        ASSERT_TRUE(ray.has_value());
        EXPECT_EQ(ray->body, hit->body);
        EXPECT_NEAR(ray->distance, hit->distance, kTolerance);
    }
}

// ---- degenerate and bad input ----

TEST_F(PhysicsSceneTest, ZeroLengthQueriesFindNothingWithoutComplaint) {
    Add(1, Shape::Box({0.5f, 0.5f, 0.5f}), {0, 0, 0.8f});  // overlapped by every probe below
    // Zero travel, a zero direction and a negative distance all count as no movement. They return
    // nothing and log nothing, which teardown checks, even though the sphere already overlaps the
    // box.
    EXPECT_EQ(SweepIds({0, 0, 0}, 0.5f, kZ, 0.0f), std::vector<BodyId>{});
    EXPECT_EQ(SweepIds({0, 0, 0}, 0.5f, {0, 0, 0}, 10.0f), std::vector<BodyId>{});
    EXPECT_EQ(SweepIds({0, 0, 0}, 0.5f, kZ, -1.0f), std::vector<BodyId>{});
    EXPECT_EQ(RayIds({0, 0, -1}, {0, 0, 0}, 10.0f), std::vector<BodyId>{});
    EXPECT_EQ(RayIds({0, 0, -1}, kZ, 0.0f), std::vector<BodyId>{});
    EXPECT_FALSE(scene.Linecast({0, 0, -1}, {0, 0, -1}, kAll).has_value());
    // What is there now is OverlapSphere's question.
    EXPECT_EQ(scene.OverlapSphere({0, 0, 0}, 0.5f, kAll), std::vector<BodyId>{1});
}

TEST_F(PhysicsSceneTest, NonFiniteQueryInputIsReportedAndFindsNothing) {
    // Fills the space from -100 to 100 on each axis, so the 200 m sphere casts below would reach
    // it from z = -200 if their radius were valid. Empty results there come from the refused
    // input.
    Add(1, Shape::Box({100, 100, 100}), {0, 0, 0});
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(scene.RaycastAll({nan, 0, -200}, kZ, 10.0f, kAll).empty());
    EXPECT_TRUE(scene.RaycastAll({0, 0, -200}, {0, inf, 1}, 10.0f, kAll).empty());
    EXPECT_TRUE(scene.RaycastAll({0, 0, -200}, kZ, nan, kAll).empty());
    EXPECT_TRUE(scene.SphereCastAll({0, 0, -200}, nan, kZ, 200.0f, kAll).empty());
    // A zero radius is reported as an error, unlike a zero distance, which is silently an empty
    // query. The eight calls must produce eight lines.
    EXPECT_TRUE(scene.SphereCastAll({0, 0, -200}, 0.0f, kZ, 200.0f, kAll).empty());
    EXPECT_FALSE(scene.Linecast({0, 0, -200}, {0, nan, 0}, kAll).has_value());
    EXPECT_TRUE(scene.OverlapSphere({0, 0, 0}, -1.0f, kAll).empty());
    EXPECT_TRUE(scene.OverlapSphere({inf, 0, 0}, 1.0f, kAll).empty());
    ExpectErrors(8);
}

// A refused body must leave no trace: no entry in the scene, no claim on its id, and exactly one
// error line that names the body and the faulty part.
TEST_F(PhysicsSceneTest, AddBodyRejectsBadDescriptionsWithOneErrorEach) {
    auto desc = [](Shape shape, int layer = 0, Pose pose = {}) {
        BodyDesc d;
        d.shape = std::move(shape);
        d.layer = layer;
        d.pose = pose;
        return d;
    };
    struct Case {
        const char* name;
        BodyDesc desc;
        // A fragment that must appear in the error, so that a case refused for some other reason
        // does not pass.
        const char* mentions;
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const Shape box = Shape::Box({1, 1, 1});
    // Three corners make one valid triangle, so each mesh case built on them is wrong only in its
    // indices: two indices are not a whole triangle, and index 3 is the first one past the end.
    const std::vector<Vector3> corner = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    std::vector<Case> cases = {
        {"flat box", desc(Shape::Box({1, 0, 1})), "half extents"},
        {"negative radius", desc(Shape::Sphere(-0.5f)), "radius"},
        {"NaN radius", desc(Shape::Sphere(nan)), "radius"},
        {"capsule without radius", desc(Shape::Capsule(0, 2)), "radius"},
        {"capsule negative height", desc(Shape::Capsule(0.5f, -1)), "height"},
        {"empty mesh", desc(Shape::Mesh({}, {})), "triangle"},
        {"partial triangle", desc(Shape::Mesh(corner, {0, 1})), "triangle"},
        {"index out of range", desc(Shape::Mesh(corner, {0, 1, 3})), "out of range"},
        {"NaN vertex", desc(Shape::Mesh({{0, 0, 0}, {1, nan, 0}, {0, 0, 1}}, {0, 1, 2})), "vertex"},
        {"layer 32", desc(box, 32), "layer 32"},
        {"layer -1", desc(box, -1), "layer -1"},
        {"NaN position", desc(box, 0, {{0, nan, 0}}), "position"},
        {"zero rotation", desc(box, 0, {{0, 0, 0}, Quaternion{0, 0, 0, 0}}), "rotation"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same id is used for each case. If a refused body kept it, the next case would fail
        // on the duplicate id instead of its own fault.
        const engine::Result<void> added = scene.AddBody(5, c.desc);
        EXPECT_FALSE(added);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(added.Error(), errors[0]) << "the caller gets the line the sink got";
        EXPECT_NE(errors[0].find("body 5"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.mentions), std::string::npos) << errors[0];
        errors.clear();
    }
    EXPECT_EQ(scene.BodyCount(), 0u);

    Add(5, Shape::Box({1, 1, 1}), {0, 0, 0});
    // The description is valid this time and the id is already taken, so the refusal concerns the
    // id alone and the first body stays.
    EXPECT_FALSE(scene.AddBody(5, desc(box)));
    ExpectErrors(1);
    EXPECT_EQ(scene.BodyCount(), 1u);
}

}  // namespace

TEST(LayerMaskTest, SetsTheBitOfEachLayerNumber) {
    // Checked at compile time, so LayerMask must remain usable in constant expressions. An empty
    // list selects no layer at all.
    static_assert(physics::LayerMask({}) == 0u);
    EXPECT_EQ(physics::LayerMask({0}), 1u);
    EXPECT_EQ(physics::LayerMask({31}), 0x80000000u);
    // Layer 10 is 0x400 and layer 0 is 1. The bits are combined with OR; adding them would count
    // the repeated 10 twice and give 0x801.
    EXPECT_EQ(physics::LayerMask({10, 0, 10}), 0x401u) << "a layer named twice is one bit";
    // The sum of 0x1, 0x400, 0x800, 0x2000 and 0x100000, for layers 0, 10, 11, 13 and 20.
    EXPECT_EQ(physics::LayerMask({0, 10, 11, 13, 20}), 0x102C01u);
}
