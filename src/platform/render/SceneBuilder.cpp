/*
 * Turns the state of a world into a FrameScene, the list of solids, meshes, quads and lines to
 * draw. Build sets the view first, since the collider filter and the flash light read it, then
 * appends colliders, NPC figures, the held weapon, effects and debug lines. Most of this is worked
 * out afresh on each call, but AppendFigures remembers each NPC between calls: its measures, last
 * pose, hit and death times. From that memory it blends poses and leaves bodies behind for dead
 * NPCs whose objects are gone, so it relies on being called regularly with the same world.
 */
#include "platform/render/SceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_set>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationState.h"
#include "platform/anim/Animator.h"
#include "platform/engine/World.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Effects.h"
#include "platform/render/NpcFigure.h"
#include "platform/render/Palette.h"
#include "platform/render/SceneLook.h"
#include "platform/render/ShapeColor.h"
#include "platform/render/ViewWeapon.h"

namespace render {

namespace {

// Colliders on this layer are left out of the picture.
constexpr int kPlayerLayer = 11;

// Equal vertex and index data give equal hashes whichever object owns them. It reads every byte on
// each call, so its cost grows with the mesh.
std::uint64_t HashShape(const physics::Shape& shape) {
    // FNV-1a over the raw vertex and index data.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(shape.vertices.data(), shape.vertices.size() * sizeof(math::Vector3));
    mix(shape.indices.data(), shape.indices.size() * sizeof(std::uint32_t));
    // The counts go in as well, so the same run of bytes split differently between vertices and
    // indices does not hash alike.
    const std::size_t counts[2] = {shape.vertices.size(), shape.indices.size()};
    mix(counts, sizeof counts);
    return h;
}

// The offset is in metres of the pose's frame and is not multiplied by `size`, because the scale
// acts first.
glm::mat4 Scaled(const glm::mat4& pose, const glm::vec3& offset, const glm::vec3& size) {
    return pose * glm::translate(glm::mat4(1.0f), offset) * glm::scale(glm::mat4(1.0f), size);
}

// True when the collider belongs to the view's own rig: the view's object, an ancestor or a descendant.
bool IsViewRig(const engine::GameObject& go, const engine::GameObject* viewObject) {
    // A view without an object hides nothing.
    if (!viewObject) return false;
    return viewObject->transform().IsChildOf(go.transform()) ||
           go.transform().IsChildOf(viewObject->transform());
}

// `a` and `b` must be unit length and at right angles, or the circle comes out as an ellipse. With
// 24 chords of 15 degrees the line strays less than 1 percent of `r` from the true circle.
void AppendCircle(std::vector<LineDraw>& lines, const math::Vector3& c, float r, const math::Vector3& a,
                  const math::Vector3& b, const math::Vector4& color) {
    constexpr int kSegments = 24;
    for (int i = 0; i < kSegments; ++i) {
        const float t0 = 6.2831853f * float(i) / kSegments, t1 = 6.2831853f * float(i + 1) / kSegments;
        lines.push_back({c + r * (std::cos(t0) * a + std::sin(t0) * b),
                         c + r * (std::cos(t1) * a + std::sin(t1) * b), color});
    }
}

// What an NPC's animation shows just now. An empty name means that nothing readable is playing.
struct StateReading {
    std::string name;
    float normalized = -1.0f;  // below 0: unknown
    float seconds = 0.0f;
};

// An Animation that shows a state wins; if there is none, or it shows nothing, the Animator is
// asked.
StateReading ReadState(const kit::NpcBrain& brain) {
    StateReading r;
    if (const auto* a = brain.GetComponentInChildren<anim::Animation>()) {
        if (const anim::AnimationState* s = a->ShownState()) {
            r.name = s->Name();
            r.seconds = s->SampleTime();
            // A state without length has no meaningful fraction, so it stays at -1 and the caller
            // falls back to the clock.
            if (s->Length() > 0.0f) r.normalized = s->NormalizedTime();
            return r;
        }
    }
    if (const auto* am = brain.GetComponentInChildren<anim::Animator>()) {
        r.name = am->CurrentStateName();
        if (!r.name.empty()) {
            r.seconds = am->CurrentSampleTime();
            r.normalized = am->CurrentClip() ? am->NormalizedTime() : -1.0f;
        }
    }
    return r;
}

void AppendEffects(Effects& effects, FrameScene& scene) {
    // Comes before the lists are read, so the loops below work on what is left.
    effects.Expire();
    float brightest = 0.0f;
    for (const Effects::Flash& f : effects.Flashes()) {
        // The strength drives both the alpha and the size: at 0.5 the quad is 0.55 + 0.225 = 0.775
        // of its full size.
        const float s = float(effects.FlashStrength(f));
        math::Vector4 c = palette::kMuzzleFlash;
        c.a = s;
        scene.quads.push_back({f.position, {0.0f, 0.0f, 0.0f}, f.size * (0.55f + 0.45f * s), c, true});
        // The nearest fresh flash lights the scene: the player's own beats a distant NPC's.
        const float near = s / (1.0f + 0.1f * glm::distance(f.position, scene.view.position));
        // Only one flash can light the scene. Half spent at 1 m it scores 0.5 / 1.1 = 0.45 and
        // beats a fresh one at 20 m with 1 / 3 = 0.33. The strict comparison from zero keeps a
        // flash of no strength from being chosen.
        if (near > brightest) {
            brightest = near;
            // Lifted a little ahead of the muzzle, so the wall in front catches it, not the barrel.
            const math::Vector3 ahead = scene.view.Forward() * (f.size < 0.2f ? 0.3f : 0.0f);
            scene.flashLight = {f.position + ahead, glm::vec3(palette::kMuzzleFlash) * (2.2f * s), 7.0f};
        }
    }
    for (const Effects::Mark& m : effects.Marks()) {
        math::Vector4 c = palette::kHitMark;
        c.a = float(effects.MarkStrength(m)) * 0.9f;
        // Raised a centimetre off the surface, since a quad in the same plane as the wall would
        // flicker against it.
        scene.quads.push_back({m.position + m.normal * 0.01f, m.normal, 0.09f, c, false});
    }
    // Each impact a few bits thrown out along the normal and spreading: sparks small, bright, fast
    // and added as light; dust and blood bigger, slower, growing and fading.
    constexpr int kBits = 6;
    for (const Effects::Impact& i : effects.Impacts()) {
        const float s = float(effects.ImpactStrength(i));
        const float age = float(effects.Age(i.born));
        const math::Vector3 n = i.normal;
        // Two directions across the normal. The helper axis changes from up to right when the
        // normal is nearly vertical, as the cross product with a parallel vector is zero and
        // cannot be normalised.
        const math::Vector3 u =
            glm::normalize(glm::cross(std::fabs(n.y) < 0.9f ? math::kUp : math::kRight, n));
        const math::Vector3 v = glm::cross(n, u);
        const bool sparks = i.kind == Effects::ImpactKind::Sparks;
        const math::Vector4 base = sparks                                 ? palette::kSparks
                                   : i.kind == Effects::ImpactKind::Blood ? palette::kBlood
                                                                          : palette::kDust;
        for (int b = 0; b < kBits; ++b) {
            // Six directions 60 degrees apart, the first at 0.3 * 60 = 18 degrees.
            const float a = 6.2831853f * (float(b) + 0.3f) / kBits;
            // The sideways share of 0.6 tilts each bit about 31 degrees off the normal.
            const math::Vector3 out = glm::normalize(n + 0.6f * (std::cos(a) * u + std::sin(a) * v));
            // Puff bits take 0.7, 0.85 and 1.0 in turn, so they do not move as one ring.
            const float speed = sparks ? 3.0f : 0.7f + 0.15f * float(b % 3);
            // The place follows from the age alone, so no bit needs stored state: a spark of age
            // 0.2 is 3.0 * 0.2 = 0.6 m out from its start.
            math::Vector3 p = i.position + n * 0.03f + out * (speed * age);
            if (!sparks) p.y += 0.25f * age;  // a puff rises a little
            math::Vector4 c = base;
            c.a = sparks ? s : s * 0.8f;
            // A puff grows from 0.07 to 0.14 by age 0.2, while sparks keep their size.
            const float size = sparks ? 0.035f : 0.07f + 0.35f * age;
            scene.quads.push_back({p, {0.0f, 0.0f, 0.0f}, size, c, sparks});
        }
    }
    for (const Effects::Casing& c : effects.Casings()) {
        // The age also turns the casing, 25 radians for each unit of it or about four turns, so
        // the tumble needs no stored angle.
        const float age = float(effects.Age(c.born));
        const glm::mat4 pose = glm::translate(glm::mat4(1.0f), effects.CasingPosition(c)) *
                               glm::rotate(glm::mat4(1.0f), age * 25.0f, glm::vec3(0.3f, 1.0f, 0.6f));
        scene.solids.push_back({Primitive::Box, Scaled(pose, {0, 0, 0}, {0.011f, 0.011f, 0.03f}),
                                palette::kBrass, Material::Metal});
    }
}

}  // namespace

FrameScene SceneBuilder::Build(engine::World& world) {
    return Build(world, FindMainView(world));
}

// The view and look are filled in before the append calls, which read scene.view.
FrameScene SceneBuilder::Build(engine::World& world, const View& view) {
    FrameScene scene;
    scene.view = view;
    scene.look = SceneLook::Of(world);
    AppendColliders(world, scene);
    AppendFigures(world, scene);

    // An overview is not seen through a player's eyes, so no weapon is drawn in hand.
    if (scene.view.source != View::Source::Overview)
        if (const kit::GunComponent* gun = FindDrawnGun(world))
            AppendViewWeapon(*gun, world.time.Now(), scene.weapon);

    // The effects service is optional; a world without it simply shows none.
    if (auto* effects = world.GetService<Effects>()) AppendEffects(*effects, scene);

    if (world.debugDraw.IsEnabled()) {
        for (const auto& l : world.debugDraw.Lines()) scene.lines.push_back({l.from, l.to, l.color});
        // A sphere is shown as three circles, one in each plane of the world axes.
        for (const auto& s : world.debugDraw.Spheres()) {
            AppendCircle(scene.lines, s.center, s.radius, math::kRight, math::kUp, s.color);
            AppendCircle(scene.lines, s.center, s.radius, math::kUp, math::kForward, s.color);
            AppendCircle(scene.lines, s.center, s.radius, math::kForward, math::kRight, s.color);
        }
    }
    return scene;
}

// Draws what the physics scene holds, not what the objects' transforms say. Triggers, the player's
// layer, the parts of NPCs (AppendFigures draws those) and the view's own rig are skipped.
void SceneBuilder::AppendColliders(engine::World& world, FrameScene& scene) {
    physics::Physics* physics = physics::Physics::Find(world);
    if (!physics) return;
    const engine::GameObject* viewObject = scene.view.object;
    for (physics::Collider* c : physics->CollidersInQueries()) {
        if (c->isTrigger) continue;
        const engine::GameObject& go = c->gameObject();
        if (go.Layer() == kPlayerLayer || go.GetComponentInParent<kit::NpcBrain>() ||
            IsViewRig(go, viewObject))
            continue;
        // A collider that has no body in the physics scene has no pose or shape to draw.
        const physics::BodyDesc* desc = physics->Scene().FindBody(c->InstanceId());
        if (!desc) continue;

        // Defaults from layer and name, which an enabled ShapeColor may replace below.
        math::Vector4 color = palette::ForLayer(go.Layer(), go.Name());
        Material material = DefaultMaterial(go.Layer(), go.Name());
        if (const auto* tint = go.GetComponent<ShapeColor>(); tint && tint->IsEnabled()) {
            // Zero alpha hides the object, and so does NaN because of the negated test. Any alpha
            // above zero draws it fully opaque.
            if (!(tint->color.a > 0.0f)) continue;
            color = {glm::vec3(tint->color), 1.0f};
            // A tint that names no material keeps the one chosen by name and layer.
            if (tint->material) material = *tint->material;
        }
        // The rotation is normalised because a quaternion that is not unit length would put a
        // scale into the matrix. The pose itself carries no size; that comes from the shape.
        const glm::mat4 pose = glm::translate(glm::mat4(1.0f), desc->pose.position) *
                               glm::mat4_cast(glm::normalize(desc->pose.rotation));
        const physics::Shape& shape = desc->shape;
        switch (shape.kind) {
            case physics::ShapeKind::Box:
                // The box primitive has edges of 1, hence the doubled half extents, while the
                // sphere below has radius 1.
                scene.solids.push_back(
                    {Primitive::Box, Scaled(pose, {0, 0, 0}, shape.halfExtents * 2.0f), color, material});
                break;
            case physics::ShapeKind::Sphere:
                scene.solids.push_back(
                    {Primitive::Sphere, Scaled(pose, {0, 0, 0}, glm::vec3(shape.radius)), color, material});
                break;
            case physics::ShapeKind::Capsule: {
                const float r = shape.radius;
                // `height` includes both caps: 1.8 with radius 0.3 leaves a cylinder of 1.2 and
                // cap centres at +0.6 and -0.6. At a height of 2 * r or less the cylinder is
                // dropped and both caps fall together into one sphere.
                const float straight = std::max(0.0f, shape.height - 2.0f * r);
                if (straight > 0.0f)
                    scene.solids.push_back(
                        {Primitive::Cylinder, Scaled(pose, {0, 0, 0}, {r, straight, r}), color, material});
                scene.solids.push_back({Primitive::Sphere,
                                        Scaled(pose, {0, straight * 0.5f, 0}, glm::vec3(r)), color,
                                        material});
                scene.solids.push_back({Primitive::Sphere,
                                        Scaled(pose, {0, -straight * 0.5f, 0}, glm::vec3(r)), color,
                                        material});
                break;
            }
            case physics::ShapeKind::Mesh:
                // Hands over a pointer into the physics scene, not a copy, so the frame must be
                // drawn before that body changes or goes.
                scene.meshes.push_back({c->InstanceId(), &shape, HashShape(shape), pose, color, material});
                break;
        }
    }
}

// Works in two passes: first each NPC in the world is posed, drawn and remembered, then the memory
// is searched for those that have gone.
void SceneBuilder::AppendFigures(engine::World& world, FrameScene& scene) {
    std::unordered_set<std::uint64_t> present;
    // Used for `diedAt` only. Hits and blends are timed with world.time.Now(), and the two clocks
    // must not be mixed.
    const double now = world.time.RealTimeExact();
    for (kit::NpcBrain* brain : world.FindObjectsOfType<kit::NpcBrain>()) {
        const engine::GameObject& go = brain->gameObject();
        const engine::Transform& t = go.transform();
        // The first sight of an NPC creates its entry here; the second pass removes it once the
        // object is gone.
        Remembered& mem = memory[go.InstanceId()];
        present.insert(go.InstanceId());

        const math::Vector3 origin = t.Position();
        // Measures the first solid capsule that is in queries. The result stays in `mem`, so an
        // NPC whose collider is switched off keeps its last size: an origin at 1.0 over a lower
        // edge at 0.1 gives 0.9 down to the feet.
        for (physics::CapsuleCollider* body : go.GetComponents<physics::CapsuleCollider>()) {
            if (body->isTrigger || !body->IsInQueries()) continue;
            const physics::Bounds b = body->bounds();
            mem.feetBelowOrigin = origin.y - b.Min().y;
            mem.height = b.Size().y;
            mem.seen = true;
            break;
        }

        FigureInfo info;
        info.objectName = go.Name();
        info.faction = brain->factionNum;
        const StateReading state = ReadState(*brain);
        info.stateName = state.name;
        PoseKind kind = PoseKindForState(state.name);
        float seconds = 0.0f;
        if (!brain->IsAlive() && kind != PoseKind::Dead) {
            // Dead by its hit points while its animation shows something else: fall from when we
            // first saw it dead.
            if (mem.diedAt < 0.0) mem.diedAt = now;
            kind = PoseKind::Dead;
            seconds = float(now - mem.diedAt);
        } else if (kind == PoseKind::Dead) {
            // The animation shows the death itself, so the fall follows its sample time.
            seconds = state.seconds;
        } else if (state.normalized >= 0.0f) {
            // Keeps the fraction of the current loop and stretches it over the pose's own period:
            // 2.25 loops with a period of 0.8 s give 0.2 s.
            seconds = (state.normalized - std::floor(state.normalized)) * PosePeriod(kind);
        } else {
            // No clip time to follow: the world's clock, shifted per NPC so a squad does not march in step.
            seconds = world.time.Now() + float(go.InstanceId() % 97u) * 0.173f;
        }
        // An NPC that is alive again forgets its death time, so a later death starts its fall from
        // the beginning.
        if (brain->IsAlive()) mem.diedAt = -1.0;

        const float gameNow = world.time.Now();
        if (const kit::NpcHealth* health = brain->HealthComponent.Get()) {
            // Only a drop counts as a hit, so healing does not flinch, and a remembered value
            // below zero is not compared at all.
            if (mem.hitPoints >= 0.0f && health->hitPoints < mem.hitPoints && brain->IsAlive())
                mem.hitAt = gameNow;
            // Stored after the comparison, so one loss of hit points starts one flinch.
            mem.hitPoints = health->hitPoints;
        }
        FigurePose pose = PoseAt(kind, seconds);
        const float sinceHit = gameNow - mem.hitAt;
        // Death takes precedence over the flinch. Setting `kind` to Hit makes the change test
        // below blend into the flinch and out of it again.
        if (kind != PoseKind::Dead && sinceHit >= 0.0f && sinceHit < kHitSeconds) {
            pose = BlendPoses(pose, PoseAt(PoseKind::Hit, sinceHit), 1.0f);
            kind = PoseKind::Hit;
        }
        // Blends from the pose last shown, which may itself be halfway through a blend, so a quick
        // second change does not jump. A figure seen for the first time has nothing to blend from.
        if (mem.posed && kind != mem.kind) {
            mem.blendFrom = mem.shown;
            mem.blendStart = gameNow;
        }
        const float blend = (gameNow - mem.blendStart) / kPoseBlendSeconds;
        if (mem.posed && blend < 1.0f) pose = BlendPoses(mem.blendFrom, pose, blend);
        mem.kind = kind;
        mem.shown = pose;
        mem.posed = true;
        info.pose = kind;

        FigureSpec spec;
        spec.height = mem.seen ? mem.height : 1.8f;
        spec.feet = origin - math::Vector3{0.0f, mem.seen ? mem.feetBelowOrigin : 0.0f, 0.0f};
        // A body laid down has its object tipped over: its forward says nothing of where it faced.
        const math::Vector3 f = t.Forward();
        // The yaw is frozen at death. An NPC first seen already dead takes its forward once, for
        // want of anything better.
        if (brain->IsAlive() || !mem.yawKnown) {
            // +Z gives 0 degrees and +X gives 90, as FigureSpec counts them. A forward pointing
            // straight up or down has no heading and leaves the yaw as it was.
            if (std::fabs(f.x) + std::fabs(f.z) > 1e-5f) mem.yaw = std::atan2(f.x, f.z) * math::kRad2Deg;
            mem.yawKnown = true;
        }
        spec.yaw = mem.yaw;
        spec.bodyColor = palette::ForFaction(brain->factionNum);
        spec.pose = pose;
        info.feet = spec.feet;
        info.height = spec.height;
        AppendFigure(spec, scene.solids);
        // Looked up once the NPC is dead, while its object can still be asked: the wave that
        // spawned it, or else its parent. The second pass ties the body's stay to this object.
        if (!brain->IsAlive() && !mem.wave) {
            engine::GameObject* wave = nullptr;
            if (kit::SpawnTrigger* trigger = kit::SpawnTrigger::WaveOf(world, go))
                wave = &trigger->gameObject();
            if (!wave && t.Parent()) wave = &t.Parent()->gameObject();
            mem.wave = wave;
        }
        mem.spec = spec;
        // Copied before the move below empties `info`; this is what a body is later made from.
        mem.info = info;
        scene.figures.push_back(std::move(info));
    }
    // The dead whose objects went: their bodies stay where they fell.
    if (world.ActiveSceneIndex() != bodiesScene) bodies.clear();
    bodiesScene = world.ActiveSceneIndex();
    for (auto it = memory.begin(); it != memory.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        const Remembered& mem = it->second;
        // Only an NPC last shown dead leaves a body; one removed while alive just disappears.
        if (mem.kind == PoseKind::Dead && mem.posed) {
            // New bodies go to the back, so the front one dropped at the limit is the oldest.
            if (bodies.size() >= kMaxBodies) bodies.erase(bodies.begin());
            Body body;
            body.spec = mem.spec;
            // Uses the end of the death pose, so a body whose object went in mid-fall lies flat at
            // once.
            body.spec.pose = PoseAt(PoseKind::Dead, PosePeriod(PoseKind::Dead));
            body.info = mem.info;
            body.info.pose = PoseKind::Dead;
            body.wave = mem.wave;
            // Records whether there was a wave at all, which later tells a wave that has gone from
            // one that never was.
            body.hasWave = !mem.wave.IsEmpty();
            bodies.push_back(std::move(body));
        }
        // erase returns the next entry, which keeps the loop valid while it removes.
        it = memory.erase(it);
    }
    // Bodies go when their wave's object does; those without a wave stay until the limit or a
    // scene change.
    std::erase_if(bodies, [](const Body& b) { return b.hasWave && b.wave.IsEmpty(); });
    // Bodies are drawn and listed like living figures, so readers of scene.figures find them there
    // too.
    for (const Body& b : bodies) {
        AppendFigure(b.spec, scene.solids);
        scene.figures.push_back(b.info);
    }
}

}  // namespace render
