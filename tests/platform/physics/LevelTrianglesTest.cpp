// The level geometry handed to the navigation bake: which colliders count, and that their triangles
// sit where the colliders are.
#include <algorithm>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/physics/LevelTriangles.h"

namespace physicstest {
namespace {

using physics::BoxCollider;

constexpr std::uint32_t kLevelLayers = (1u << 0) | (1u << 10);

struct Soup {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
};

// Box and min of the corners of triangles [first, first + count).
physics::Bounds Extent(const Soup& s, int first, int count) {
    Vector3 lo(1e9f), hi(-1e9f);
    for (int i = first * 3; i < (first + count) * 3; ++i) {
        lo = glm::min(lo, s.vertices[s.indices[i]]);
        hi = glm::max(hi, s.vertices[s.indices[i]]);
    }
    return physics::Bounds::FromMinMax(lo, hi);
}

TEST_F(PhysicsTest, LevelTrianglesComeFromSolidBoxesAndMeshesOnTheGivenLayers) {
    auto* floor = Add<BoxCollider>("Floor", {0, -0.5f, 0});
    floor->size = {10, 1, 10};
    engine::GameObject* props = Make("Props", {20, 0, 0});
    props->transform().SetLocalScale({2, 1, 1});
    auto* ramp = world.CreateGameObject("Ramp", props)->AddComponent<physics::MeshCollider>();
    ramp->gameObject().SetLayer(10);
    ramp->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, 1, 2});
    auto* beam = Add<BoxCollider>("Beam", {0, 0, 20});
    beam->size = {2, 2, 4};
    beam->gameObject().transform().SetLocalEulerAngles({0, 90, 0});
    // Left out: a sphere, a trigger, another layer, a disabled box.
    Add<physics::SphereCollider>("Ball", {0, 5, 0});
    Add<BoxCollider>("Zone", {0, 5, 0})->isTrigger = true;
    Add<BoxCollider>("Player", {0, 5, 0}, nullptr, 11);
    Add<BoxCollider>("Off", {0, 5, 0})->SetEnabled(false);

    Soup soup;
    soup.vertices = {{9, 9, 9}};
    soup.indices = {0, 0, 0};
    ASSERT_EQ(physics::CollectLevelTriangles(world, kLevelLayers, soup.vertices, soup.indices), 25);
    ASSERT_EQ(soup.indices.size(), 3u * 26);
    ASSERT_EQ(soup.vertices.size(), 1u + 8 + 3 + 8);
    EXPECT_TRUE(std::all_of(soup.indices.begin() + 3, soup.indices.end(), [&](int i) {
        return i >= 1 && i < int(soup.vertices.size());
    })) << "new indices follow the vertices already there";

    // Creation order: floor, ramp, beam, each where its collider is.
    physics::Bounds f = Extent(soup, 1, 12);
    EXPECT_TRUE(Near(f.Min(), {-5, -1, -5}));
    EXPECT_TRUE(Near(f.Max(), {5, 0, 5}));
    EXPECT_TRUE(Near(soup.vertices[soup.indices[39]], {20, 0, 0}));
    EXPECT_TRUE(Near(soup.vertices[soup.indices[40]], {22, 0, 0}));
    EXPECT_TRUE(Near(soup.vertices[soup.indices[41]], {20, 1, 1}));
    physics::Bounds b = Extent(soup, 14, 12);
    EXPECT_TRUE(Near(b.Min(), {-2, -1, 19}));
    EXPECT_TRUE(Near(b.Max(), {2, 1, 21}));

    // A box's 12 triangles cover its surface once, all wound the same way as seen from outside.
    float area = 0.0f;
    int outward = 0;
    for (int t = 1; t <= 12; ++t) {
        const Vector3& a = soup.vertices[soup.indices[t * 3]];
        const Vector3& p = soup.vertices[soup.indices[t * 3 + 1]];
        const Vector3& c = soup.vertices[soup.indices[t * 3 + 2]];
        const Vector3 n = glm::cross(p - a, c - a);
        area += 0.5f * glm::length(n);
        if (glm::dot(n, (a + p + c) / 3.0f - f.center) > 0) ++outward;
    }
    EXPECT_NEAR(area, 2 * (10 * 1 + 10 * 10 + 1 * 10), 1e-3f);
    EXPECT_TRUE(outward == 0 || outward == 12) << outward << " of 12 face outwards";

    // Transforms are read at the call, and the same scene gives the same soup.
    floor->gameObject().transform().SetPosition({0, -10.5f, 0});
    Soup again, twice;
    physics::CollectLevelTriangles(world, kLevelLayers, again.vertices, again.indices);
    physics::CollectLevelTriangles(world, kLevelLayers, twice.vertices, twice.indices);
    EXPECT_TRUE(Near(Extent(again, 0, 12).Max(), {5, -10, 5}));
    EXPECT_EQ(again.vertices, twice.vertices);
    EXPECT_EQ(again.indices, twice.indices);

    engine::World empty;
    EXPECT_EQ(physics::CollectLevelTriangles(empty, kLevelLayers, again.vertices, again.indices), 0);
}

}  // namespace
}  // namespace physicstest
