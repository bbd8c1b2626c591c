#pragma once
// A world with the navigation service for the component tests: level pieces are boxes on scene
// objects, and the geometry source hands the enabled ones to the bake, as the application hands over
// the level colliders.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "NavFixtures.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "platform/nav/BakeInput.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/nav/NavService.h"
#include "platform/nav/NavTypes.h"
#include "support/ResultCheck.h"

namespace nav::testing {

using math::Vector3;

/// A solid box of level geometry centred on its object, `halfExtents` metres each way.
class LevelBox : public engine::Component {
public:
    Vector3 halfExtents{0.5f};
};

/// The world-space triangles of every enabled LevelBox on an active object.
inline bool CollectBoxes(engine::World& world, BakeInput& in) {
    for (LevelBox* box : world.FindObjectsOfType<LevelBox>())
        if (box->IsEnabled()) in.AddBox(box->transform().Position(), box->halfExtents);
    return true;
}

inline float Ground(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
inline float GroundSpeed(const Vector3& v) {
    return std::hypot(v.x, v.z);
}

/// A scene-data object at `at` carrying one component (given as {"type": ..., fields...}).
inline nlohmann::json ObjectWith(const std::string& name, const Vector3& at,
                                 const nlohmann::json& component) {
    nlohmann::json components = nlohmann::json::array();
    components.push_back(component);
    return {{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", components}};
}

/// The scene-data objects of the walled floor: a 20 x 20 m floor slab whose top is at y = 0, and the
/// wall along z = 0 from x = -10 to x = 6 (see NavFixtures.h).
inline std::vector<nlohmann::json> WalledFloorObjects() {
    const float wallHalfLength = (fixtures::kWallEndX + 10.0f) / 2.0f;
    return {
        ObjectWith("Floor", {0, -0.1f, 0}, {{"type", "LevelBox"}, {"halfExtents", {10, 0.1, 10}}}),
        ObjectWith(
            "Wall", {-10.0f + wallHalfLength, 1.5f, 0},
            {{"type", "LevelBox"}, {"halfExtents", {wallHalfLength, 1.5, fixtures::kWallHalfThickness}}}),
    };
}

/// An object carrying a NavMeshAgent with the given fields, in scene-data form.
inline nlohmann::json AgentObject(const std::string& name, const Vector3& at,
                                  nlohmann::json fields = nlohmann::json::object()) {
    nlohmann::json component = {{"type", "NavMeshAgent"}};
    for (const auto& [key, value] : fields.items()) component[key] = value;
    return ObjectWith(name, at, component);
}

/// A scene document of the given objects. (A vector, not a json: a braced json list of one element
/// would be that element.)
inline nlohmann::json SceneOf(const std::vector<nlohmann::json>& objects) {
    nlohmann::json list = nlohmann::json::array();
    for (const nlohmann::json& o : objects) list.push_back(o);
    return {{"kind", "scene"}, {"objects", std::move(list)}};
}

class NavWorld : public ::testing::Test {
protected:
    NavWorld() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        RegisterTypes(world);
        engine::RegisterComponent<LevelBox>(world.types, "LevelBox")
            .Field("halfExtents", &LevelBox::halfExtents);
        service = &NavService::Install(world, CollectBoxes);
    }

    /// Loads a scene document and fails the test when it does not load.
    void Load(const std::vector<nlohmann::json>& objects, const std::string& name = "Level") {
        ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(SceneOf(objects), name)));
    }
    /// The walled floor plus `more` objects.
    void LoadWalledFloor(const std::vector<nlohmann::json>& more = {}, const std::string& name = "Level") {
        std::vector<nlohmann::json> objects = WalledFloorObjects();
        objects.insert(objects.end(), more.begin(), more.end());
        Load(objects, name);
    }
    /// The agent on the object at `path`; fails the test when there is none.
    NavMeshAgent* AgentAt(const std::string& path) {
        engine::GameObject* go = world.Find(path);
        NavMeshAgent* agent = go ? go->GetComponent<NavMeshAgent>() : nullptr;
        EXPECT_NE(agent, nullptr) << "no agent at " << path;
        return agent;
    }
    /// A new agent on a new object at `at` in the running scene.
    NavMeshAgent* MakeAgent(const std::string& name, const Vector3& at) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    /// Error lines logged so far that contain `fragment`.
    int ErrorsWith(const std::string& fragment) const {
        int n = 0;
        for (const auto& e : world.log.Entries())
            n += e.isError && e.text.find(fragment) != std::string::npos;
        return n;
    }
    std::string Errors() const {
        std::string all;
        for (const auto& e : world.log.Entries())
            if (e.isError) all += e.text + "\n";
        return all;
    }

    engine::World world;
    NavService* service = nullptr;
};

}  // namespace nav::testing
