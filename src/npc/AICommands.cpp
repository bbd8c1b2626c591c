// Orders from outside (the player's use command, faction changes) and the debug markers.
#include <cmath>

#include "npc/AI.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"

namespace npc {

namespace {
/// Seconds within which use presses count as one burst (ignored for following, counted for the joke).
constexpr float kQuickPress = 0.5f;
/// Every layer but "ignore ray casts" (2): what a plain cast tests against.
constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

const math::Vector4 kYellow{1.0f, 0.92f, 0.016f, 1.0f};
const math::Vector4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const math::Vector4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
}  // namespace

void AI::Say(const audio::AudioClip* clip) {
    audio::AudioSource* voice = vocalFx.Get();
    if (!voice) return;
    voice->clip = clip;
    voice->pitch = world().random.Range(0.94f, 1.0f);
    voice->spatialBlend = 1.0f;
    if (clip) voice->PlayOneShot(clip);
}

void AI::CommandNPC() {
    engine::World& w = world();
    const float now = w.time.Now();

    // A. Follow me / stay here.
    if (factionNum == 1 && followOnUse && now > commandedTime + kQuickPress) {
        orderedMove = false;
        cancelRotate = false;
        commandedTime = now;
        const engine::GameObject* body = PlayerBody();
        if (attackFinished && !turning && body)
            rotateCo = StartCoroutine(RotateTowards(body->transform().Position(), 10.0f, 2.0f, false));
        const bool jokeSilent = !jokeFx || jokePlaying + jokeFx->Length() < now;
        if (followPlayer) {
            if ((stayFx1 || stayFx2) && jokeSilent) Say(w.random.Value() > 0.5f ? stayFx1 : stayFx2);
            startPosition = transform().Position();
            followPlayer = false;
        } else {
            if ((followFx1 || followFx2) && jokeSilent) Say(w.random.Value() > 0.5f ? followFx1 : followFx2);
            followPlayer = true;
        }
    }

    // B. The joke after many quick presses.
    if (jokeFx && factionNum == 1 && followOnUse) {
        if (jokeCount == 0) talkedTime = now;
        if (now < talkedTime + kQuickPress) {
            talkedTime = now;
            ++jokeCount;
            if (jokeCount > jokeActivate) {
                Say(jokeFx2 ? (w.random.Value() > 0.5f ? jokeFx : jokeFx2) : jokeFx);
                jokePlaying = now;
                jokeCount = 0;
            }
        } else {
            jokeCount = 0;
        }
    }
}

void AI::ChangeFaction(int factionChange) {
    target = nullptr;
    factionNum = factionChange;
}

void AI::OnDrawGizmos() {
    if (!drawDebugGizmos) return;
    engine::DebugDraw& draw = world().debugDraw;
    const engine::Transform& t = transform();
    const math::Vector3 p = t.Position();
    const math::Vector3 e = p + t.Up() * eyeHeight;

    draw.DrawWireSphere(p, 0.2f, kYellow);
    draw.DrawWireSphere(p + math::Vector3{0.0f, eyeHeight, 0.0f}, 0.2f, kRed);

    // The eye sits inside the NPC's own body, which a cast starting there must not count (the
    // collision queries do report a body whose rounded top the ray starts in, when it heads down).
    bool lineBlocked = false;
    const math::Vector3 segment = lastVisibleTargetPosition - e;
    const float length = glm::length(segment);
    if (length > 0.0f && std::isfinite(length))
        for (const physics::RaycastHit& hit :
             physics::Physics::Of(world()).RaycastAll(e, segment, length, kDefaultRaycastLayers))
            if (const engine::GameObject* go = hit.gameObject.Get(); go && !go->transform().IsChildOf(t)) {
                lineBlocked = true;
                break;
            }
    const math::Vector4& sightColor = lineBlocked ? kRed : kGreen;
    draw.DrawLine(e, lastVisibleTargetPosition, sightColor);
    draw.DrawWireSphere(lastVisibleTargetPosition, 0.2f, sightColor);

    if (const engine::GameObject* tg = target.Get())
        draw.DrawLine(e, tg->transform().Position() + t.Up() * targetEyeHeight, kYellow);

    draw.DrawWireSphere(p + t.Forward() * 0.6f + t.Up() * eyeHeight, 0.2f, kGreen);

    if (tactics) DrawTactics();
}

}  // namespace npc
