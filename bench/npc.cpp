// Frame cost of an arena of engaged NPCs of two hostile factions, per NPC, beside the cost of the bare
// sight casts those NPCs make (one per NPC every 0.3 s of game time, the rate of their decisions);
// and the frame of soldiers fighting the player among walls with tactics on, beside the same arena
// with tactics off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "npc/AI.h"
#include "npc/NpcTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/Audio.h"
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

namespace {

using math::Vector3;

constexpr double kDecisionSeconds = 0.3;
constexpr double kFrameSeconds = 1.0 / 60.0;

bool LevelGeometry(engine::World& world, nav::BakeInput& input) {
    physics::CollectLevelTriangles(world, (1u << 0) | (1u << 10), input.vertices, input.indices);
    return true;
}

/// A soldier as the game's template has it: body capsule (layer 20), agent, hit points, gun, three
/// hit zones (layer 13), a clip-animated model. Hit points are out of reach, so the fight lasts.
npc::AI* MakeSoldier(engine::World& world, Vector3 at, float yaw, int faction,
                     const std::vector<const anim::AnimationClip*>& clips) {
    engine::GameObject* go = world.CreateGameObject("Soldier");
    go->SetActive(false);
    go->SetLayer(20);
    go->transform().SetPosition(at);
    go->transform().SetEulerAngles({0, yaw, 0});
    auto* body = go->AddComponent<physics::CapsuleCollider>();
    body->radius = 0.4f;
    body->height = 1.8f;
    body->center = {0, 0.9f, 0};
    auto* agent = go->AddComponent<nav::NavMeshAgent>();
    agent->radius = 0.4f;
    go->AddComponent<kit::NpcHealth>()->hitPoints = 1e9f;
    go->AddComponent<kit::NpcGun>()->spread = 2.0f;
    engine::GameObject* model = world.CreateGameObject("Model", go);
    auto* animation = model->AddComponent<anim::Animation>();
    animation->clips = clips;
    animation->playAutomatically = false;
    const float zoneY[] = {1.65f, 1.2f, 0.45f};
    const float zoneR[] = {0.15f, 0.3f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* z = world.CreateGameObject("Zone", go);
        z->SetLayer(13);
        z->transform().SetLocalPosition({0, zoneY[i], 0});
        z->AddComponent<physics::SphereCollider>()->radius = zoneR[i];
        z->AddComponent<kit::HitZone>();
    }
    auto* ai = go->AddComponent<npc::AI>();
    ai->factionNum = faction;
    ai->eyeHeight = 1.6f;
    ai->objectWithAnims = model;
    ai->idleAnim = clips[0];
    ai->walkAnim = clips[1];
    ai->runAnim = clips[2];
    ai->shootAnim = clips[3];
    go->SetActive(true);
    return ai;
}

/// What both arenas start from: a quiet seeded world with the NPC types, a navigation service over
/// the level geometry with room for 1,024 agents, and the four animation clips (kept in `clips`).
std::vector<const anim::AnimationClip*> SetUpArenaWorld(
    engine::World& world, std::vector<std::unique_ptr<anim::AnimationClip>>& clips) {
    world.log.SetEcho(false);
    world.random.Seed(7);
    npc::RegisterTypes(world);
    nav::CrowdSettings crowd;
    crowd.maxAgents = 1024;
    nav::NavService::Install(world, LevelGeometry).SetCrowdSettings(crowd);
    for (const char* name : {"Idle", "Walk", "Run", "Shoot"})
        clips.push_back(anim::AnimationClip::Make(name, std::string(name) == "Shoot" ? 0.5f : 1.0f));
    return {clips[0].get(), clips[1].get(), clips[2].get(), clips[3].get()};
}

struct Arena {
    std::vector<std::unique_ptr<anim::AnimationClip>> clips;
    engine::World world;
    std::vector<npc::AI*> npcs;

    explicit Arena(int count) {
        const std::vector<const anim::AnimationClip*> clipList = SetUpArenaWorld(world, clips);

        // Two lines of at most four ranks, 2.5 m apart, facing each other across 18 m: every NPC has
        // hostiles within its 30 m range.
        const int perSide = count / 2;
        const int rows = std::min(4, perSide);
        const int columns = (perSide + rows - 1) / rows;
        const float width = float(columns) * 2.5f, depth = float(rows) * 2.5f;
        const float half = std::max(width, depth * 2.0f + 18.0f) * 0.5f + 10.0f;
        auto* floor = world.CreateGameObject("Floor")->AddComponent<physics::BoxCollider>();
        floor->size = {2.0f * half, 1.0f, 2.0f * half};
        floor->transform().SetPosition({0, -0.5f, 0});
        world.CreateGameObject(kit::NpcRoster::kObjectName)->AddComponent<kit::NpcRoster>();
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < perSide; ++i) {
                const float x = (float(i % columns) + 0.5f) * 2.5f - width * 0.5f;
                const float z = 9.0f + float(i / columns) * 2.5f;
                npcs.push_back(MakeSoldier(world, {x, 0, side == 0 ? -z : z}, side == 0 ? 0.0f : 180.0f,
                                           side + 1, clipList));
            }
        // Past the spawn grace and the first look-ups: everyone has a target and is on it.
        world.RunSeconds(4.0);
    }

    int Engaged() const {
        int n = 0;
        for (const npc::AI* ai : npcs) n += ai->TargetAIComponent && ai->target;
        return n;
    }
};

void BM_EngagedArenaFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    Arena arena(count);
    for (auto _ : state) arena.world.Step();

    const int frames = count >= 1000 ? 60 : 240;
    const double frameNs = bench::MeanNs(frames, [&] { arena.world.Step(); });

    // The sight casts alone: one thin ray per NPC from its eye to its target's aim point, against
    // the same mask, in the same world as it stands now.
    physics::Physics& physics = physics::Physics::Of(arena.world);
    struct Sight {
        Vector3 eye, direction;
        float length;
    };
    std::vector<Sight> sights;
    for (const npc::AI* ai : arena.npcs) {
        const engine::GameObject* t = ai->target.Get();
        if (!t) continue;
        const Vector3 eye = ai->EyePoint();
        const Vector3 aim = t->transform().Position() + t->transform().Up() * ai->targetEyeHeight;
        const float length = glm::distance(eye, aim);
        if (length > 0.0f) sights.push_back({eye, (aim - eye) / length, length});
    }
    const double castNs = sights.empty() ? 0.0 : bench::MeanNs(10, [&] {
                                                     for (const Sight& s : sights) {
                                                         auto hits =
                                                             physics.RaycastAll(s.eye, s.direction, s.length,
                                                                                npc::AI::kSearchMask);
                                                         benchmark::DoNotOptimize(hits.data());
                                                     }
                                                 }) / double(sights.size());

    // Where a cast's cost goes: bringing the colliders up to date is part of every query.
    const double syncNs = bench::MeanNs(100, [&] { physics.SyncTransforms(); });

    // Per NPC and frame: the whole frame beside the casts it makes, one per decision every 0.3 s for
    // each NPC that has a target.
    const double castsPerFrame = kFrameSeconds / kDecisionSeconds * double(sights.size()) / double(count);
    bench::ReportRatio(state, frameNs / count, castNs * castsPerFrame);
    state.counters["sync_ns"] = syncNs;
    state.counters["frame_ms"] = frameNs / 1e6;
    state.counters["budget_share"] = frameNs / bench::kFrameBudgetNs;
    state.counters["cast_ns"] = castNs;
    state.counters["engaged"] = double(arena.Engaged()) / count;
}
BENCHMARK(BM_EngagedArenaFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(30);

/// Soldiers of faction 2 in rings round the player, among short walls that give cover, with tactics
/// on or off. The player (out of harm's reach) hits one soldier every 0.1 s, so cover is sought all
/// along.
struct TacticsArena {
    std::vector<std::unique_ptr<anim::AnimationClip>> clips;
    engine::World world;
    std::vector<npc::AI*> npcs;
    engine::GameObject* player = nullptr;
    int nextHit = 0;
    double hitClock = 0.0;

    TacticsArena(int count, bool tactics) {
        const std::vector<const anim::AnimationClip*> clipList = SetUpArenaWorld(world, clips);
        auto* floor = world.CreateGameObject("Floor")->AddComponent<physics::BoxCollider>();
        floor->size = {90.0f, 1.0f, 90.0f};
        floor->transform().SetPosition({0, -0.5f, 0});
        // Walls on two rings, 3 m long, 2 m high, every 30 degrees.
        for (float ring : {14.0f, 22.0f})
            for (int i = 0; i < 12; ++i) {
                const float a = glm::radians(30.0f * float(i) + (ring > 15.0f ? 15.0f : 0.0f));
                auto* wall = world.CreateGameObject("Wall")->AddComponent<physics::BoxCollider>();
                wall->size = {3.0f, 2.0f, 0.4f};
                wall->transform().SetPosition({ring * std::sin(a), 1.0f, ring * std::cos(a)});
                wall->transform().SetEulerAngles({0.0f, glm::degrees(a), 0.0f});
            }
        world.CreateGameObject(kit::NpcRoster::kObjectName)->AddComponent<kit::NpcRoster>();
        MakePlayer();
        // Rings of soldiers from 10 m to 28 m out, facing the player.
        const int rings = 10;
        for (int i = 0; i < count; ++i) {
            const int ring = i % rings;
            const float radius = 10.0f + 2.0f * float(ring);
            const float a =
                6.2831853f * float(i / rings) / float((count + rings - 1) / rings) + 0.3f * float(ring);
            const Vector3 at{radius * std::sin(a), 0.0f, radius * std::cos(a)};
            npc::AI* ai = MakeSoldier(world, at, glm::degrees(a) + 180.0f, 2, clipList);
            ai->tactics = tactics;
            ai->NpcGunComponent->damage = 0.0f;
            npcs.push_back(ai);
        }
        world.RunSeconds(4.0);
    }

    /// The shipped player rig at the origin, out of harm's reach.
    void MakePlayer() {
        world.resources.SetRoot(std::string(MFPS_SOURCE_DIR) + "/content");  // the rig's sounds
        const engine::Result<const engine::Template*> tpl = testsupport::PlayerRigTemplate(world);
        if (!tpl || !world.Instantiate(tpl.Value())) {
            std::fprintf(stderr, "the player rig does not build: %s\n", tpl.Error().c_str());
            std::exit(1);
        }
        player = world.Find("FPS Player");
        auto* character = player->GetComponent<kit::PlayerCharacter>();
        character->maximumHitPoints = 1e9f;
        character->SetHitPoints(1e9f);
    }

    /// One frame, and the player's hit on the next soldier every 0.1 s.
    void Step() {
        hitClock += kFrameSeconds;
        if (hitClock >= 0.1 && !npcs.empty()) {
            hitClock -= 0.1;
            npc::AI* ai = npcs[std::size_t(nextHit++ % int(npcs.size()))];
            kit::DamageInfo hit;
            hit.amount = 1.0f;
            hit.fromPlayer = true;
            hit.source = player;
            if (ai->HealthComponent) ai->HealthComponent->ApplyDamage(hit);
        }
        world.Step();
    }

    int InCover() const {
        int n = 0;
        for (const npc::AI* ai : npcs) n += ai->hasCover;
        return n;
    }
};

void BM_TacticsArenaFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    TacticsArena off(count, false);
    const double offNs = bench::MeanNs(60, [&] { off.Step(); });
    TacticsArena on(count, true);
    for (auto _ : state) on.Step();
    const double onNs = bench::MeanNs(60, [&] { on.Step(); });
    bench::ReportRatio(state, onNs, offNs);
    state.counters["on_ms"] = onNs / 1e6;
    state.counters["off_ms"] = offNs / 1e6;
    state.counters["budget_share"] = onNs / bench::kFrameBudgetNs;
    state.counters["with_cover"] = double(on.InCover()) / count;
}
BENCHMARK(BM_TacticsArenaFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
