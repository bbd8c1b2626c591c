// Colliders and collision meshes from scene data: every kind loads into the queries, and bad values
// fail the load with a message naming file, object, component and field.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "support/ResultCheck.h"
#include "support/TempDir.h"

namespace physicstest {
namespace {

using nlohmann::json;

// A content folder of its own with the mesh and template files the scenes below refer to.
class PhysicsTypesTest : public PhysicsTest {
protected:
    // The members tmp and root are built before this body runs, so Write can already use root
    // here. The base constructor has also registered the physics types with the world by then, so
    // the scenes loaded by the tests can name colliders.
    PhysicsTypesTest() {
        Write("Meshes/Tri.json", {{"kind", "asset"},
                                  {"type", "CollisionMesh"},
                                  {"vertices", {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}},
                                  {"indices", {0, 1, 2}}});
        // This is valid JSON with a bad value: three vertices allow indices 0 to 2, so 9 points
        // past the end. Writing the file checks nothing; the mistake only counts once a scene
        // refers to the mesh.
        Write("Meshes/Broken.json", {{"kind", "asset"},
                                     {"type", "CollisionMesh"},
                                     {"vertices", {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}},
                                     {"indices", {9, 1, 2}}});
        // The template gives no radius, so a copy of it is valid until an override supplies a bad
        // one.
        Write("Templates/Ball.json",
              {{"kind", "template"},
               {"object", {{"name", "Ball"}, {"components", {{{"type", "SphereCollider"}}}}}}});
        // Scenes name these files relative to this root and without the extension, as in
        // "Meshes/Tri".
        world.resources.SetRoot(root.string());
    }

    // An output stream does not create missing folders, so they are made first. The stream is a
    // temporary that closes at the end of its statement, which means the file is complete when
    // Write returns.
    void Write(const std::string& relative, const json& data) {
        const std::filesystem::path file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << data.dump();
    }

    // A scene with one root "Level" holding `children`.
    static json Scene(json children) {
        // The name "Level" is part of the object paths in the expected error messages, such as
        // /Level/Bad, so changing it here breaks them.
        return {{"kind", "scene"}, {"objects", {{{"name", "Level"}, {"children", std::move(children)}}}}};
    }

    // The component goes into a list of one, because an object's components are always given as a
    // list.
    static json Thing(const std::string& name, json position, json component) {
        return {{"name", name}, {"position", std::move(position)}, {"components", {std::move(component)}}};
    }

    // Gives -1 unless the ray along +Z meets exactly one collider. A miss and an unexpected second
    // hit therefore both fail a comparison with a real distance.
    float Distance(const Vector3& origin) {
        auto hits = Physics().RaycastAll(origin, kZ, 100.0f, kAll);
        return hits.size() == 1 ? hits[0].distance : -1.0f;
    }

    // Must stay declared before root, which is initialised from its path; members are built in the
    // order of their declaration.
    testsupport::TempDir tmp{"physics"};
    const std::filesystem::path root = tmp.path;
};

// The objects stand 5 apart along X, wide enough that a ray sent along +Z at one object's x meets
// no neighbour.
TEST_F(PhysicsTypesTest, EveryColliderKindLoadsIntoTheQueries) {
    const json tri = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    json children = {
        Thing("Crate", {0, 0, 10}, {{"type", "BoxCollider"}, {"size", {2, 2, 2}}, {"center", {0, 0, 1}}}),
        Thing("Ball", {5, 0, 10}, {{"type", "SphereCollider"}, {"radius", 1}}),
        Thing("Pill", {-5, 0, 10},
              {{"type", "CapsuleCollider"}, {"radius", 0.5}, {"height", 3}, {"direction", 2}}),
        Thing("Wall", {10, 0, 20}, {{"type", "MeshCollider"}, {"vertices", tri}, {"indices", {0, 1, 2}}}),
        Thing("Shared", {15, 0, 20}, {{"type", "MeshCollider"}, {"mesh", "Meshes/Tri"}}),
        Thing("Zone", {20, 0, 10}, {{"type", "BoxCollider"}, {"isTrigger", true}}),
        Thing("Off", {25, 0, 10}, {{"type", "SphereCollider"}, {"enabled", false}}),
    };
    // Entry 5 is "Zone". The layer belongs to the object and not to its collider, so it is added
    // beside the components after the list is built.
    children[5]["layer"] = 5;
    ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(Scene(children), "Test")));

    // Each distance is the near surface as seen from z = 0. Crate: 10 plus centre offset 1 minus
    // half size 1 gives 10. Ball: 10 - 1 = 9. Pill: its height of 3 lies along Z, so 10 - 1.5 =
    // 8.5. A field ignored by the loader would shift its number.
    EXPECT_NEAR(Distance({0, 0, 0}), 10.0f, kTolerance);
    EXPECT_NEAR(Distance({5, 0, 0}), 9.0f, kTolerance);
    EXPECT_NEAR(Distance({-5, 0, 0}), 8.5f, kTolerance);
    EXPECT_NEAR(Distance({10, 0, 0}), 20.0f, kTolerance);
    EXPECT_NEAR(Distance({15, 0, 0}), 20.0f, kTolerance);
    // The mask has only bit 5 set, so the hit also proves that the layer was read from the data.
    EXPECT_EQ(Ray({20, 0, 0}, kZ, 100.0f, 1u << 5), std::vector<std::string>{"Zone"});
    physics::QuerySettings solidOnly;
    solidOnly.includeTriggers = false;
    EXPECT_TRUE(Ray({20, 0, 0}, kZ, 100.0f, kAll, solidOnly).empty());
    EXPECT_TRUE(Ray({25, 0, 0}, kZ).empty());
    // Seven children less the disabled "Off" leaves six. The trigger "Zone" counts, since queries
    // leave triggers out only when asked to.
    EXPECT_EQ(Physics().CollidersInQueries().size(), 6u);
}

TEST_F(PhysicsTypesTest, BadValuesFailTheLoadNamingTheField) {
    struct Case {
        json component;
        std::string message;
    };
    const json tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The path follows from the root made by Scene and the name "Bad" given in the loop. The last
    // case does not use it, because there the fault lies in the mesh asset and the message names
    // that file instead.
    const std::string at = "object /Level/Bad, component ";
    // clang-format off
    std::vector<Case> cases = {
        {{{"type", "SphereCollider"}, {"radius", -1}},
         at + "SphereCollider, field radius: must be finite and > 0, got -1"},
        {{{"type", "SphereCollider"}, {"radius", 0}}, at + "SphereCollider, field radius: must be finite and > 0, got 0"},
        {{{"type", "BoxCollider"}, {"size", {1, 0, 1}}},
         at + "BoxCollider, field size: must be finite and > 0 on every axis, got [1, 0, 1]"},
        {{{"type", "CapsuleCollider"}, {"height", -2}}, at + "CapsuleCollider, field height: must be finite and >= 0, got -2"},
        {{{"type", "CapsuleCollider"}, {"direction", 3}},
         at + "CapsuleCollider, field direction: must be 0 (X), 1 (Y) or 2 (Z), got 3"},
        {{{"type", "CapsuleCollider"}, {"radius", "wide"}}, at + "CapsuleCollider, field radius: expected a number"},
        {{{"type", "MeshCollider"}, {"vertices", tri}, {"indices", {0, 1, 5}}},
         at + "MeshCollider, field indices: entry 2 is 5, out of range for 3 vertices"},
        {{{"type", "MeshCollider"}, {"indices", {0, -1, 2}}, {"vertices", tri}},
         at + "MeshCollider, field indices: entry 1 is -1, out of range for 3 vertices"},
        {{{"type", "MeshCollider"}, {"vertices", tri}, {"indices", {0, 1}}},
         at + "MeshCollider, field indices: has 2 entries, not a whole number of triangles"},
        {{{"type", "MeshCollider"}, {"vertices", {{0, 0}}}, {"indices", {0, 0, 0}}},
         at + "MeshCollider, field vertices[0]: expected a list of 3 numbers"},
        {{{"type", "MeshCollider"}, {"mesh", "Meshes/Tri"}, {"indices", {0, 1, 2}}},
         at + "MeshCollider, field mesh: give either a mesh asset or vertices and indices, not both"},
        {{{"type", "MeshCollider"}, {"isTrigger", true}},
         at + "MeshCollider, field mesh: a mesh collider needs a mesh asset or vertices and indices"},
        {{{"type", "MeshCollider"}, {"mesh", "Meshes/Broken"}},
         "Broken.json, component CollisionMesh, field indices: entry 0 is 9, out of range for 3 vertices"},
    };
    // clang-format on
    // A good scene first: a failed load must leave it running as it was.
    ASSERT_TRUE(
        world.LoadSceneFromData(Scene({Thing("Crate", {0, 0, 10}, {{"type", "BoxCollider"}})}), "Good"));
    // All cases run against the same world, so each one also checks that the failures before it
    // left the good scene alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component.dump());
        const engine::Result<void> loaded =
            world.LoadSceneFromData(Scene({Thing("Bad", {0, 0, 5}, c.component)}), "Bad", -1, "bad.json");
        EXPECT_FALSE(loaded);
        // Only a part of the error has to match, which leaves the text around it free to change.
        EXPECT_NE(loaded.Error().find(c.message), std::string::npos) << loaded.Error();
        // "Bad" would stand at z = 5, in front of "Crate" at z = 10 on the same ray, so a collider
        // left behind by the failed load would appear first in this list.
        EXPECT_EQ(Ray({}, kZ), std::vector<std::string>{"Crate"})
            << "nothing of the bad scene joined the queries";
        // TearDown reports every error line still in the log as a failure, so the expected ones
        // are taken out here.
        TakeErrors();
    }

    // The override key is the component type and the field joined by a dot. The bad radius arrives
    // through a template here, and must still be refused with the same wording as one written
    // directly in the scene.
    json copy = {
        {"template", "Templates/Ball"}, {"name", "Bad"}, {"overrides", {{"SphereCollider.radius", -3}}}};
    const engine::Result<void> loaded = world.LoadSceneFromData(Scene({copy}), "Bad");
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Error().find("component SphereCollider, field radius: must be finite and > 0, got -3"),
              std::string::npos)
        << loaded.Error();
    TakeErrors();
}

}  // namespace
}  // namespace physicstest
