#pragma once
// Small arenas for the NPC behaviour, built in code on a fresh world with a fixed step and a fixed
// seed: a floor (and walls) of level geometry baked into the navigation mesh, the kit's player with
// the main camera through which NPCs find him, the NPC roster, and soldiers with a navigation agent,
// a body capsule, hit zones, a gun, hit points and a clip-animated model.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "npc/AI.h"
#include "npc/NpcTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationState.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SilentBackend.h"
#include "platform/engine/Engine.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SightsZoom.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/WaypointRoute.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavService.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/LevelTriangles.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SphereCollider.h"
#include "player/CameraControl.h"
#include "player/PlayerTypes.h"
#include "player/SceneLookup.h"
#include "support/PlayerRig.h"

namespace npctest {

using math::Vector3;

inline constexpr int kLevelLayer = 0;
inline constexpr int kPlayerLayer = 11;
inline constexpr int kHitZoneLayer = 13;
inline constexpr int kBodyLayer = 20;

/// The navigation bake's geometry: the box and mesh colliders of layers 0 and 10, as the game hands
/// over its level colliders.
inline bool LevelGeometry(engine::World& world, nav::BakeInput& input) {
    physics::CollectLevelTriangles(world, (1u << 0) | (1u << 10), input.vertices, input.indices);
    return true;
}

/// The shipped player rig (tests/support/PlayerRig.h): "FPS Player" (capsule centre at his origin,
/// 2 m tall) with mover, input, sights, the lean point and the weapon set, whose drawn gun is `gun`;
/// the look pivot with the main camera.
struct PlayerRig {
    engine::GameObject* object = nullptr;
    kit::PlayerCharacter* character = nullptr;
    kit::PlayerMover* mover = nullptr;
    physics::CapsuleCollider* capsule = nullptr;
    engine::GameObject* lean = nullptr;
    kit::PlayerArsenal* arsenal = nullptr;
    kit::GunComponent* gun = nullptr;
    player::CameraControl* camera = nullptr;

    /// Stands the player with his feet at `feet`.
    void PlaceFeet(Vector3 feet) const { object->transform().SetPosition(feet + Vector3{0.0f, 1.0f, 0.0f}); }
};

class NpcArena : public ::testing::Test {
public:
    NpcArena() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        world.random.Seed(20240611);
        npc::RegisterTypes(world);
        world.resources.SetRoot(std::string(MFPS_SOURCE_DIR) + "/content");  // the player rig's sounds
        nav::CrowdSettings crowd;
        crowd.maxAgents = 256;
        nav::NavService::Install(world, LevelGeometry).SetCrowdSettings(crowd);
        idle = MakeClip("Idle", 1.0f);
        walk = MakeClip("Walk", 1.0f);
        run = MakeClip("Run", 0.6f);
        shoot = MakeClip("Shoot", 0.5f);
    }

    // ---- level ----

    /// A square floor of level geometry, top at y = 0, `half` metres each way from the origin.
    engine::GameObject* Floor(float half = 40.0f) {
        return Box("Floor", {0.0f, -0.5f, 0.0f}, {2.0f * half, 1.0f, 2.0f * half});
    }
    /// A box of level geometry (layer 0) centred at `center`.
    engine::GameObject* Box(const std::string& name, Vector3 center, Vector3 size, int layer = kLevelLayer) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(center);
        go->AddComponent<physics::BoxCollider>()->size = size;
        return go;
    }
    /// A 3 m high wall standing on the floor.
    engine::GameObject* Wall(Vector3 footCenter, Vector3 size = {6.0f, 3.0f, 0.4f}) {
        return Box("Wall", footCenter + Vector3{0.0f, size.y * 0.5f, 0.0f}, size);
    }

    kit::NpcRoster* Roster() {
        if (!roster)
            roster = world.CreateGameObject(kit::NpcRoster::kObjectName)->AddComponent<kit::NpcRoster>();
        return roster;
    }

    // ---- player ----

    PlayerRig MakePlayer(Vector3 feet, float yaw = 0.0f) {
        PlayerRig r;
        const engine::Result<const engine::Template*> tpl = testsupport::PlayerRigTemplate(world);
        if (!tpl || !world.Instantiate(tpl.Value(), feet, math::Euler(0.0f, yaw, 0.0f))) {
            ADD_FAILURE() << "the player rig did not build: " << tpl.Error();
            return r;
        }
        r.object = world.Find("FPS Player");
        r.capsule = r.object->GetComponent<physics::CapsuleCollider>();
        r.character = r.object->GetComponent<kit::PlayerCharacter>();
        r.mover = r.object->GetComponent<kit::PlayerMover>();
        r.lean = r.mover->leanObj.Get();
        r.arsenal = r.character->Arsenal();
        r.gun = r.arsenal->CurrentGun();
        r.camera = world.Find(player::k_mainCameraName)->GetComponent<player::CameraControl>();
        rig = r;
        return r;
    }

    /// The player's gun starts a shot now, as the kit's trigger pull notes it (the hearing test reads
    /// the time and the silenced flag).
    void PlayerShoots() { rig.gun->shootStartTime = world.time.Now(); }

    // ---- NPCs ----

    struct NpcOptions {
        int faction = 2;
        float yaw = 0.0f;
        float hitPoints = 100.0f;
        /// A child "Model" carries the clip animation (else the root does).
        bool modelChild = true;
        /// An animator with the four parameters instead of clips.
        bool useAnimator = false;
        /// Runs on the brain before the NPC wakes.
        std::function<void(npc::AI&)> configure;
    };

    /// A soldier with its feet at `position`, facing `yaw`: body capsule (layer 20), navigation agent,
    /// hit points, gun, head and torso hit zones (layer 13), the model, and the AI (eye height 1.6).
    npc::AI* MakeNpc(const std::string& name, Vector3 position, const NpcOptions& o) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->SetActive(false);
        go->SetLayer(kBodyLayer);
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles({0.0f, o.yaw, 0.0f});
        auto* body = go->AddComponent<physics::CapsuleCollider>();
        body->radius = 0.4f;
        body->height = 1.8f;
        body->center = {0.0f, 0.9f, 0.0f};
        auto* navAgent = go->AddComponent<nav::NavMeshAgent>();
        navAgent->radius = 0.4f;
        navAgent->height = 1.8f;
        go->AddComponent<kit::NpcHealth>()->hitPoints = o.hitPoints;
        auto* gun = go->AddComponent<kit::NpcGun>();
        gun->spread = 0.0f;
        gun->damage = 10.0f;

        engine::GameObject* model = go;
        if (o.modelChild) {
            model = world.CreateGameObject("Model", go);
            model->SetLayer(kBodyLayer);
        }
        if (o.useAnimator) {
            model->AddComponent<anim::Animator>()->controller = Controller();
        } else {
            auto* animation = model->AddComponent<anim::Animation>();
            animation->clips = {idle, walk, run, shoot};
            animation->playAutomatically = false;
        }
        AddZone(*go, "Head", {0.0f, 1.65f, 0.0f}, 0.15f, 2.0f);
        AddZone(*go, "Torso", {0.0f, 1.2f, 0.0f}, 0.3f, 1.0f);

        auto* ai = go->AddComponent<npc::AI>();
        ai->factionNum = o.faction;
        ai->eyeHeight = 1.6f;
        ai->useAnimator = o.useAnimator;
        if (o.modelChild) ai->objectWithAnims = model;
        ai->idleAnim = idle;
        ai->walkAnim = walk;
        ai->runAnim = run;
        ai->shootAnim = shoot;
        if (o.configure) o.configure(*ai);
        go->SetActive(true);
        return ai;
    }
    npc::AI* MakeNpc(const std::string& name, Vector3 position, int faction = 2, float yaw = 0.0f) {
        NpcOptions o;
        o.faction = faction;
        o.yaw = yaw;
        return MakeNpc(name, position, o);
    }

    kit::HitZone* AddZone(engine::GameObject& npc, const std::string& name, Vector3 local, float radius,
                          float multiplier) {
        engine::GameObject* go = world.CreateGameObject(name, &npc);
        go->SetLayer(kHitZoneLayer);
        go->transform().SetLocalPosition(local);
        go->AddComponent<physics::SphereCollider>()->radius = radius;
        auto* zone = go->AddComponent<kit::HitZone>();
        zone->damageMultiplier = multiplier;
        return zone;
    }

    /// "Route" with one child waypoint per point.
    kit::WaypointRoute* MakeRoute(const std::vector<Vector3>& points, const std::string& name = "Route") {
        engine::GameObject* root = world.CreateGameObject(name);
        for (std::size_t i = 0; i < points.size(); ++i) {
            engine::GameObject* w = world.CreateGameObject("WP" + std::to_string(i), root);
            w->transform().SetPosition(points[i]);
        }
        return root->AddComponent<kit::WaypointRoute>();
    }

    // ---- assets made in code ----

    const anim::AnimationClip* MakeClip(const std::string& name, float length) {
        animClips.push_back(anim::AnimationClip::Make(name, length));
        return animClips.back().get();
    }
    const anim::AnimatorController* Controller() {
        if (!controller) {
            controller = std::make_unique<anim::AnimatorController>();
            for (const char* p : {"Idle", "Walk", "Run", "Attacking"})
                controller->parameters.push_back({p, anim::ParameterType::Bool, false});
            controller->states.push_back({"Idle", nullptr, 1.0f});
        }
        return controller.get();
    }
    /// A short tone owned by the test, named `name`.
    const audio::AudioClip* Sound(const std::string& name, float seconds = 0.2f) {
        audio::AudioClip::Tone tone;
        tone.seconds = seconds;
        auto made = audio::AudioClip::MakeTone(tone);
        EXPECT_TRUE(made.Ok()) << made.Error();
        sounds.push_back(std::move(made).ValueOr(nullptr));
        sounds.back()->SetName(name);
        return sounds.back().get();
    }
    /// Voices started so far with `clip`.
    int Played(const audio::AudioClip* clip) {
        int n = 0;
        for (const auto& r : audio::AudioSystem::Of(world).Silent()->Played()) n += r.clip == clip;
        return n;
    }
    /// Frames (world frame numbers) in which voices of `clip` started.
    std::vector<std::int64_t> PlayedFrames(const audio::AudioClip* clip) {
        std::vector<std::int64_t> out;
        for (const auto& r : audio::AudioSystem::Of(world).Silent()->Played())
            if (r.clip == clip) out.push_back(r.frame);
        return out;
    }

    // ---- running ----

    float Now() const { return world.time.Now(); }
    void Run(double seconds) { world.RunSeconds(seconds); }
    /// Steps frames until `done` holds after a frame, for at most `maxSeconds`. True when it came to hold.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        const int frames = int(std::ceil(maxSeconds / world.FixedStep()));
        for (int i = 0; i < frames; ++i) {
            world.Step();
            if (done()) return true;
        }
        return false;
    }
    /// Log lines containing `fragment`.
    int LogLines(const std::string& fragment) const {
        int n = 0;
        for (const auto& e : world.log.Entries()) n += e.text.find(fragment) != std::string::npos;
        return n;
    }
    std::string Errors() const {
        std::string all;
        for (const auto& e : world.log.Entries())
            if (e.isError) all += e.text + "\n";
        return all;
    }
    static float Ground(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

    // Assets made in code outlive the world that uses them.
    std::vector<std::unique_ptr<anim::AnimationClip>> animClips;
    std::unique_ptr<anim::AnimatorController> controller;
    std::vector<std::unique_ptr<audio::AudioClip>> sounds;

    engine::World world;
    kit::NpcRoster* roster = nullptr;
    PlayerRig rig;
    const anim::AnimationClip* idle = nullptr;
    const anim::AnimationClip* walk = nullptr;
    const anim::AnimationClip* run = nullptr;
    const anim::AnimationClip* shoot = nullptr;
};

}  // namespace npctest
