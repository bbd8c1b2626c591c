#pragma once
// Small scenes for the player-view tests: the kit's player on "FPS Player", the look pivot with the
// main camera under it, a route of waypoints on "PlayerWaypoints", all built in code on a fresh world
// with a fixed step and a fixed seed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/engine/Engine.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/OriginShifter.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SightsZoom.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/WaypointRoute.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "player/CameraControl.h"
#include "player/FollowWaypoints.h"
#include "player/PlayerAutoMovement.h"
#include "player/PlayerTypes.h"
#include "player/SceneLookup.h"

namespace playertest {

using math::Vector3;

/// Signed angle in (-180, 180] of an Euler angle read back in [0, 360).
inline float Signed(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

/// The kit's player with its camera, as a level scene carries them.
struct Rig {
    engine::GameObject* player = nullptr;
    kit::PlayerCharacter* character = nullptr;
    kit::PlayerMover* mover = nullptr;
    kit::InputLocks* locks = nullptr;
    kit::SightsZoom* sights = nullptr;
    kit::OriginShifter* shifter = nullptr;
    engine::GameObject* pivot = nullptr;
    kit::LookController* look = nullptr;
    engine::GameObject* camera = nullptr;
    player::CameraControl* cam = nullptr;
};

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        world.random.Seed(20240611);
        player::RegisterTypes(world);
    }

    /// The player object at `at` (capsule centre; 2 m tall), facing +Z, with the look pivot and the
    /// main camera; an origin shifter (switched off by a threshold of 0) when asked for.
    Rig MakeRig(Vector3 at = {0.0f, 1.0f, 0.0f}, bool withShifter = false) {
        Rig r;
        r.player = world.CreateGameObject("FPS Player");
        r.player->SetActive(false);
        r.player->SetLayer(11);
        r.player->transform().SetPosition(at);
        r.player->AddComponent<physics::CapsuleCollider>();
        r.character = r.player->AddComponent<kit::PlayerCharacter>();
        r.mover = r.player->AddComponent<kit::PlayerMover>();
        r.locks = r.player->AddComponent<kit::InputLocks>();
        r.sights = r.player->AddComponent<kit::SightsZoom>();
        if (withShifter) {
            r.shifter = r.player->AddComponent<kit::OriginShifter>();
            r.shifter->threshold = 0.0f;
        }
        engine::GameObject* weapons = world.CreateGameObject("Weapons", r.player);
        r.character->weaponObj = weapons;
        r.player->SetActive(true);

        r.pivot = world.CreateGameObject("Look Pivot");
        r.pivot->transform().SetPosition(at);
        r.look = r.pivot->AddComponent<kit::LookController>();
        r.camera = world.CreateGameObject(player::k_mainCameraName, r.pivot);
        r.camera->SetActive(false);
        r.cam = r.camera->AddComponent<player::CameraControl>();
        r.cam->playerObj = r.player;
        r.camera->SetActive(true);
        return r;
    }

    /// "PlayerWaypoints" with one child per point; the points listed in `waves` carry a spawn trigger
    /// (a 4 m trigger box) for the NPC objects given there.
    kit::WaypointRoute* MakeRoute(const std::vector<Vector3>& points, const std::set<int>& waves = {},
                                  const std::string& name = "PlayerWaypoints") {
        engine::GameObject* root = world.CreateGameObject(name);
        for (std::size_t i = 0; i < points.size(); ++i) {
            engine::GameObject* w = world.CreateGameObject("WP" + std::to_string(i), root);
            w->transform().SetPosition(points[i]);
            if (waves.count(int(i))) {
                auto* box = w->AddComponent<physics::BoxCollider>();
                box->isTrigger = true;
                box->size = {4.0f, 4.0f, 4.0f};
                w->AddComponent<kit::SpawnTrigger>();
            }
        }
        return root->AddComponent<kit::WaypointRoute>();
    }

    engine::GameObject* Waypoint(kit::WaypointRoute* route, int i) { return route->At(i); }

    /// Steps frames until `done` holds after a frame, for at most `maxSeconds` of real time. True when
    /// it came to hold.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        const int frames = int(std::ceil(maxSeconds / world.FixedStep()));
        for (int i = 0; i < frames; ++i) {
            world.Step();
            if (done()) return true;
        }
        return false;
    }

    float Now() const { return world.time.Now(); }

    engine::World world;
};

}  // namespace playertest
