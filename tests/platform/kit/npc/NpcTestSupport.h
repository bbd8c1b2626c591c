#pragma once
// Small arenas for the NPC side of the kit: a fresh world with physics, audio and the kit registered,
// NPCs with a recording brain, hit points, a body capsule and hit zones, a player double, walls.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/SilentBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/Damage.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/KitTypes.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/NpcPlayerTarget.h"
#include "platform/kit/NpcRoster.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SphereCollider.h"

namespace npctest {

inline constexpr int kLevelLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kPlayerLayer = 11;
inline constexpr int kHitZoneLayer = 13;
inline constexpr int kNpcBodyLayer = 20;
/// Layers 0, 10, 11, 13 and 20: what the game's NPCs cast against.
inline constexpr std::uint32_t kSearchMask = 0x102C01u;

/// A brain that records what the kit asks of it.
class TestBrain : public kit::NpcBrain {
public:
    int spawnCalls = 0;
    int enableCount = 0;
    int deathHooks = 0;
    int damagedHooks = 0;
    int ticks = 0;
    /// The value of `spawned` when the brain last woke (OnEnable).
    bool spawnedAtEnable = false;
    std::vector<std::pair<math::Vector3, bool>> orders;
    std::function<void(TestBrain&)> onDeath;

    void SpawnNPC() override { ++spawnCalls; }
    void GoToPosition(math::Vector3 position, bool runToPos) override {
        orders.emplace_back(position, runToPos);
        NpcBrain::GoToPosition(position, runToPos);
    }
    void OnDamaged(const kit::DamageInfo&) override { ++damagedHooks; }
    void OnDeath() override {
        ++deathHooks;
        if (onDeath) onDeath(*this);
    }
    /// A routine that counts frames until it is stopped.
    engine::Co TickCo() {
        for (;;) {
            co_await engine::NextFrame();
            ++ticks;
        }
    }

protected:
    void OnEnable() override {
        ++enableCount;
        spawnedAtEnable = spawned;
    }
};

/// Stands in for the player character: takes damage, tells its stance, hears headshots.
class PlayerDouble : public engine::Component,
                     public kit::IDamageable,
                     public kit::IPlayerTarget,
                     public kit::IHeadshotListener {
public:
    float height = 2.0f;
    bool crouching = false;
    bool prone = false;
    std::vector<kit::DamageInfo> hits;
    std::vector<kit::NpcBrain*> headshots;
    std::function<void(kit::NpcBrain&)> onHeadshot;

    void ApplyDamage(const kit::DamageInfo& info) override { hits.push_back(info); }
    float BodyHeight() const override { return height; }
    bool IsCrouching() const override { return crouching; }
    bool IsProne() const override { return prone; }
    void HeadshotDelivered(kit::NpcBrain& npc) override {
        headshots.push_back(&npc);
        if (onHeadshot) onHeadshot(npc);
    }
};

class KitNpcTest : public ::testing::Test {
protected:
    KitNpcTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        kit::RegisterTypes(world);
        engine::RegisterComponent<TestBrain>(world.types, "TestBrain").Base<kit::NpcBrain>();
        engine::RegisterComponent<PlayerDouble>(world.types, "PlayerDouble");
    }

    engine::GameObject* Make(const std::string& name, math::Vector3 position = {},
                             engine::GameObject* parent = nullptr) {
        engine::GameObject* go = world.CreateGameObject(name, parent);
        go->transform().SetPosition(position);
        return go;
    }

    /// An NPC facing +Z: brain, hit points and a 1.8 m body capsule on the NPC body layer.
    TestBrain* MakeNpc(const std::string& name, math::Vector3 position, int faction = 2,
                       float hitPoints = 100.0f) {
        engine::GameObject* go = Make(name, position);
        go->SetLayer(kNpcBodyLayer);
        auto* body = go->AddComponent<physics::CapsuleCollider>();
        body->radius = 0.4f;
        body->height = 1.8f;
        body->center = {0.0f, 0.9f, 0.0f};
        auto* brain = go->AddComponent<TestBrain>();
        auto* health = go->AddComponent<kit::NpcHealth>();
        health->hitPoints = hitPoints;
        brain->factionNum = faction;
        brain->HealthComponent = health;
        brain->eyeHeight = 1.6f;
        brain->searchMask = kSearchMask;
        return brain;
    }

    /// A sphere hit zone on a child of `npc` at `local` (metres above its feet, in its frame).
    kit::HitZone* AddZone(kit::NpcBrain& npc, const std::string& name, math::Vector3 local, float radius,
                          float multiplier, const audio::AudioClip* headshotSound = nullptr) {
        engine::GameObject* go = Make(name, {}, &npc.gameObject());
        go->transform().SetLocalPosition(local);
        go->SetLayer(kHitZoneLayer);
        go->AddComponent<physics::SphereCollider>()->radius = radius;
        auto* zone = go->AddComponent<kit::HitZone>();
        zone->damageMultiplier = multiplier;
        zone->headshotSound = headshotSound;
        return zone;
    }

    /// The player object "FPS Player": a 2 m capsule on the player layer and the double.
    PlayerDouble* MakePlayer(math::Vector3 position) {
        engine::GameObject* go = Make(kit::kPlayerObjectName, position);
        go->SetLayer(kPlayerLayer);
        auto* capsule = go->AddComponent<physics::CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 2.0f;
        capsule->center = {0.0f, 1.0f, 0.0f};
        return go->AddComponent<PlayerDouble>();
    }

    engine::GameObject* MakeWall(const std::string& name, math::Vector3 center, math::Vector3 size,
                                 int layer) {
        engine::GameObject* go = Make(name, center);
        go->SetLayer(layer);
        go->AddComponent<physics::BoxCollider>()->size = size;
        return go;
    }

    kit::NpcRoster* MakeRoster() { return Make(kit::NpcRoster::kObjectName)->AddComponent<kit::NpcRoster>(); }

    /// A short tone owned by the test.
    const audio::AudioClip* Clip(float frequency = 440.0f) {
        audio::AudioClip::Tone tone;
        tone.frequency = frequency;
        auto made = audio::AudioClip::MakeTone(tone);
        EXPECT_TRUE(made.Ok()) << made.Error();
        clips.push_back(std::move(made).ValueOr(nullptr));
        return clips.back().get();
    }

    /// Voices started so far with `clip`.
    int PlayedCount(const audio::AudioClip* clip) {
        int n = 0;
        for (const auto& r : audio::AudioSystem::Of(world).Silent()->Played())
            if (r.clip == clip) ++n;
        return n;
    }

    static kit::DamageInfo Hit(float amount, bool fromPlayer = true, engine::GameObject* source = nullptr,
                               bool explosive = false) {
        kit::DamageInfo info;
        info.amount = amount;
        info.fromPlayer = fromPlayer;
        info.source = source;
        info.explosive = explosive;
        info.direction = {0.0f, 0.0f, 1.0f};
        return info;
    }

    std::vector<std::unique_ptr<audio::AudioClip>> clips;
    engine::World world;
};

}  // namespace npctest
