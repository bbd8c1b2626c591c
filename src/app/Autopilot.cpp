#include "app/Autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "mission/Controls.h"
#include "platform/engine/Reflect.h"
#include "platform/kit/Faction.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/HitZone.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcPlayerTarget.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/EventSystem.h"

namespace app {

namespace {

// What a player's bullet meets when the scene gives no gun to ask: everything but "ignore ray
// casts" (2), the player (11) and NPC bodies (20), as the kit's guns default to.
constexpr std::uint32_t kDefaultShotMask = ~((1u << 2) | (1u << 11) | (1u << 20));
constexpr float kDefaultRange = 300.0f;

}  // namespace

const char* NameOf(PilotSkill skill) {
    switch (skill) {
        case PilotSkill::Machine:
            return "machine";
        case PilotSkill::Novice:
            return "novice";
        case PilotSkill::Average:
            return "average";
        case PilotSkill::Expert:
            return "expert";
    }
    return "machine";
}

std::optional<PilotSkill> ParsePilotSkill(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (PilotSkill s : {PilotSkill::Machine, PilotSkill::Novice, PilotSkill::Average, PilotSkill::Expert})
        if (lower == NameOf(s)) return s;
    return std::nullopt;
}

const SkillProfile& ProfileOf(PilotSkill skill) {
    // Reaction: a simple visual reaction takes a person about 0.2 to 0.25 s; spotting which of the
    // things on screen is an enemy and starting the swipe adds to it, the more so the less practised
    // he is (docs/balance.md gives the figures these rest on).
    static const SkillProfile novice{.reaction = 0.6f,
                                     .reactionSpread = 0.15f,
                                     .turnRate = 150.0f,
                                     .firstError = 6.0f,
                                     .settleHalfLife = 0.35f,
                                     .settledError = 1.5f,
                                     .wobbleInterval = 0.35f,
                                     .headShare = 0.1f,
                                     .burstTime = 0.35f,
                                     .burstTaps = 2,
                                     .tapInterval = 0.3f,
                                     .burstPause = 0.5f,
                                     .fireTolerance = 2.5f,
                                     .safeTime = 2.5f,
                                     .reloadShare = 0.25f};
    static const SkillProfile average{};
    static const SkillProfile expert{.reaction = 0.2f,
                                     .reactionSpread = 0.04f,
                                     .turnRate = 360.0f,
                                     .firstError = 2.5f,
                                     .settleHalfLife = 0.15f,
                                     .settledError = 0.4f,
                                     .wobbleInterval = 0.25f,
                                     .headShare = 0.5f,
                                     .burstTime = 0.5f,
                                     .burstTaps = 4,
                                     .tapInterval = 0.15f,
                                     .burstPause = 0.2f,
                                     .fireTolerance = 1.5f,
                                     .safeTime = 1.0f,
                                     .reloadShare = 0.6f};
    switch (skill) {
        case PilotSkill::Novice:
            return novice;
        case PilotSkill::Expert:
            return expert;
        default:
            return average;
    }
}

void Autopilot::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<Autopilot>(types, "Autopilot")
        .Field("seed", &Autopilot::seed)
        .Field("turnRate", &Autopilot::turnRate)
        .Field("aimJitter", &Autopilot::aimJitter)
        .Field("jitterInterval", &Autopilot::jitterInterval)
        .Field("fireAngle", &Autopilot::fireAngle)
        .Field("scanInterval", &Autopilot::scanInterval)
        .Field("reloadRetry", &Autopilot::reloadRetry);
}

void Autopilot::Seed(std::uint64_t s) {
    seed = s;
    random.Seed(s);
    nextJitterTime = 0.0f;
}

void Autopilot::SetSkill(PilotSkill s) {
    skill = s;
    if (s != PilotSkill::Machine) turnRate = ProfileOf(s).turnRate;
}

void Autopilot::Awake() {
    random.Seed(seed);
}

kit::NpcBrain* Autopilot::Target() const {
    return target.Get();
}

void Autopilot::CheckSettings() {
    struct Setting {
        float* value;
        float fallback;
        const char* name;
    };
    const Setting settings[] = {
        {&turnRate, 240.0f, "turnRate"},           {&aimJitter, 0.4f, "aimJitter"},
        {&jitterInterval, 0.3f, "jitterInterval"}, {&fireAngle, 1.5f, "fireAngle"},
        {&scanInterval, 0.25f, "scanInterval"},    {&reloadRetry, 0.5f, "reloadRetry"},
    };
    for (const Setting& s : settings) {
        if (std::isfinite(*s.value) && *s.value >= 0.0f) continue;
        world().log.Error(gameObject().Path() + ": Autopilot " + s.name +
                          " must be a finite number of at least 0, got " + std::to_string(*s.value) +
                          "; using " + std::to_string(s.fallback));
        *s.value = s.fallback;
    }
}

// ---- finding the player ----

bool Autopilot::FindPlayer() {
    if (!player || !player->IsActiveAndEnabled()) {
        engine::GameObject* go = world().Find(kit::kPlayerObjectName);
        kit::PlayerCharacter* pc = go ? go->GetComponent<kit::PlayerCharacter>() : nullptr;
        if (pc != player.Get()) {
            LiftAll();
            player = pc;
            locks.Reset();
            look.Reset();
            SetTarget(nullptr);
        }
    }
    if (!player) return false;
    if (!locks) locks = player->Locks();
    if (!look) look = player->Look() ? player->Look() : world().FindObjectOfType<kit::LookController>();

    // Exactly the buttons the player's input reads: pressing any others would do nothing.
    mission::Controls* buttons = locks ? dynamic_cast<mission::Controls*>(locks->TouchButtons()) : nullptr;
    if (buttons != controls.Get()) {
        LiftAll();
        controls = buttons;
    }
    return locks && look;
}

// ---- sight ----

bool Autopilot::RayMeets(const math::Vector3& from, const math::Vector3& dir, float distance,
                         const kit::NpcBrain& npc) const {
    physics::Physics* ph = physics::Physics::Find(world());
    if (!ph) return false;
    const kit::PlayerArsenal* set = player->Arsenal();
    const kit::GunComponent* gun = set ? set->CurrentGun() : nullptr;
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    const engine::Transform& playerRoot = player->transform();
    const engine::GameObject* weaponRoot = player->weaponObj.Get();
    // The player's own body and weapons, as a shot passes them.
    auto passed = [&](const physics::RaycastHit& hit) {
        const engine::GameObject* go = hit.gameObject.Get();
        return !go || go->transform().IsChildOf(playerRoot) ||
               (weaponRoot && go->transform().IsChildOf(weaponRoot->transform()));
    };
    const std::vector<physics::RaycastHit> hits = ph->RaycastUntil(
        from, dir, distance, gun ? gun->hitMask : kDefaultShotMask,
        [&](const physics::RaycastHit& hit) { return !passed(hit); }, settings);
    for (const physics::RaycastHit& hit : hits) {
        if (passed(hit)) continue;
        return hit.gameObject->transform().IsChildOf(npc.transform());
    }
    return false;
}

Autopilot::Sight Autopilot::SightOf(kit::NpcBrain& npc) const {
    return SightOf(npc, true);
}

Autopilot::Sight Autopilot::SightOf(kit::NpcBrain& npc, bool headFirst) const {
    const math::Vector3 eye = look->transform().Position();
    // Points a shot could be aimed at, the head first: the centres of the hit zones whose colliders a
    // shot can meet, then the middle of the body.
    std::vector<std::pair<math::Vector3, bool>> points;
    for (kit::HitZone* zone : npc.GetComponentsInChildren<kit::HitZone>()) {
        const physics::Collider* c = zone->GetComponent<physics::Collider>();
        if (!c || c->isTrigger || !c->IsInQueries()) continue;
        points.emplace_back(c->bounds().center, zone->IsHead());
    }
    std::stable_partition(points.begin(), points.end(), [&](const auto& p) { return p.second == headFirst; });
    const physics::Collider* body = npc.GetComponent<physics::Collider>();
    points.emplace_back(body && body->IsInQueries() ? body->bounds().center : npc.EyePoint(), false);

    for (const auto& [point, head] : points) {
        const math::Vector3 d = point - eye;
        const float distance = math::Magnitude(d);
        if (!(distance > 1e-3f)) continue;
        // A little past the point: a ray to a zone's centre meets the zone's surface before it.
        if (RayMeets(eye, d, distance + 0.05f, npc)) return {true, head, point};
    }
    return {};
}

void Autopilot::SetTarget(kit::NpcBrain* npc) {
    if (npc == target.Get()) return;
    target = npc;
    if (!npc) return;
    if (npc != lastTarget.Get()) ++targetChanges;
    lastTarget = npc;
    nextJitterTime = 0.0f;  // a new target, a new offset
}

void Autopilot::ChooseTarget(bool force) {
    const float now = world().time.Now();
    if (!force && now < nextScanTime) return;
    nextScanTime = now + scanInterval;

    const kit::PlayerArsenal* set = player->Arsenal();
    const kit::GunComponent* gun = set ? set->CurrentGun() : nullptr;
    const float range = gun && gun->range > 0.0f ? gun->range : kDefaultRange;
    const math::Vector3 eye = look->transform().Position();
    // Every NPC brain of the scene rather than the roster alone: an NPC that is not (or not yet)
    // registered can still shoot the player.
    std::vector<std::pair<float, kit::NpcBrain*>> candidates;
    for (kit::NpcBrain* n : brains.Find(world())) {
        if (!n->IsActiveAndEnabled() || !n->IsAlive() || !kit::IsHostileToPlayer(n->factionNum)) continue;
        const float d = math::Distance(eye, n->transform().Position());
        if (d <= range) candidates.emplace_back(d, n);
    }
    // Stable: NPCs at the same distance keep scene order, so the choice is the same every run.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, n] : candidates) {
        const Sight s = SightOf(*n);
        if (!s.visible) continue;
        SetTarget(n);
        aimPoint = s.point;
        aimingAtHead = s.head;
        return;
    }
    SetTarget(nullptr);
}

// ---- one frame ----

void Autopilot::Update() {
    CheckSettings();
    const bool ready = FindPlayer();
    kit::PlayerArsenal* set = ready ? player->Arsenal() : nullptr;
    kit::GunComponent* gun = set ? set->CurrentGun() : nullptr;
    CountShots(gun);  // takes a newly drawn gun's last shot time before this frame's shots

    const float dt = world().time.DeltaTime();
    if (!ready || !locks->IsActiveAndEnabled() || player->IsDead() || !(dt > 0.0f)) {
        LiftAll();
        SetTarget(nullptr);
        return;
    }

    if (skill == PilotSkill::Machine)
        PlayMachine(gun, dt);
    else
        PlayHuman(gun, dt);
}

void Autopilot::PlayMachine(kit::GunComponent* gun, float dt) {
    // Keep the target while it lives and stays in sight; look for the nearest now and then.
    kit::NpcBrain* current = target.Get();
    Sight sight;
    if (current && current->IsActiveAndEnabled() && current->IsAlive()) sight = SightOf(*current);
    if (!sight.visible) SetTarget(nullptr);
    aimPoint = sight.point;
    aimingAtHead = sight.head;
    ChooseTarget(false);

    bool onTarget = false;
    if (kit::NpcBrain* t = target.Get()) {
        const float now = world().time.Now();
        if (now >= nextJitterTime) {
            const float r = aimJitter * std::sqrt(random.Value());
            const float phi = random.Value() * 2.0f * math::kPi;
            jitter = {r * std::cos(phi), r * std::sin(phi)};
            nextJitterTime = now + jitterInterval;
        }
        Turn(dt);
        const engine::Transform& view = look->transform();
        const math::Vector3 toAim = aimPoint - view.Position();
        const float range = gun && gun->range > 0.0f ? gun->range : kDefaultRange;
        onTarget = math::Angle(view.Forward(), toAim) <= fireAngle &&
                   RayMeets(view.Position(), view.Forward(), range, *t);
    }
    DriveFire(gun, onTarget && !locks->IsFireLocked());
    DriveReload(gun);
}

// ---- playing as a person ----

void Autopilot::PlayHuman(kit::GunComponent* gun, float dt) {
    const SkillProfile& p = ProfileOf(skill);
    const float now = world().time.Now();

    // A person stays on the enemy he is fighting while he lives and shows; without one he looks for
    // the nearest every frame (the time to notice him is part of the reaction).
    kit::NpcBrain* before = lastTarget.Get();
    const bool hadTarget = target.Get() != nullptr;
    kit::NpcBrain* current = target.Get();
    Sight sight;
    if (current && current->IsActiveAndEnabled() && current->IsAlive()) sight = SightOf(*current, aimHead);
    if (!sight.visible) SetTarget(nullptr);
    if (!target) ChooseTarget(true);

    kit::NpcBrain* t = target.Get();
    if (t && (!hadTarget || t != before)) {
        // Picked up just now: another enemy, or the same one seen again after a while out of sight.
        if (t != before || now - lastSeenEnemyAt > p.safeTime) {
            reaction = std::max(0.0f, p.reaction + random.Range(-p.reactionSpread, p.reactionSpread));
            acquiredAt = now;
            const float phi = random.Value() * 2.0f * math::kPi;
            firstErrorDir = {std::cos(phi), std::sin(phi)};
            aimHead = random.Value() < p.headShare;
            nextJitterTime = 0.0f;
        }
        inBurst = false;
        sight = SightOf(*t, aimHead);
    }
    if (!t) reaction = 0.0f;
    aimPoint = sight.point;
    aimingAtHead = sight.head;

    bool onTarget = false;
    if (t) {
        lastSeenEnemyAt = now;
        const float tracked = now - acquiredAt - reaction;
        if (tracked >= 0.0f) {
            if (now >= nextJitterTime) {
                const float r = p.settledError * std::sqrt(random.Value());
                const float phi = random.Value() * 2.0f * math::kPi;
                jitter = {r * std::cos(phi), r * std::sin(phi)};
                nextJitterTime = now + p.wobbleInterval;
            }
            const float first =
                p.settleHalfLife > 0.0f ? p.firstError * std::exp2(-tracked / p.settleHalfLife) : 0.0f;
            const math::Vector2 wobble = jitter;
            jitter = wobble + firstErrorDir * first;
            Turn(dt);
            const math::Vector2 off = AimDelta();
            jitter = wobble;
            onTarget = std::sqrt(off.x * off.x + off.y * off.y) <= p.fireTolerance;
        }
    }
    HumanFire(gun, onTarget && !locks->IsFireLocked());
    HumanReload(gun, t != nullptr);
}

void Autopilot::HumanFire(kit::GunComponent* gun, bool onTarget) {
    const SkillProfile& p = ProfileOf(skill);
    const Finger& fire = FireFinger();
    const float now = world().time.Now();
    if (fireDown && world().time.FrameCount() > fireDownFrame && controls && !controls->FireBtnHeld())
        Lift(fire);
    if (!gun || !target) {
        inBurst = false;
        if (fireDown) Lift(fire);
        return;
    }
    if (!inBurst) {
        if (!onTarget || now < pauseEndsAt) {
            if (fireDown) Lift(fire);
            return;
        }
        inBurst = true;
        ++bursts;
        headBursts += aimingAtHead ? 1 : 0;
        burstEndsAt = now + p.burstTime * random.Range(2.0f / 3.0f, 4.0f / 3.0f);
        burstTapsLeft = p.burstTaps;
    }
    const bool over = gun->semiAuto ? burstTapsLeft <= 0 && !fireDown : now >= burstEndsAt;
    if (over) {
        inBurst = false;
        if (fireDown) Lift(fire);
        pauseEndsAt = now + p.burstPause * random.Range(0.75f, 1.25f);
        aimHead = random.Value() < p.headShare;  // where the next burst goes
        return;
    }
    if (!onTarget) {
        if (fireDown) Lift(fire);
        return;
    }
    if (gun->semiAuto) {
        if (fireDown) {
            Lift(fire);
        } else if (gun->CanFire() && now >= nextTapTime && Tap(fire)) {
            ++firePresses;
            --burstTapsLeft;
            nextTapTime = now + std::max(std::max(gun->fireRate, 0.0f), p.tapInterval);
        }
        return;
    }
    if (!fireDown && Press(fire)) ++firePresses;
}

void Autopilot::HumanReload(kit::GunComponent* gun, bool enemyInSight) {
    if (!gun || gun->Ammo() <= 0 || gun->IsReloading()) return;
    const SkillProfile& p = ProfileOf(skill);
    const float now = world().time.Now();
    const bool empty = gun->BulletsLeft() <= 0;
    const bool safe = !enemyInSight && now - lastSeenEnemyAt >= p.safeTime &&
                      float(gun->BulletsLeft()) < p.reloadShare * float(gun->bulletsPerClip);
    if (!(empty || safe) || now < nextReloadTime) return;
    if (Tap(ReloadFinger())) {
        ++reloadPresses;
        nextReloadTime = now + reloadRetry;
    }
}

math::Vector2 Autopilot::AimDelta() const {
    const math::Vector3 d = aimPoint - look->transform().Position();
    if (!(math::Magnitude(d) > 1e-3f)) return {0.0f, 0.0f};
    const math::Vector3 e = math::EulerAngles(math::LookRotation(d));
    const float wantYaw = e.y + jitter.x;
    float wantPitch = (e.x > 180.0f ? e.x - 360.0f : e.x) + jitter.y;
    if (look->minPitch <= look->maxPitch) wantPitch = math::Clamp(wantPitch, look->minPitch, look->maxPitch);
    return {math::DeltaAngle(look->yaw, wantYaw), wantPitch - look->pitch};
}

void Autopilot::Turn(float dt) {
    kit::InputLocks* in = look->locks ? look->locks.Get() : locks.Get();
    if (!in || in->IsLookLocked() || !look->IsActiveAndEnabled()) return;
    const float sensitivity = look->sensitivity;
    if (!std::isfinite(sensitivity) || sensitivity <= 0.0f) return;  // no drag can turn this view

    if (!(math::Magnitude(aimPoint - look->transform().Position()) > 1e-3f)) return;
    const math::Vector2 delta = AimDelta();
    float dYaw = delta.x;
    float dPitch = delta.y;
    const float length = std::sqrt(dYaw * dYaw + dPitch * dPitch);
    const float most = turnRate * dt;
    if (length > most) {
        dYaw *= most / length;
        dPitch *= most / length;
    }
    // Look units: the controller multiplies by its sensitivity; +y looks up, a lower pitch.
    // The player's invert setting turns the vertical input round; the autopilot aims the same either way.
    in->FeedLook(dYaw / sensitivity, (look->invertY ? dPitch : -dPitch) / sensitivity);
}

void Autopilot::LateUpdate() {
    // After every update: a round fired in this frame is counted in this frame.
    kit::PlayerArsenal* set = player ? player->Arsenal() : nullptr;
    CountShots(set ? set->CurrentGun() : nullptr);
}

void Autopilot::OnEnable() {
    watchedGun.Reset();
}

void Autopilot::CountShots(kit::GunComponent* gun) {
    if (gun != watchedGun.Get() || !gun) {
        watchedGun = gun;
        watchedShotTime = gun ? gun->shootStartTime : 0.0f;
        return;
    }
    if (gun && gun->shootStartTime != watchedShotTime) {
        ++shots;
        watchedShotTime = gun->shootStartTime;
    }
}

// ---- the buttons ----

const Autopilot::Finger& Autopilot::FireFinger() {
    static const Finger f{kFireFinger, "FireBtn", &mission::Controls::FireBtn_OnPinterDown,
                          &mission::Controls::FireBtn_OnPointerUp};
    return f;
}

const Autopilot::Finger& Autopilot::ReloadFinger() {
    static const Finger f{kReloadFinger, "ReloadBtn", &mission::Controls::ReloadBtn_OnPinterDown,
                          &mission::Controls::ReloadBtn_OnPointerUp};
    return f;
}

void Autopilot::DriveFire(kit::GunComponent* gun, bool want) {
    const Finger& fire = FireFinger();
    // The button let go of the finger on its own (hidden, switched off): lift it, to press anew.
    if (fireDown && world().time.FrameCount() > fireDownFrame && controls && !controls->FireBtnHeld())
        Lift(fire);
    if (!want || !gun) {
        if (fireDown) Lift(fire);
        return;
    }
    if (gun->semiAuto) {
        // One round per press: tap each time the gun is ready again.
        if (fireDown) {
            Lift(fire);
        } else if (gun->CanFire() && world().time.Now() >= nextTapTime && Tap(fire)) {
            ++firePresses;
            // A tap through the screen lands in the next frame: do not tap again before the gun has
            // had its turn.
            nextTapTime = world().time.Now() + std::max(gun->fireRate, 0.0f);
        }
        return;
    }
    if (!fireDown && Press(fire)) ++firePresses;
}

void Autopilot::DriveReload(kit::GunComponent* gun) {
    if (!gun || gun->BulletsLeft() > 0 || gun->Ammo() <= 0 || gun->IsReloading()) return;
    const float now = world().time.Now();
    if (now < nextReloadTime) return;
    if (Tap(ReloadFinger())) {
        ++reloadPresses;
        nextReloadTime = now + reloadRetry;
    }
}

int Autopilot::PressMode(const Finger& f, math::Vector2& point) const {
    if (!controls || !controls->IsActiveAndEnabled()) return -1;
    const engine::Transform& root = controls->transform();
    const engine::Transform* button = nullptr;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (root.GetChild(i)->gameObject().Name() == f.child) {
            button = root.GetChild(i);
            break;
        }
    if (!button) return 0;  // no widget: the bound method is all there is to press
    if (!button->gameObject().IsActiveInHierarchy()) return -1;
    ui::EventSystem& es = ui::EventSystem::Of(world());
    const std::optional<math::Vector2> centre = es.ScreenCenterOf(button->gameObject().Path());
    if (!centre || centre->x < 0.0f || centre->y < 0.0f || centre->x > float(es.ScreenWidth()) ||
        centre->y > float(es.ScreenHeight()))
        return -1;
    // Covered by another widget: a finger there would press that instead.
    const engine::GameObject* hit = es.HitTest(*centre);
    if (!hit || !hit->transform().IsChildOf(*button)) return -1;
    point = *centre;
    return 1;
}

bool Autopilot::Press(const Finger& f) {
    math::Vector2 point{0.0f, 0.0f};
    const int mode = PressMode(f, point);
    if (mode < 0) return false;
    if (mode == 1)
        ui::EventSystem::Of(world()).PointerDown(point, f.id);
    else
        (controls.Get()->*f.down)();
    if (f.id == kFireFinger) {
        fireDown = true;
        fireThroughScreen = mode == 1;
        fireDownFrame = world().time.FrameCount();
    }
    return true;
}

void Autopilot::Lift(const Finger& f) {
    if (f.id == kFireFinger) {
        if (!fireDown) return;
        fireDown = false;
        if (fireThroughScreen) {
            // The up goes to whatever received the down, wherever the finger is now.
            if (ui::EventSystem* es = world().GetService<ui::EventSystem>()) es->Release(f.id);
            return;
        }
    }
    if (mission::Controls* c = controls.Get()) (c->*f.up)();
}

bool Autopilot::Tap(const Finger& f) {
    math::Vector2 point{0.0f, 0.0f};
    const int mode = PressMode(f, point);
    if (mode < 0) return false;
    if (mode == 1) {
        ui::EventSystem::Of(world()).Click(point, f.id);
    } else {
        (controls.Get()->*f.down)();
        (controls.Get()->*f.up)();
    }
    return true;
}

void Autopilot::LiftAll() {
    if (fireDown) Lift(FireFinger());
}

void Autopilot::OnDisable() {
    LiftAll();
    SetTarget(nullptr);
}

}  // namespace app
