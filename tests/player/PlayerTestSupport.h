#pragma once
// Small scenes for the player-view tests: the shipped player rig ("FPS Player", the look pivot with
// the main camera under it), a route of waypoints on "PlayerWaypoints", all built in code on a fresh world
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
#include "support/PlayerRig.h"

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
        world.resources.SetRoot(std::string(MFPS_SOURCE_DIR) + "/content");  // the rig's sounds
    }

    /// The shipped player rig (tests/support/PlayerRig.h) with `overrides`, placed so that the player
    /// object (capsule centre; 2 m tall) and the look pivot stand at `at`, facing +Z; an origin shifter
    /// (switched off by a threshold of 0) added when asked for.
    Rig MakeRig(Vector3 at = {0.0f, 1.0f, 0.0f}, bool withShifter = false,
                const nlohmann::json& overrides = nlohmann::json::object()) {
        Rig r;
        const engine::Result<const engine::Template*> tpl = testsupport::PlayerRigTemplate(world, overrides);
        if (!tpl || !world.Instantiate(tpl.Value(), at - Vector3{0.0f, 1.0f, 0.0f}, math::kIdentity)) {
            ADD_FAILURE() << "the player rig did not build: " << tpl.Error();
            return r;
        }
        r.player = world.Find("FPS Player");
        r.character = r.player->GetComponent<kit::PlayerCharacter>();
        r.mover = r.player->GetComponent<kit::PlayerMover>();
        r.locks = r.player->GetComponent<kit::InputLocks>();
        r.sights = r.player->GetComponent<kit::SightsZoom>();
        if (withShifter) {
            r.player->SetActive(false);
            r.shifter = r.player->AddComponent<kit::OriginShifter>();
            r.shifter->threshold = 0.0f;
            r.player->SetActive(true);
        }
        r.pivot = world.Find("Look Pivot");
        r.look = r.pivot->GetComponent<kit::LookController>();
        r.camera = world.Find(player::k_mainCameraName);
        r.cam = r.camera->GetComponent<player::CameraControl>();
        // The camera looks for the shifter when it wakes, which the rig's did before the shifter came.
        if (r.shifter) r.cam->ShifterComponent = r.shifter;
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
