#pragma once
// A small level for the player side of the kit: the shipped player rig (player object, look pivot,
// weapon set with its five guns, less what needs the renderer or the player module), touch buttons that tests
// press directly, NPCs with hit zones, walls, and an owner for sequences the game would run.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/KitTypes.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/OriginShifter.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SightsZoom.h"
#include "platform/kit/TouchButtons.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SphereCollider.h"
#include "support/PlayerRig.h"
#include "support/ResultCheck.h"

namespace playertest {

using testsupport::GunField;

inline constexpr int kPlayerLayer = 11;
inline constexpr int kHitZoneLayer = 13;
inline constexpr int kNpcBodyLayer = 20;

/// Touch buttons whose flags the test sets; stands in for the game's buttons.
class FakeButtons : public engine::Component, public kit::ITouchButtons {
public:
    bool fireHeld = false, firePressed = false, reloadPressed = false, switchPressed = false;
    bool FireBtnHeld() const override { return fireHeld; }
    bool FireBtnPressed() const override { return firePressed; }
    bool ReloadBtnPressed() const override { return reloadPressed; }
    bool SwitchBtnPressed() const override { return switchPressed; }
};

/// A friendly soldier that counts the use button's commands.
class Sergeant : public kit::NpcBrain {
public:
    int commands = 0;
    void CommandNPC() override { ++commands; }
};

/// Owns sequences the game would start (the mission controller's select-weapon call).
class Owner : public engine::Component {};

/// Something a shot can hurt that keeps every hit.
class Target : public engine::Component, public kit::IDamageable {
public:
    std::vector<kit::DamageInfo> hits;
    void ApplyDamage(const kit::DamageInfo& info) override { hits.push_back(info); }
};

/// Counts how often an event of sender type S was raised and keeps the senders.
template <class S>
struct Counter {
    std::vector<S> senders;
    std::function<void(S)> onRaise;
    void On(S s, const engine::EventArgs&) {
        senders.push_back(s);
        if (onRaise) onRaise(s);
    }
    int Count() const { return int(senders.size()); }
};

struct Rig {
    engine::GameObject* player = nullptr;
    kit::PlayerCharacter* pc = nullptr;
    kit::PlayerMover* mover = nullptr;
    kit::InputLocks* locks = nullptr;
    kit::SightsZoom* sights = nullptr;
    kit::LookController* look = nullptr;
    kit::PlayerArsenal* arsenal = nullptr;
    std::vector<kit::GunComponent*> guns;
};

class PlayerKitTest : public ::testing::Test {
protected:
    PlayerKitTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        kit::RegisterTypes(world);
        engine::RegisterComponent<FakeButtons>(world.types, "FakeButtons");
        engine::RegisterComponent<Owner>(world.types, "Owner");
        world.resources.SetRoot(std::string(MFPS_SOURCE_DIR) + "/content");  // the rig's sounds
    }

    /// A level holding the shipped player rig (tests/support/PlayerRig.h) with `overrides` in the
    /// template form, plus touch buttons and the sequence owner; `extra` objects are appended.
    nlohmann::json RigScene(const nlohmann::json& overrides = nlohmann::json::object(),
                            nlohmann::json extra = nlohmann::json::array()) {
        const engine::Result<nlohmann::json> rig = testsupport::PlayerRigObject(world, overrides);
        EXPECT_TRUE(rig.Ok()) << rig.Error();
        nlohmann::json objects = nlohmann::json::array({
            rig.ValueOr(nlohmann::json::object()),
            {{"name", "Controls"}, {"components", {{{"type", "FakeButtons"}}}}},
            {{"name", "Owner"}, {"components", {{{"type", "Owner"}}}}},
        });
        for (auto& e : extra) objects.push_back(e);
        return {{"kind", "scene"}, {"objects", objects}};
    }

    /// Loads a rig scene and runs its first frame (every start done).
    Rig LoadRig(const nlohmann::json& scene) {
        Rig r;
        EXPECT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, "Level")));
        r.player = world.Find("FPS Player");
        if (!r.player) return r;
        r.pc = r.player->GetComponent<kit::PlayerCharacter>();
        r.mover = r.player->GetComponent<kit::PlayerMover>();
        r.locks = r.player->GetComponent<kit::InputLocks>();
        r.sights = r.player->GetComponent<kit::SightsZoom>();
        r.look = world.Find("Look Pivot")->GetComponent<kit::LookController>();
        r.arsenal = world.Find("Weapons")->GetComponent<kit::PlayerArsenal>();
        for (const auto& ref : r.arsenal->weaponOrder)
            r.guns.push_back(ref ? ref->GetComponent<kit::GunComponent>() : nullptr);
        buttons = world.Find("Controls")->GetComponent<FakeButtons>();
        owner = world.Find("Owner")->GetComponent<Owner>();
        world.Step();
        return r;
    }
    Rig LoadRig() { return LoadRig(RigScene()); }

    /// An NPC of the kit at `position` facing -Z (towards the player): brain, hit points, a body on
    /// the NPC body layer, and a head zone (with a headshot sound) and a chest zone.
    kit::NpcBrain* MakeNpc(const std::string& name, math::Vector3 position, float hitPoints = 100.0f,
                           float headMultiplier = 2.0f) {
        engine::GameObject* go = SoldierBody(name, position);
        auto* brain = go->AddComponent<kit::NpcBrain>();
        auto* health = go->AddComponent<kit::NpcHealth>();
        health->hitPoints = hitPoints;
        brain->factionNum = 2;
        brain->HealthComponent = health;
        AddZone(*go, "Head", {0.0f, 1.6f, 0.0f}, 0.15f, headMultiplier, Clip());
        AddZone(*go, "Chest", {0.0f, 1.2f, 0.0f}, 0.25f, 1.0f, nullptr);
        return brain;
    }

    kit::HitZone* AddZone(engine::GameObject& npc, const std::string& name, math::Vector3 local, float radius,
                          float multiplier, const audio::AudioClip* sound) {
        engine::GameObject* go = world.CreateGameObject(name, &npc);
        go->transform().SetLocalPosition(local);
        go->SetLayer(kHitZoneLayer);
        go->AddComponent<physics::SphereCollider>()->radius = radius;
        auto* zone = go->AddComponent<kit::HitZone>();
        zone->damageMultiplier = multiplier;
        zone->headshotSound = sound;
        return zone;
    }

    /// An object at `position` with a soldier's 1.8 m body on the NPC body layer.
    engine::GameObject* SoldierBody(const std::string& name, math::Vector3 position) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(position);
        go->SetLayer(kNpcBodyLayer);
        auto* body = go->AddComponent<physics::CapsuleCollider>();
        body->radius = 0.5f;
        body->height = 1.8f;
        body->center = {0.0f, 0.9f, 0.0f};
        return go;
    }

    /// A soldier with a body on the NPC body layer at `position` (no hit zones).
    Sergeant* MakeSergeant(math::Vector3 position, int faction = 1, bool followOnUse = true) {
        auto* s = SoldierBody("Sergeant", position)->AddComponent<Sergeant>();
        s->factionNum = faction;
        s->followOnUse = followOnUse;
        return s;
    }

    /// A box on layer 0 that keeps every hit.
    Target* MakeWall(const std::string& name, math::Vector3 center, math::Vector3 size) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(center);
        go->AddComponent<physics::BoxCollider>()->size = size;
        return go->AddComponent<Target>();
    }

    /// Points the view at `point` at once.
    void Aim(const Rig& r, math::Vector3 point) {
        const math::Vector3 e = math::EulerAngles(math::LookRotation(point - r.look->transform().Position()));
        r.look->yaw = e.y;
        r.look->pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
        r.look->Snap();
    }

    const audio::AudioClip* Clip() {
        audio::AudioClip::Tone tone;
        auto made = audio::AudioClip::MakeTone(tone);
        EXPECT_TRUE(made.Ok()) << made.Error();
        clips.push_back(std::move(made).ValueOr(nullptr));
        return clips.back().get();
    }

    std::vector<std::unique_ptr<audio::AudioClip>> clips;
    engine::World world;
    FakeButtons* buttons = nullptr;
    Owner* owner = nullptr;
};

}  // namespace playertest
