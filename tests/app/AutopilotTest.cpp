// The autopilot in a small arena built in code: a floor, the shipped player rig with its assault rifle
// drawn, the touch buttons, and kit NPCs with a head and a chest hit zone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppTypes.h"
#include "app/Autopilot.h"
#include "mission/Controls.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/Faction.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Ui.h"
#include "support/PlayerRig.h"
#include "support/ResultCheck.h"

namespace {

using json = nlohmann::json;

constexpr int kPlayerLayer = 11;
constexpr int kHitZoneLayer = 13;
constexpr int kNpcBodyLayer = 20;

struct ArenaOptions {
    /// The shipped touch-button template instead of a bare Controls without widgets.
    bool screenButtons = false;
    float sensitivity = 1.0f;
    int bulletsPerClip = 4;
    int ammo = 40;
};

struct HeadshotCounter {
    std::vector<kit::NpcBrain*> npcs;
    void On(kit::NpcBrain* npc, const engine::EventArgs&) { npcs.push_back(npc); }
};

/// One world with the arena loaded; the first frame is left to the test.
struct Arena {
    explicit Arena(const ArenaOptions& o = {}) {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        world.resources.SetRoot(MFPS_SOURCE_DIR "/content");
        app::RegisterAllTypes(world);

        EXPECT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(Scene(o), "Arena")));
        Bind();
        pc->HeadshotDelivered.Add(&headshots, &HeadshotCounter::On);
    }

    /// The arena's scene data: a floor, the shipped player rig (tests/support/PlayerRig.h) with its
    /// input off the keyboard, the view turning at once and the assault rifle drawn (its numbers the
    /// arena's), and the touch buttons.
    json Scene(const ArenaOptions& o) {
        using testsupport::GunField;
        const engine::Result<json> rig = testsupport::PlayerRigObject(
            world, {{"FPS Player:InputLocks.readKeyboard", false},
                    {"Look Pivot:LookController.smooth", false},
                    {"Look Pivot:LookController.sensitivity", o.sensitivity},
                    {"FPS Player/Weapons:PlayerArsenal.currentWeapon", 3},
                    {GunField("AssaultRifle", "bulletsPerClip"), o.bulletsPerClip},
                    {GunField("AssaultRifle", "bulletsToReload"), o.bulletsPerClip},
                    {GunField("AssaultRifle", "ammo"), o.ammo},
                    {GunField("AssaultRifle", "damage"), 20},
                    {GunField("AssaultRifle", "inaccuracy"), 0.2},
                    {GunField("AssaultRifle", "fireRate"), 0.1},
                    {GunField("AssaultRifle", "reloadTime"), 0.5}});
        EXPECT_TRUE(rig.Ok()) << rig.Error();
        const json controls = o.screenButtons
                                  ? json{{"template", "templates/TouchControls"}}
                                  : json{{"name", "Controls"}, {"components", {{{"type", "Controls"}}}}};
        return {{"kind", "scene"},
                {"objects",
                 {{{"name", "Floor"},
                   {"position", {0, -0.5, 0}},
                   {"components", {{{"type", "BoxCollider"}, {"size", {80, 1, 80}}}}}},
                  rig.ValueOr(json::object()),
                  controls}}};
    }

    /// Finds the scene's parts after a load.
    void Bind() {
        pc = world.Find("FPS Player")->GetComponent<kit::PlayerCharacter>();
        locks = pc->gameObject().GetComponent<kit::InputLocks>();
        look = world.Find("Look Pivot")->GetComponent<kit::LookController>();
        gun = world.Find("AssaultRifle")->GetComponent<kit::GunComponent>();
        buttons = world.Find("Controls")->GetComponent<mission::Controls>();
    }

    /// The autopilot as the headless run adds it: on its own object, seeded after it was added.
    app::Autopilot* AddPilot(std::uint64_t seed, float aimJitter = 0.4f) {
        engine::GameObject* go = world.CreateGameObject("Autopilot");
        world.DontDestroyOnLoad(go);
        pilot = go->AddComponent<app::Autopilot>();
        pilot->Seed(seed);
        pilot->aimJitter = aimJitter;
        return pilot;
    }

    /// A kit NPC standing at `position`: brain, hit points, a body capsule on the NPC body layer, a
    /// head zone (with a headshot sound, twice the damage) and a chest zone.
    kit::NpcBrain* AddNpc(const std::string& name, math::Vector3 position, float hitPoints, int faction = 2) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(position);
        go->SetLayer(kNpcBodyLayer);
        auto* body = go->AddComponent<physics::CapsuleCollider>();
        body->radius = 0.4f;
        body->height = 1.8f;
        body->center = {0.0f, 0.9f, 0.0f};
        auto* brain = go->AddComponent<kit::NpcBrain>();
        auto* health = go->AddComponent<kit::NpcHealth>();
        health->hitPoints = hitPoints;
        brain->factionNum = faction;
        brain->HealthComponent = health;
        brain->playerObj = &pc->gameObject();
        AddZone(*go, "Head", {0.0f, 1.6f, 0.0f}, 0.15f, 2.0f, Clip());
        AddZone(*go, "Chest", {0.0f, 1.1f, 0.0f}, 0.3f, 1.0f, nullptr);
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

    engine::GameObject* AddWall(const std::string& name, math::Vector3 centre, math::Vector3 size) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(centre);
        go->AddComponent<physics::BoxCollider>()->size = size;
        return go;
    }

    const audio::AudioClip* Clip() {
        auto made = audio::AudioClip::MakeTone(audio::AudioClip::Tone{});
        EXPECT_TRUE(made.Ok()) << made.Error();
        clips.push_back(std::move(made).ValueOr(nullptr));
        return clips.back().get();
    }

    static float Hp(const kit::NpcBrain* npc) { return npc->GetComponent<kit::NpcHealth>()->hitPoints; }
    static bool Dead(const kit::NpcBrain* npc) { return npc->GetComponent<kit::NpcHealth>()->IsDead(); }
    static kit::HitZone* Head(const kit::NpcBrain* npc) {
        return npc->transform().Find("Head")->gameObject().GetComponent<kit::HitZone>();
    }

    /// Steps until `done` holds or `frames` frames have run; true when it held.
    template <class F>
    bool RunUntil(int frames, F done) {
        for (int i = 0; i < frames; ++i) {
            world.Step();
            if (done()) return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<audio::AudioClip>> clips;
    engine::World world;
    kit::PlayerCharacter* pc = nullptr;
    kit::InputLocks* locks = nullptr;
    kit::LookController* look = nullptr;
    kit::GunComponent* gun = nullptr;
    mission::Controls* buttons = nullptr;
    app::Autopilot* pilot = nullptr;
    HeadshotCounter headshots;
};

// ---- playing ----

// An enemy in the open, one behind a wall and a friend nearer than both.
TEST(AutopilotTest, KillsWhatItSeesAimingForTheHeadAndLeavesTheHiddenEnemyUntilItShows) {
    Arena a;
    kit::NpcBrain* open = a.AddNpc("Open", {0.0f, 0.0f, 10.0f}, 200.0f);
    kit::NpcBrain* hidden = a.AddNpc("Hidden", {8.0f, 0.0f, 12.0f}, 60.0f);
    kit::NpcBrain* friendly = a.AddNpc("Friend", {-3.0f, 0.0f, 5.0f}, 100.0f, kit::kPlayerFaction);
    engine::GameObject* wall = a.AddWall("Wall", {4.0f, 1.5f, 6.0f}, {2.0f, 3.0f, 0.5f});
    app::Autopilot* pilot = a.AddPilot(11);

    int framesAimedAtHead = 0, framesAimed = 0;
    const bool killed = a.RunUntil(900, [&] {
        EXPECT_NE(pilot->Target(), hidden) << "frame " << a.world.time.FrameCount();
        EXPECT_NE(pilot->Target(), friendly);
        if (pilot->Target() == open) {
            ++framesAimed;
            framesAimedAtHead += pilot->IsAimingAtHead();
        }
        return Arena::Dead(open);
    });
    ASSERT_TRUE(killed) << "hp left " << Arena::Hp(open) << ", shots " << pilot->Shots();
    EXPECT_EQ(framesAimedAtHead, framesAimed) << "the head is in sight the whole time";
    EXPECT_TRUE(Arena::Head(open)->HasDeliveredHeadshot());
    ASSERT_FALSE(a.headshots.npcs.empty());
    EXPECT_EQ(a.headshots.npcs.front(), open);
    // 200 hit points at most 40 a round: more than one magazine of 4, so the gun was reloaded.
    EXPECT_GT(pilot->Shots(), 4);
    EXPECT_LT(a.gun->Ammo(), 40);
    EXPECT_EQ(pilot->TargetChanges(), 1);
    EXPECT_EQ(Arena::Hp(hidden), 60.0f);
    EXPECT_EQ(Arena::Hp(friendly), 100.0f);

    // Nothing else in sight: the finger comes off the button and the view waits.
    for (int i = 0; i < 120; ++i) {
        a.world.Step();
        ASSERT_EQ(pilot->Target(), nullptr) << "frame " << i;
        ASSERT_FALSE(a.buttons->FireBtnHeld()) << "frame " << i;
    }
    EXPECT_EQ(pilot->TargetChanges(), 1);
    EXPECT_EQ(Arena::Hp(hidden), 60.0f);

    wall->SetActive(false);
    ASSERT_TRUE(a.RunUntil(600, [&] { return Arena::Dead(hidden); })) << "hp left " << Arena::Hp(hidden);
    EXPECT_EQ(pilot->TargetChanges(), 2);
    EXPECT_EQ(Arena::Hp(friendly), 100.0f);
    EXPECT_EQ(a.world.log.ErrorCount(), 0);
}

TEST(AutopilotTest, AimsAtTheBodyWhenTheHeadIsCovered) {
    Arena a;
    kit::NpcBrain* npc = a.AddNpc("Npc", {0.0f, 0.0f, 10.0f}, 60.0f);
    // A plate in front of the head only: from the rig's eye at 1 m (the player's centre) the head at
    // 10 m (1.45 to 1.75 m) is seen through 1.23 to 1.38 m at 5 m, the chest's middle at 1.05 m.
    a.AddWall("Plate", {0.0f, 1.3f, 5.0f}, {1.0f, 0.2f, 0.1f});
    app::Autopilot* pilot = a.AddPilot(3);
    a.world.Step();
    ASSERT_EQ(pilot->Target(), npc);
    EXPECT_FALSE(pilot->IsAimingAtHead());
    EXPECT_NEAR(pilot->AimPoint().y, 1.1f, 0.01f) << "the chest zone";
    ASSERT_TRUE(a.RunUntil(600, [&] { return Arena::Dead(npc); }));
    EXPECT_FALSE(Arena::Head(npc)->HasDeliveredHeadshot());
}

// The reload button when the magazine is empty; nothing when the reserve is empty too.
TEST(AutopilotTest, TapsReloadWhenTheMagazineIsEmptyAndTheReserveIsNot) {
    Arena a;
    app::Autopilot* pilot = a.AddPilot(5);
    a.world.Step();
    a.gun->SetBulletsLeft(0);
    a.world.Step();
    EXPECT_EQ(pilot->ReloadPresses(), 1);
    EXPECT_TRUE(a.locks->reloadPress) << "the tap reached the input through the reload button";
    EXPECT_TRUE(a.gun->IsReloading());
    ASSERT_TRUE(a.RunUntil(120, [&] { return !a.gun->IsReloading(); }));
    EXPECT_EQ(a.gun->BulletsLeft(), 4);
    EXPECT_EQ(a.gun->Ammo(), 36);
    EXPECT_EQ(pilot->ReloadPresses(), 1) << "no tap while the reload runs";

    a.gun->SetBulletsLeft(0);
    a.gun->SetAmmo(0);
    a.world.RunFrames(60);
    EXPECT_EQ(pilot->ReloadPresses(), 1);
    EXPECT_EQ(a.world.log.ErrorCount(), 0);
}

// The shipped buttons: presses go through the screen, and a hidden button cannot be pressed.
TEST(AutopilotTest, PressesTheShippedButtonsOnTheScreenAndNeverAHiddenOne) {
    Arena a({.screenButtons = true});
    kit::NpcBrain* npc = a.AddNpc("Npc", {2.0f, 0.0f, 10.0f}, 100.0f);
    app::Autopilot* pilot = a.AddPilot(9);
    ASSERT_EQ(a.buttons->transform().ChildCount(), 4);  // fire, reload, switch, use
    a.world.Step();
    a.buttons->EnableButton(1, false);  // the fire button

    a.world.RunFrames(120);
    EXPECT_EQ(pilot->Target(), npc);
    EXPECT_EQ(pilot->FirePresses(), 0);
    EXPECT_EQ(Arena::Hp(npc), 100.0f);

    a.buttons->EnableButton(1, true);
    auto* handler = a.world.Find("/Controls/FireBtn")->GetComponent<ui::PointerHandler>();
    bool sawHeldOnScreen = false;
    ASSERT_TRUE(a.RunUntil(600, [&] {
        sawHeldOnScreen |= handler->IsPressed() && a.buttons->FireBtnHeld() &&
                           ui::EventSystem::Of(a.world).IsPointerDown(app::Autopilot::kFireFinger);
        return Arena::Dead(npc);
    }));
    EXPECT_TRUE(sawHeldOnScreen);
    EXPECT_GT(pilot->FirePresses(), 0);
    a.world.RunFrames(3);
    EXPECT_FALSE(a.buttons->FireBtnHeld());
    EXPECT_FALSE(ui::EventSystem::Of(a.world).IsPointerDown(app::Autopilot::kFireFinger));
    EXPECT_EQ(a.world.log.ErrorCount(), 0);
}

// ---- the look path ----

// The drag is bounded in degrees whatever the sensitivity: it is fed in look units.
TEST(AutopilotTest, TurnsAtTheBoundedRateWhateverTheSensitivity) {
    for (float sensitivity : {0.5f, 1.0f, 3.0f}) {
        SCOPED_TRACE(sensitivity);
        Arena a({.sensitivity = sensitivity});
        // A right angle to the right, the head (1.6 m above his feet) at the rig's eye height of 1 m.
        a.AddNpc("Npc", {10.0f, -0.6f, 0.0f}, 100.0f);
        app::Autopilot* pilot = a.AddPilot(1, 0.0f);
        pilot->turnRate = 90.0f;
        a.world.Step();
        EXPECT_NEAR(a.look->yaw, 1.5f, 1e-3f);
        EXPECT_NEAR(a.look->pitch, 0.0f, 1e-3f);
        EXPECT_EQ(pilot->FirePresses(), 0) << "not on target yet";
        a.world.RunFrames(30);
        EXPECT_NEAR(a.look->yaw, 46.5f, 1e-2f);
        a.world.RunFrames(40);
        EXPECT_NEAR(a.look->yaw, 90.0f, 0.05f);
        EXPECT_GT(pilot->FirePresses(), 0);
    }
}

// Off input, and the locks a mission sets while it covers the screen.
TEST(AutopilotTest, DoesNothingWhileTheInputIsOffOrLocked) {
    struct Case {
        const char* name;
        void (*apply)(kit::InputLocks&);
        void (*undo)(kit::InputLocks&);
    };
    const Case cases[] = {
        {"input off", [](kit::InputLocks& l) { l.SetEnabled(false); },
         [](kit::InputLocks& l) { l.SetEnabled(true); }},
        {"input object off", [](kit::InputLocks& l) { l.gameObject().SetActive(false); },
         [](kit::InputLocks& l) { l.gameObject().SetActive(true); }},
        {"look and fire locked",
         [](kit::InputLocks& l) {
             l.LockLook();
             l.LockFire();
         },
         [](kit::InputLocks& l) {
             l.UnlockLook();
             l.UnlockFire();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        kit::NpcBrain* npc = a.AddNpc("Npc", {5.0f, 0.0f, 10.0f}, 200.0f);
        app::Autopilot* pilot = a.AddPilot(2);
        // Locked in the middle of a burst, as when a mission covers the screen.
        ASSERT_TRUE(a.RunUntil(300, [&] { return pilot->IsFireHeld() && a.buttons->FireBtnHeld(); }));
        c.apply(*a.locks);
        const float yaw = a.look->yaw, pitch = a.look->pitch, hp = Arena::Hp(npc);
        const int presses = pilot->FirePresses(), shots = pilot->Shots();
        a.world.RunFrames(120);
        EXPECT_EQ(a.look->yaw, yaw);
        EXPECT_EQ(a.look->pitch, pitch);
        EXPECT_FALSE(a.buttons->FireBtnHeld()) << "the finger came off the fire button";
        EXPECT_EQ(pilot->FirePresses(), presses);
        EXPECT_EQ(pilot->Shots(), shots);
        EXPECT_EQ(Arena::Hp(npc), hp);

        c.undo(*a.locks);
        ASSERT_TRUE(a.RunUntil(600, [&] { return Arena::Dead(npc); }));
    }
}

// ---- determinism ----

using Trace = std::vector<std::tuple<float, float, bool, int, float>>;

Trace Play(std::uint64_t seed) {
    Arena a;
    kit::NpcBrain* first = a.AddNpc("First", {3.0f, 0.0f, 14.0f}, 120.0f);
    kit::NpcBrain* second = a.AddNpc("Second", {-6.0f, 0.0f, 9.0f}, 120.0f);
    a.AddPilot(seed);
    Trace t;
    for (int i = 0; i < 400; ++i) {
        a.world.Step();
        t.emplace_back(a.look->yaw, a.look->pitch, a.pilot->IsFireHeld(), a.pilot->Shots(),
                       Arena::Hp(first) + Arena::Hp(second));
    }
    return t;
}

TEST(AutopilotTest, SameSeedPlaysTheSameGameFrameByFrame) {
    const Trace one = Play(42);
    EXPECT_EQ(one, Play(42));
    EXPECT_NE(one, Play(43)) << "the seed decides the aim offsets";
    EXPECT_EQ(std::get<4>(one.back()), 0.0f) << "both enemies die within the run";
}

// ---- the human skills ----

// An enemy steps out 30 degrees to the right: the view stays still for the skill's reaction time, then
// turns. Measured on the view itself, over several seeds.
TEST(AutopilotTest, HumanSkillsWaitTheirReactionTimeBeforeTurningToANewEnemy) {
    constexpr float kFrame = 1.0f / 60.0f;
    for (app::PilotSkill skill :
         {app::PilotSkill::Novice, app::PilotSkill::Average, app::PilotSkill::Expert}) {
        SCOPED_TRACE(app::NameOf(skill));
        const app::SkillProfile& p = app::ProfileOf(skill);
        std::vector<float> measured;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            Arena a;
            kit::NpcBrain* npc = a.AddNpc("Npc", {5.8f, 0.0f, 10.0f}, 100.0f);
            npc->gameObject().SetActive(false);
            app::Autopilot* pilot = a.AddPilot(seed);
            pilot->SetSkill(skill);
            a.world.RunFrames(30);
            ASSERT_EQ(a.look->yaw, 0.0f);
            npc->gameObject().SetActive(true);
            const float shown = a.world.time.Now(), yaw = a.look->yaw;
            ASSERT_TRUE(a.RunUntil(120, [&] { return a.look->yaw != yaw; }));
            measured.push_back(a.world.time.Now() - shown);
            // Seen in the next frame, turned in the first frame the reaction has run out.
            EXPECT_NEAR(measured.back(), pilot->Reaction() + 1.5f * kFrame, kFrame);
            EXPECT_EQ(pilot->FirePresses(), 0) << "no shot before the turn";
        }
        float mean = 0.0f;
        for (float m : measured) {
            EXPECT_GE(m, p.reaction - p.reactionSpread);
            EXPECT_LE(m, p.reaction + p.reactionSpread + 3.0f * kFrame);
            mean += m / float(measured.size());
        }
        EXPECT_NEAR(mean, p.reaction, 0.5f * p.reactionSpread + 2.0f * kFrame);
        EXPECT_NE(*std::min_element(measured.begin(), measured.end()),
                  *std::max_element(measured.begin(), measured.end()))
            << "drawn anew for each enemy";
    }
}

// A minute on one enemy who cannot die: the machine holds the trigger on his head; the skills fire in
// bursts at the body, the head in their share of the bursts. Measured from the fire button and the
// aim point of the frames it is held.
TEST(AutopilotTest, HumanSkillsFireBurstsAtTheBodyAndTheHeadInTheirShare) {
    struct Case {
        app::PilotSkill skill;
        float headShare;
    };
    const Case cases[] = {{app::PilotSkill::Machine, 1.0f},
                          {app::PilotSkill::Novice, app::ProfileOf(app::PilotSkill::Novice).headShare},
                          {app::PilotSkill::Average, app::ProfileOf(app::PilotSkill::Average).headShare},
                          {app::PilotSkill::Expert, app::ProfileOf(app::PilotSkill::Expert).headShare}};
    for (const Case& c : cases) {
        SCOPED_TRACE(app::NameOf(c.skill));
        Arena a({.bulletsPerClip = 30, .ammo = 1000000});
        kit::NpcBrain* npc = a.AddNpc("Npc", {2.0f, 0.0f, 12.0f}, 1e9f);
        app::Autopilot* pilot = a.AddPilot(21);
        pilot->SetSkill(c.skill);
        int downs = 0, heldFrames = 0, heldAtHead = 0;
        bool wasHeld = false;
        for (int i = 0; i < 3600; ++i) {
            a.world.Step();
            const bool held = a.buttons->FireBtnHeld();
            downs += held && !wasHeld;
            wasHeld = held;
            if (held && pilot->Target() == npc) {
                ++heldFrames;
                heldAtHead += std::abs(pilot->AimPoint().y - 1.6f) < 0.05f;
            }
        }
        ASSERT_GT(heldFrames, 600) << "fired for at least 10 of the 60 seconds";
        const float share = float(heldAtHead) / float(heldFrames);
        if (c.skill == app::PilotSkill::Machine) {
            EXPECT_EQ(share, 1.0f);
            EXPECT_LE(downs, 2) << "the trigger held down";
            continue;
        }
        EXPECT_GT(downs, 40) << "bursts, not a held trigger";
        EXPECT_NEAR(float(pilot->HeadBursts()) / float(pilot->Bursts()), c.headShare, 0.1f);
        EXPECT_NEAR(share, c.headShare, 0.12f) << heldAtHead << " of " << heldFrames << " frames";
        EXPECT_GT(a.pilot->Shots(), 100);
    }
}

// ---- robustness ----

TEST(AutopilotTest, BadTuningIsReportedAndReplaced) {
    Arena a;
    app::Autopilot* pilot = a.AddPilot(1);
    pilot->turnRate = std::nanf("");
    pilot->fireAngle = -1.0f;
    a.world.Step();
    EXPECT_TRUE(a.world.log.Contains("turnRate", true));
    EXPECT_TRUE(a.world.log.Contains("fireAngle", true));
    EXPECT_EQ(pilot->turnRate, 240.0f);
    EXPECT_EQ(pilot->fireAngle, 1.5f);
    EXPECT_EQ(a.world.log.ErrorCount(), 2);
}

// Kept across a scene change, it plays the new scene's player.
TEST(AutopilotTest, PlaysTheNextSceneAfterAChange) {
    Arena a;
    app::Autopilot* pilot = a.AddPilot(4);
    a.AddNpc("Npc", {0.0f, 0.0f, 10.0f}, 40.0f);
    ASSERT_TRUE(a.RunUntil(600, [&] { return pilot->TargetChanges() == 1 && pilot->Target() == nullptr; }));

    // The arena loaded again: everything but the autopilot is new.
    ASSERT_TRUE(testsupport::Succeeded(a.world.LoadSceneFromData(a.Scene({}), "Again")));
    a.Bind();
    kit::NpcBrain* next = a.AddNpc("Next", {-4.0f, 0.0f, 8.0f}, 100.0f);
    ASSERT_TRUE(a.RunUntil(600, [&] { return Arena::Dead(next); }));
    EXPECT_EQ(pilot->TargetChanges(), 2);
    EXPECT_EQ(a.world.log.ErrorCount(), 0);
}

}  // namespace
