#pragma once
// Shared pieces of the collider tests: a fresh world per test with the physics types registered and
// the log captured, helpers that build objects with colliders, and a trigger listener that writes
// what it hears into a world service.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ITriggerListener.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SphereCollider.h"

namespace physicstest {

using math::Vector3;

inline constexpr std::uint32_t kAll = physics::kAllLayers;
inline constexpr float kTolerance = 1e-3f;
inline const Vector3 kZ{0, 0, 1};

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = kTolerance) {
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

/// Lines such as "Gate+Player" (enter) and "Gate-Player" (exit), tagged "@frame" when asked.
class TriggerJournal : public engine::Service {
public:
    std::vector<std::string> lines;
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

/// Writes every trigger event it hears as "<own object>+<other object>" or "...-...", then runs the
/// matching action, if any.
class TriggerLog : public engine::Component, public physics::ITriggerListener {
public:
    std::function<void(physics::Collider&)> onEnter;
    std::function<void(physics::Collider&)> onExit;
    bool withFrame = false;

    void OnTriggerEnter(physics::Collider& other) override {
        Write("+", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(physics::Collider& other) override {
        Write("-", other);
        if (onExit) onExit(other);
    }

private:
    void Write(const char* sign, physics::Collider& other) {
        std::string line = gameObject().Name() + sign + other.gameObject().Name();
        if (withFrame) line += "@" + std::to_string(world().time.FrameCount());
        world().GetService<TriggerJournal>()->lines.push_back(line);
    }
};

/// A fresh world per test. Every error line a test provokes must be taken with TakeErrors; any other
/// fails the test.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : journal(world.SetService(std::make_unique<TriggerJournal>())) {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        physics::RegisterTypes(world);
    }

    void TearDown() override {
        for (const std::string& e : TakeErrors()) ADD_FAILURE() << "unexpected error: " << e;
    }

    /// The error lines logged since the last call.
    std::vector<std::string> TakeErrors() {
        std::vector<std::string> out;
        for (const auto& entry : world.log.Entries())
            if (entry.isError) out.push_back(entry.text);
        world.log.ClearEntries();
        return out;
    }

    engine::GameObject* Make(const std::string& name, const Vector3& position = {},
                             engine::GameObject* parent = nullptr) {
        engine::GameObject* go = world.CreateGameObject(name, parent);
        go->transform().SetPosition(position);
        return go;
    }

    /// A new object at `position` carrying one collider of type C, woken inside this call.
    template <class C>
    C* Add(const std::string& name, const Vector3& position, engine::GameObject* parent = nullptr,
           int layer = 0) {
        engine::GameObject* go = Make(name, position, parent);
        go->SetLayer(layer);
        return go->AddComponent<C>();
    }

    physics::Physics& Physics() { return physics::Physics::Of(world); }

    /// Names of the objects hit by a ray, nearest first.
    std::vector<std::string> Ray(const Vector3& origin, const Vector3& direction, float distance = 100.0f,
                                 std::uint32_t mask = kAll, const physics::QuerySettings& settings = {}) {
        return Names(Physics().RaycastAll(origin, direction, distance, mask, settings));
    }

    static std::vector<std::string> Names(const std::vector<physics::RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.gameObject ? h.gameObject->Name() : "<gone>");
        return out;
    }

    engine::World world;
    TriggerJournal& journal;
};

}  // namespace physicstest
