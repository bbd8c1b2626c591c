// Tactics: cover, alerts to the wave, the search of the last seen point, the flank and the flinch.
// Nothing here runs unless the soldier's `tactics` is set.
#include <algorithm>
#include <cmath>
#include <string>

#include "npc/AI.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"
#include "platform/kit/NpcGun.h"
#include "platform/kit/NpcHealth.h"
#include "platform/kit/NpcRoster.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/SquadSpawner.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavService.h"
#include "platform/physics/Physics.h"
#include "player/CameraControl.h"

namespace npc {

namespace {

/// Level geometry: what hides a soldier from the player's eye.
constexpr std::uint32_t kCoverMask = (1u << 0) | (1u << 10);
/// Cover candidates: rings around the soldier, directions on each ring.
constexpr int kCoverRings = 4;
constexpr int kCoverDirections = 12;
/// A candidate whose mesh point lies farther than this from its sample is dropped.
constexpr float kSnapSlack = 1.5f;
/// A point counts as reached within this ground distance.
constexpr float kArrived = 1.0f;
/// The peek point lies at most this far from the cover point.
constexpr float kPeekReach = 5.0f;
/// Flank candidates stand this far beside the player, at these angles off the line to him.
constexpr float kFlankAngles[] = {75.0f, -75.0f, 100.0f, -100.0f, 125.0f, -125.0f};
constexpr float kFlankRadii[] = {5.0f, 8.0f};
/// The direct line to the player is this wide; every metre of a flank path inside it costs this much more.
constexpr float kCorridorHalfWidth = 2.5f;
constexpr float kCorridorPenalty = 6.0f;
/// A flank is abandoned after this long on the way.
constexpr float kFlankSeconds = 20.0f;
/// A search gives up after this long, wherever the soldier is.
constexpr float kSearchGiveUpSeconds = 30.0f;

float GroundDistance(math::Vector3 a, math::Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

/// Distance of `p` from the segment `a`..`b`, on the ground.
float GroundDistanceToSegment(math::Vector3 p, math::Vector3 a, math::Vector3 b) {
    const math::Vector3 ab{b.x - a.x, 0.0f, b.z - a.z};
    const math::Vector3 ap{p.x - a.x, 0.0f, p.z - a.z};
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}

/// The unit ground direction at `degrees` about the up axis from `dir`.
math::Vector3 Turned(math::Vector3 dir, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    return {dir.x * c + dir.z * s, 0.0f, -dir.x * s + dir.z * c};
}

const nav::NavMesh* MeshOf(engine::World& w) {
    nav::NavService* service = nav::NavService::Find(w);
    return service ? service->Mesh() : nullptr;
}

const math::Vector4 kCoverHiddenColor{0.0f, 0.8f, 1.0f, 1.0f};
const math::Vector4 kCoverSeenColor{1.0f, 0.3f, 0.0f, 1.0f};
const math::Vector4 kCoverChosenColor{0.0f, 1.0f, 0.4f, 1.0f};
const math::Vector4 kPeekColor{1.0f, 0.92f, 0.016f, 1.0f};
const math::Vector4 kFlankColor{1.0f, 0.0f, 1.0f, 1.0f};

}  // namespace

// ---------------------------------------------------------------- what the tactics read

math::Vector3 AI::PlayerEye() const {
    if (const auto* cam = static_cast<const player::CameraControl*>(playerCamera.Get());
        cam && cam->IsActiveAndEnabled())
        return cam->transform().Position();
    const engine::GameObject* body = PlayerBody();
    if (!body) return math::Vector3{0.0f};
    return body->transform().Position() + upVec * (PlayerChestHeight() * 2.0f);
}

bool AI::HiddenFromPlayer(math::Vector3 point) const {
    physics::QuerySettings settings;
    settings.includeTriggers = false;
    physics::Physics& ph = physics::Physics::Of(world());
    const math::Vector3 eye = PlayerEye();
    // Both his head and his chest must be out of the player's sight.
    return ph.Linecast(eye, point + math::kUp * eyeHeight, kCoverMask, nullptr, settings) &&
           ph.Linecast(eye, point + math::kUp * (eyeHeight * 0.6f), kCoverMask, nullptr, settings);
}

bool AI::FlinchHoldsAim() const {
    return tactics && world().time.Now() < flinchUntil;
}

bool AI::TakeQueries(int n) {
    const std::int64_t frame = world().time.FrameCount();
    if (kit::NpcRoster* roster = RosterComponent.Get())
        return roster->TakeTacticQueries(frame, n, kTacticQueriesPerFrame);
    // Without a roster the soldier keeps his own budget.
    return ownQueries.Take(frame, n, kTacticQueriesPerFrame);
}

bool AI::IsMate(const AI& other) const {
    if (&other == this || !other.tactics || other.factionNum != factionNum || !other.IsEnabled() ||
        !other.IsAlive() || !other.gameObject().IsActiveInHierarchy())
        return false;
    if (SpawnerComponent || other.SpawnerComponent)
        return SpawnerComponent.Get() == other.SpawnerComponent.Get();
    return Wave() == other.Wave();
}

const kit::SpawnTrigger* AI::Wave() const {
    // A wave's list is scene data: looked up once, not on every alert and squad count.
    if (!waveKnown) {
        waveKnown = true;
        waveCache = kit::SpawnTrigger::WaveOf(world(), gameObject());
    }
    return waveCache.Get();
}

int AI::EngagedSquadSize() const {
    const kit::NpcRoster* roster = RosterComponent.Get();
    if (!roster) return 1;
    int n = 1;
    for (kit::NpcBrain* brain : roster->Npcs()) {
        const AI* other = dynamic_cast<const AI*>(brain);
        if (!other || !IsMate(*other)) continue;
        if (other->EngagesPlayer()) ++n;
    }
    return n;
}

bool AI::EngagesPlayer() const {
    // The roster hands an unseen player over as a target too: only sight, hearing or an alert count.
    return (TargetIsPlayerBody() || TargetIsLeanPoint()) && (targetVisible || heardPlayer || alerted);
}

void AI::ReportTactic(const std::string& line) {
    lastTactic = line;
    if (kit::NpcRoster* roster = RosterComponent.Get()) roster->TacticReported.Raise(this);
}

// ---------------------------------------------------------------- hits

void AI::OnDamaged(const kit::DamageInfo& info) {
    if (!tactics) return;
    flinchUntil = world().time.Now() + flinchTime;
    wantCover = true;
    // A shot from the player gives him away even when he was not seen.
    engine::GameObject* body = PlayerBody();
    if (info.fromPlayer && body && !target && !ignoreFriendlyFire && factionNum != 1) {
        target = body;
        TargetAIComponent = nullptr;
        targetEyeHeight = PlayerChestHeight();
        lastKnownPosition = body->transform().Position();
        hasLastKnown = true;
        alerted = true;
        timeout = world().time.Now() + 6.0f;
    }
}

// ---------------------------------------------------------------- alerts

void AI::AlertMates() {
    kit::NpcRoster* roster = RosterComponent.Get();
    if (!roster) return;
    const math::Vector3 here = transform().Position();
    int n = 0;
    for (kit::NpcBrain* brain : roster->Npcs()) {
        AI* other = dynamic_cast<AI*>(brain);
        if (!other || !IsMate(*other) || glm::distance(here, other->transform().Position()) > alertRadius)
            continue;
        if (other->Alert(lastKnownPosition)) ++n;
    }
    if (n == 0) return;
    const std::vector<const audio::AudioClip*>& lines = alertMatesSnds.empty() ? alertSnds : alertMatesSnds;
    if (audio::AudioSource* voice = vocalFx.Get(); voice && !lines.empty()) {
        engine::World& w = world();
        voice->volume = alertVol;
        voice->pitch = w.random.Range(0.94f, 1.0f);
        voice->spatialBlend = 1.0f;
        voice->PlayOneShot(lines[std::size_t(w.random.Below(int(lines.size())))]);
    }
    ReportTactic("alerted " + std::to_string(n) + (n == 1 ? " mate" : " mates"));
}

bool AI::Alert(math::Vector3 position) {
    engine::GameObject* body = PlayerBody();
    if (!tactics || !IsEnabled() || !IsAlive() || huntPlayer || !body) return false;
    if (EngagesPlayer()) return false;  // already on him
    target = body;
    TargetAIComponent = nullptr;
    targetEyeHeight = PlayerChestHeight();
    lastKnownPosition = position;
    hasLastKnown = true;
    alerted = true;
    alertSent = true;  // an alert is not passed on
    timeout = world().time.Now() + 6.0f;
    if (turning) cancelRotate = true;
    rotateCo = StartCoroutine(RotateTowards(position + math::kUp * eyeHeight, 8.0f, 1.5f, false));
    return true;
}

// ---------------------------------------------------------------- the attack step

AI::TacticMove AI::TacticalStep(float distance) {
    engine::GameObject* body = PlayerBody();
    // A hunter runs straight at the player whatever his settings.
    if (!tactics || huntPlayer || !body || !(TargetIsPlayerBody() || TargetIsLeanPoint()))
        return TacticMove::Fight;
    engine::World& w = world();
    const float now = w.time.Now();
    const math::Vector3 here = transform().Position();

    // What he knows of the player: where he saw or heard him last.
    if (targetVisible) {
        lastKnownPosition = body->transform().Position();
        hasLastKnown = true;
        if (tactic == Tactic::Search || tactic == Tactic::LookAround) {
            StopCoroutine(lookCo);
            tactic = Tactic::None;
        }
    }
    if (heardPlayer && !heardNoted) {
        lastKnownPosition = body->transform().Position();
        hasLastKnown = true;
    }
    heardNoted = heardPlayer;
    if (!alertSent && (targetVisible || heardPlayer)) {
        alertSent = true;
        AlertMates();
    }

    // The flank: one soldier of a squad of three or more comes round the side.
    if (tactic == Tactic::Flank) {
        if (flankCorner >= int(flankPath.size()) || now > tacticSince + kFlankSeconds) {
            tactic = Tactic::None;
            return TacticMove::Fight;
        }
        if (GroundDistance(here, flankPath[std::size_t(flankCorner)]) < kArrived) ++flankCorner;
        if (flankCorner < int(flankPath.size())) {
            speedAmt = runSpeed;
            TravelToPoint(flankPath[std::size_t(flankCorner)]);
            return TacticMove::Hold;
        }
        tactic = Tactic::None;
        return TacticMove::Fight;
    }
    if (tactic == Tactic::None && !flankTried && flankCo.IsFinished() && !hasCover && targetVisible) {
        bool mateFlanks = false;
        if (const kit::NpcRoster* roster = RosterComponent.Get())
            for (kit::NpcBrain* brain : roster->Npcs())
                if (const AI* other = dynamic_cast<const AI*>(brain);
                    other && other->flanker && IsMate(*other))
                    mateFlanks = true;
        if (!mateFlanks && EngagedSquadSize() >= 3) {
            flankTried = true;
            flanker = true;
            flankCo = StartCoroutine(FlankSearch());
        }
    }

    // Cover: when hit, when hurt, and between bursts once he has it.
    const kit::NpcHealth* health = HealthComponent.Get();
    const bool hurt = health && health->InitialHitPoints() > 0.0f &&
                      health->hitPoints < coverHealth * health->InitialHitPoints();
    if (tactic == Tactic::None) {
        if (hasCover) {
            tactic = Tactic::SeekCover;
        } else if ((wantCover || hurt) && coverCo.IsFinished() && flankCo.IsFinished() &&
                   (!coverFailed || GroundDistance(lastKnownPosition, coverFailedAt) > 3.0f)) {
            coverCo = StartCoroutine(CoverSearch());
        }
    }
    switch (tactic) {
        case Tactic::SeekCover:
            if (GroundDistance(here, coverPoint) < kArrived) {
                tactic = Tactic::InCover;
                tacticSince = now;
                if (!coverReported) {
                    coverReported = true;
                    ReportTactic("took cover");
                }
            } else {
                speedAmt = runSpeed;
                TravelToPoint(coverPoint);
            }
            return TacticMove::Hold;
        case Tactic::InCover:
            speedAmt = 0.0f;
            SetSpeed(0.0f);
            if (nav::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
            if (!HiddenFromPlayer(coverPoint)) {
                // The player moved round it: find another.
                hasCover = false;
                wantCover = true;
                tactic = Tactic::None;
                return TacticMove::Fight;
            }
            if (now > tacticSince + coverPeekDelay && !FlinchHoldsAim()) {
                tactic = Tactic::Peek;
                tacticSince = now;
                if (const kit::NpcGun* gun = NpcGunComponent.Get()) shotsAtPeek = gun->ShotsFired();
            }
            return TacticMove::Hold;
        case Tactic::Peek: {
            const kit::NpcGun* gun = NpcGunComponent.Get();
            if (gun && gun->ShotsFired() > shotsAtPeek && attackFinished) {
                tactic = Tactic::SeekCover;  // the burst is out: step back
                return TacticMove::Hold;
            }
            if (targetVisible && distance > shootRange) {
                // Too far to fire from here: leave this cover and close in.
                hasCover = false;
                wantCover = false;
                tactic = Tactic::None;
                return TacticMove::Fight;
            }
            if (!targetVisible) {
                if (GroundDistance(here, peekPoint) > kArrived && now < tacticSince + 6.0f) {
                    speedAmt = runSpeed;
                    TravelToPoint(peekPoint);
                    return TacticMove::Hold;
                }
                // Not there any more: the cover is given up and the search begins.
                hasCover = false;
                tactic = Tactic::None;
            }
            return TacticMove::Fight;
        }
        default:
            return TacticMove::Fight;
    }
}

AI::TacticMove AI::TacticalSearch() {
    if (!tactics || huntPlayer || !hasLastKnown || !(TargetIsPlayerBody() || TargetIsLeanPoint()))
        return TacticMove::Fight;
    const float now = world().time.Now();
    if (tactic != Tactic::Search && tactic != Tactic::LookAround) {
        tactic = Tactic::Search;
        searchGiveUp = now + kSearchGiveUpSeconds;
        ReportTactic("searching");
    }
    timeout = now + 1.0f;  // the search, not the memory, decides when he gives up
    if (tactic == Tactic::Search) {
        if (GroundDistance(transform().Position(), lastKnownPosition) > pickNextDestDist &&
            now < searchGiveUp) {
            speedAmt = runSpeed;
            TravelToPoint(lastKnownPosition);
            return TacticMove::Hold;
        }
        tactic = Tactic::LookAround;
        lookCo = StartCoroutine(LookAround());
        return TacticMove::Hold;
    }
    return lookCo.IsFinished() ? TacticMove::GiveUp : TacticMove::Hold;
}

void AI::ResetTactics() {
    StopCoroutine(coverCo);
    StopCoroutine(flankCo);
    StopCoroutine(lookCo);
    tactic = Tactic::None;
    hasCover = false;
    coverFailed = false;
    coverReported = false;
    wantCover = false;
    hasLastKnown = false;
    heardNoted = false;
    alerted = false;
    alertSent = false;
    flankTried = false;
    flanker = false;
    flankPath.clear();
    flankCorner = 0;
}

// ---------------------------------------------------------------- searches spread over frames

engine::Co AI::CoverSearch() {
    const math::Vector3 from = transform().Position();
    coverCandidates.clear();
    coverHidden.clear();
    for (int ring = 1; ring <= kCoverRings; ++ring) {
        const float radius = coverRadius * float(ring) / float(kCoverRings);
        for (int d = 0; d < kCoverDirections; ++d) {
            while (!TakeQueries(1)) co_await engine::NextFrame();
            const nav::NavMesh* mesh = MeshOf(world());
            if (!mesh) continue;
            const float angle =
                glm::radians(360.0f * (float(d) + 0.5f * float(ring % 2)) / float(kCoverDirections));
            const math::Vector3 sample =
                from + math::Vector3{std::sin(angle), 0.0f, std::cos(angle)} * radius;
            const std::optional<math::Vector3> p = mesh->FindNearest(sample, {1.0f, 2.0f, 1.0f});
            if (!p || GroundDistance(*p, sample) > kSnapSlack) continue;
            coverCandidates.push_back(*p);
            coverHidden.push_back(HiddenFromPlayer(*p));
        }
    }

    // The nearest hidden point he can run to, not closer to the player than he is.
    const math::Vector3 player = lastKnownPosition;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < coverCandidates.size(); ++i)
        if (coverHidden[i] && GroundDistance(coverCandidates[i], player) > 3.0f) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return GroundDistance(coverCandidates[a], from) < GroundDistance(coverCandidates[b], from);
    });
    for (std::size_t i : order) {
        while (!TakeQueries(2)) co_await engine::NextFrame();
        const nav::NavMesh* mesh = MeshOf(world());
        if (!mesh) break;
        const nav::NavPath path = mesh->FindPath(transform().Position(), coverCandidates[i]);
        if (!path.IsComplete() || path.Length() > 2.0f * coverRadius) continue;
        coverPoint = coverCandidates[i];
        // The edge: the seen point nearest the cover, else where he stood.
        peekPoint = from;
        float best = kPeekReach;
        for (std::size_t j = 0; j < coverCandidates.size(); ++j) {
            const float dj = GroundDistance(coverCandidates[j], coverPoint);
            if (!coverHidden[j] && dj < best) {
                best = dj;
                peekPoint = coverCandidates[j];
            }
        }
        hasCover = true;
        coverFailed = false;
        coverReported = false;
        wantCover = false;
        co_return;
    }
    coverFailed = true;
    coverFailedAt = player;
}

engine::Co AI::FlankSearch() {
    flankPath.clear();
    const math::Vector3 start = transform().Position();
    const math::Vector3 player = lastKnownPosition;
    math::Vector3 back{start.x - player.x, 0.0f, start.z - player.z};
    if (glm::length(back) < 1e-3f) co_return;
    back = glm::normalize(back);
    physics::QuerySettings settings;
    settings.includeTriggers = false;

    float bestCost = std::numeric_limits<float>::infinity();
    for (float radius : kFlankRadii) {
        for (float angle : kFlankAngles) {
            while (!TakeQueries(3)) co_await engine::NextFrame();
            const nav::NavMesh* mesh = MeshOf(world());
            if (!mesh) co_return;
            const math::Vector3 sample = player + Turned(back, angle) * radius;
            const std::optional<math::Vector3> end = mesh->FindNearest(sample, {1.0f, 2.0f, 1.0f});
            if (!end || GroundDistance(*end, sample) > kSnapSlack) continue;
            // From the end he must see where the player was.
            if (physics::Physics::Of(world()).Linecast(*end + math::kUp * eyeHeight,
                                                       player + math::kUp * eyeHeight, kCoverMask, nullptr,
                                                       settings))
                continue;
            const nav::NavPath path = mesh->FindPath(start, *end);
            if (!path.IsComplete()) continue;
            // The direct line is made costly: every metre of the path inside its corridor counts extra,
            // leaving out the first metres (he starts on the line) and the last (the player is on it).
            float inside = 0.0f;
            float along = 0.0f;
            const float total = path.Length();
            for (std::size_t k = 1; k < path.corners.size(); ++k) {
                const math::Vector3 a = path.corners[k - 1], b = path.corners[k];
                const float len = glm::distance(a, b);
                const int steps = std::max(1, int(std::ceil(len / 0.5f)));
                for (int s = 0; s < steps; ++s) {
                    const math::Vector3 q = a + (b - a) * ((float(s) + 0.5f) / float(steps));
                    const float at = along + len * (float(s) + 0.5f) / float(steps);
                    if (at > 3.0f && at < total - 3.0f &&
                        GroundDistanceToSegment(q, start, player) < kCorridorHalfWidth)
                        inside += len / float(steps);
                }
                along += len;
            }
            const float cost = total + kCorridorPenalty * inside;
            if (cost < bestCost) {
                bestCost = cost;
                flankPath = path.corners;
            }
        }
    }
    if (flankPath.empty()) co_return;  // the level offers no way round
    flankCorner = 1;
    tactic = Tactic::Flank;
    tacticSince = world().time.Now();
    ReportTactic("flanking");
}

engine::Co AI::LookAround() {
    speedAmt = 0.0f;
    SetSpeed(0.0f);
    if (nav::NavMeshAgent* a = agent.Get()) a->SetStopped(true);
    const float start = world().time.Now();
    const float baseYaw = math::EulerAngles(transform().Rotation()).y;
    // Left, right, and back to where he came looking.
    const float headings[] = {baseYaw + 70.0f, baseYaw - 70.0f, baseYaw};
    const float part = std::max(searchLookTime, 0.0f) / 3.0f;
    for (int i = 0; i < 3; ++i) {
        while (world().time.Now() < start + part * float(i + 1)) {
            float yaw = math::EulerAngles(transform().Rotation()).y;
            const float delta = std::remainder(headings[i] - yaw, 360.0f);
            const float turn =
                std::clamp(delta, -120.0f * world().time.DeltaTime(), 120.0f * world().time.DeltaTime());
            transform().SetEulerAngles({0.0f, yaw + turn, 0.0f});
            co_await engine::NextFrame();
        }
    }
}

// ---------------------------------------------------------------- debug drawing

void AI::DrawTactics() {
    engine::DebugDraw& draw = world().debugDraw;
    for (std::size_t i = 0; i < coverCandidates.size(); ++i)
        draw.DrawWireSphere(coverCandidates[i] + math::kUp * 0.1f, 0.15f,
                            coverHidden[i] ? kCoverHiddenColor : kCoverSeenColor);
    if (hasCover) {
        draw.DrawWireSphere(coverPoint + math::kUp * 0.1f, 0.4f, kCoverChosenColor);
        draw.DrawWireSphere(peekPoint + math::kUp * 0.1f, 0.3f, kPeekColor);
        draw.DrawLine(coverPoint + math::kUp * 0.1f, peekPoint + math::kUp * 0.1f, kPeekColor);
    }
    for (std::size_t i = 1; i < flankPath.size(); ++i)
        draw.DrawLine(flankPath[i - 1] + math::kUp * 0.2f, flankPath[i] + math::kUp * 0.2f, kFlankColor);
}

}  // namespace npc
