// Baked meshes kept on disk: read back exactly as baked, never for other triangles or settings, and
// never from a damaged file; the service reads a kept mesh instead of baking it again.
#include "platform/nav/NavMeshCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "NavFixtures.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavService.h"
#include "support/TempDir.h"

namespace nav::testing {
namespace {

using fixtures::Floor;
using fixtures::WalledFloorWithIsland;
using math::Vector3;

// Every line the bake reports becomes a test failure carrying the line's own text. The result can
// still be empty, because EXPECT_TRUE does not stop the test, so callers assert on it before
// dereferencing.
std::optional<NavMesh> BakeOrFail(const BakeInput& in, const BakeSettings& s) {
    std::optional<NavMesh> mesh = NavMesh::Bake(in, s, [](std::string_view line) { ADD_FAILURE() << line; });
    EXPECT_TRUE(mesh);
    return mesh;
}

TEST(NavMeshCache, AKeptMeshComesBackAsBakedForTheSameInputOnly) {
    testsupport::TempDir dir("navcache");
    const NavMeshCache cache(dir.File("meshes"));
    const BakeInput in = WalledFloorWithIsland();
    const BakeSettings settings;
    std::optional<NavMesh> baked = BakeOrFail(in, settings);
    ASSERT_TRUE(baked);
    const std::uint64_t key = NavMeshCache::Key(in, settings);
    // Looked up before anything is kept, so that the hit further down can only come from Keep.
    EXPECT_FALSE(cache.Find(key, settings)) << "nothing kept yet";
    cache.Keep(key, *baked);

    std::optional<NavMesh> read = cache.Find(key, settings);
    ASSERT_TRUE(read);
    // Equal tile data shows that the file lost nothing. The path comparison below adds that the
    // mesh rebuilt from it answers queries in the same way.
    EXPECT_EQ(read->Tile(), baked->Tile());
    EXPECT_EQ(read->PolygonCount(), baked->PolygonCount());
    const Vector3 from{-8, 0, -8}, to{8, 0, 8};
    EXPECT_EQ(read->FindPath(from, to).corners, baked->FindPath(from, to).corners);

    // Any change of what the bake reads is another key.
    BakeInput moved = in;
    // One coordinate of one vertex is enough: the key has to follow the exact geometry, not just
    // counts or bounds.
    moved.vertices[0].x += 0.01f;
    BakeSettings finer = settings;
    finer.cellSize = 0.15f;
    BakeSettings fewer = settings;
    // Counted up from the default, so the value differs whatever the default is.
    fewer.regionMinSize += 1;
    for (const std::uint64_t other :
         {NavMeshCache::Key(moved, settings), NavMeshCache::Key(in, finer), NavMeshCache::Key(in, fewer)}) {
        EXPECT_NE(other, key);
        // The first mesh is still on disk here, so a miss shows that Find does not fall back to
        // whatever file the folder holds.
        EXPECT_FALSE(cache.Find(other, settings));
    }
}

TEST(NavMeshCache, ADamagedOrForeignFileIsAMissAndAnUnwritableFolderOnlyCostsTheBake) {
    testsupport::TempDir dir("navcache");
    const NavMeshCache cache(dir.File("meshes"));
    const BakeInput in = Floor();
    const BakeSettings settings;
    std::optional<NavMesh> baked = BakeOrFail(in, settings);
    ASSERT_TRUE(baked);
    const std::uint64_t key = NavMeshCache::Key(in, settings);
    cache.Keep(key, *baked);
    const std::string file = cache.FileOf(key);
    std::string good;
    {
        // The inner scope closes this stream before the same file is rewritten below.
        std::ifstream f(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Keeps the damages below in range: the cut of 7 bytes cannot underflow, byte 9 exists, and
    // the middle byte is at index 32 or later.
    ASSERT_GT(good.size(), 64u);

    const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
        {"cut short", [](std::string s) { return s.substr(0, s.size() - 7); }},
        {"a byte of the tile flipped",
         [](std::string s) {
             // XOR with a value other than zero changes the byte whatever it held, and the file
             // keeps its length.
             s[s.size() / 2] ^= 0x5a;
             return s;
         }},
        {"another key's file",
         [](std::string s) {
             s[9] ^= 1;
             return s;
         }},
        {"not a mesh at all", [](std::string) { return std::string("a shopping list"); }},
        {"empty", [](std::string) { return std::string(); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before Find reads them. Each damage starts from the good copy, so they do not add up.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damage(good);
        EXPECT_FALSE(cache.Find(key, settings));
    }

    // A folder that cannot be made (a file stands in its way): nothing kept, nothing thrown.
    dir.Write("blocked", "a file");
    const NavMeshCache blocked(dir.File("blocked"));
    blocked.Keep(key, *baked);
    EXPECT_FALSE(blocked.Find(key, settings));
}

TEST(NavMeshCache, TheServiceReadsAKeptMeshInsteadOfBakingIt) {
    testsupport::TempDir dir("navcache");
    // Each call builds its own world and service, so only the folder on disk links one game to the
    // next. Results leave through references because ASSERT_TRUE needs a function that returns
    // void.
    auto play = [&](const BakeInput& level, int& bakes, int& hits, NavPath& path) {
        engine::World world;
        world.log.SetEcho(false);
        NavService& nav = NavService::Install(world, [&level](engine::World&, BakeInput& in) {
            in = level;
            return true;
        });
        // Has to come before HasMesh, which makes the mesh on demand; no frame is stepped here.
        nav.SetMeshCache(dir.File("meshes"));
        ASSERT_TRUE(nav.HasMesh()) << nav.MeshProblem();
        path = nav.Mesh()->FindPath({-8, 0, -8}, {8, 0, 8});
        bakes = nav.BakeCount();
        hits = nav.CacheHitCount();
    };
    int bakes = 0, hits = 0;
    NavPath first, second, third;
    play(WalledFloorWithIsland(), bakes, hits, first);
    EXPECT_EQ(bakes, 1);
    EXPECT_EQ(hits, 0);
    play(WalledFloorWithIsland(), bakes, hits, second);
    EXPECT_EQ(bakes, 0) << "the second game reads the mesh the first one kept";
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(second.corners, first.corners);
    // The folder still holds the walled level's mesh, but the plain floor has another key.
    play(Floor(), bakes, hits, third);
    EXPECT_EQ(bakes, 1) << "other geometry is baked";
}

}  // namespace
}  // namespace nav::testing
