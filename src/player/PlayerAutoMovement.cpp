/*
 * Walks the player along the route with coroutines nested one inside the other. `GoToNextDest`
 * starts a leg; the leg lists its waypoints and awaits `GoToPositionCo` for each, which locks the
 * input, awaits the turn, then the run, and unlocks. Nothing here moves the player directly: the
 * code writes the look controller's yaw, the input values and the sprint flag, and watches the
 * position for arrival. `currentWaypoint` carries progress from leg to leg, and `lastLeg` chains
 * the legs so that they do not overlap. Objects can go between frames, so references are read
 * again after waits.
 */
#include "player/PlayerAutoMovement.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Reflect.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SpawnTrigger.h"
#include "platform/kit/WaypointRoute.h"
#include "player/SceneLookup.h"

namespace player {

namespace {
constexpr const char* k_playerObjectName = "FPS Player";
constexpr const char* k_playerWaypointsName = "PlayerWaypoints";
// Stand in for unusable scene values and match the initial values in the header, so change both
// places together.
constexpr float kDefaultLookSpeed = 0.5f;
constexpr float kDefaultDistanceThreshold = 1.5f;
}  // namespace

void PlayerAutoMovement::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerAutoMovement>(types, "PlayerAutoMovement")
        .Field("distanceThreshold", &PlayerAutoMovement::distanceThreshold)
        .Field("lookSpeed", &PlayerAutoMovement::lookSpeed)
        .Field("player", &PlayerAutoMovement::player)
        .Field("waypointRoute", &PlayerAutoMovement::waypointRoute)
        .Field("currentWaypoint", &PlayerAutoMovement::currentWaypoint)
        .Method("GoToNextDest", &PlayerAutoMovement::GoToNextDest)
        .Method("LookAtFirstDest", &PlayerAutoMovement::LookAtFirstDest);
}

// Missing objects are only logged here; `KitReady` checks again when a leg begins, so a reference
// set after waking still counts.
void PlayerAutoMovement::Awake() {
    // The named objects win; a reference from the scene data stays only when there is no such object.
    if (engine::GameObject* go = FindSceneObject(world(), k_playerObjectName))
        if (kit::PlayerCharacter* pc = go->GetComponent<kit::PlayerCharacter>()) player = pc;
    if (engine::GameObject* go = FindSceneObject(world(), k_playerWaypointsName))
        if (kit::WaypointRoute* route = go->GetComponent<kit::WaypointRoute>()) waypointRoute = route;
    if (!player)
        world().log.Error(gameObject().Path() + ": PlayerAutoMovement found no PlayerCharacter on \"" +
                          k_playerObjectName + "\"");
    if (!waypointRoute)
        world().log.Error(gameObject().Path() + ": PlayerAutoMovement found no WaypointRoute on \"" +
                          k_playerWaypointsName + "\"");
}

// Gathers everything missing into one message, for example "the player has no InputLocks
// PlayerMover; there is no route". The leg and `GoToPositionCo` call it before they dereference
// the route or the player's parts.
bool PlayerAutoMovement::KitReady(const char* step) const {
    std::string missing;
    const kit::PlayerCharacter* pc = player.Get();
    if (!pc) {
        missing = "there is no player";
    } else {
        if (!pc->Locks()) missing += " InputLocks";
        if (!pc->Look()) missing += " LookController";
        if (!pc->Mover()) missing += " PlayerMover";
        if (!missing.empty()) missing = "the player has no" + missing;
    }
    if (!waypointRoute) missing += std::string(missing.empty() ? "" : "; ") + "there is no route";
    if (missing.empty()) return true;
    world().log.Error(gameObject().Path() + ": PlayerAutoMovement " + step + " cannot walk: " + missing);
    return false;
}

// NaN fails the comparison and infinity fails `isfinite`, so both get the default as well;
// `LookAtDestCo` divides by the result.
float PlayerAutoMovement::UsableSpeed(float speed) const {
    if (speed > 0.0f && std::isfinite(speed)) return speed;
    // A speed of 0 would make the turn endless, with the player locked for good.
    world().log.Error(gameObject().Path() + ": PlayerAutoMovement turning speed " + std::to_string(speed) +
                      " is not above 0; turning at " + std::to_string(kDefaultLookSpeed) +
                      " turns per second");
    return kDefaultLookSpeed;
}

void PlayerAutoMovement::GoToNextDest(float delay) {
    if (!std::isfinite(delay)) {
        world().log.Error(gameObject().Path() +
                          ": PlayerAutoMovement GoToNextDest delay is not a number; using 0");
        delay = 0.0f;
    }
    lastLeg = StartCoroutine(GoToNextDestCo(delay));
}

// The waypoint's position is taken once, at the call. The turn is not recorded in `lastLeg`, so a
// leg does not wait for it.
void PlayerAutoMovement::LookAtFirstDest() {
    const kit::WaypointRoute* route = waypointRoute.Get();
    const std::optional<math::Vector3> first = route ? route->PositionAt(0) : std::nullopt;
    if (!first) {
        world().log.Error(gameObject().Path() +
                          ": PlayerAutoMovement LookAtFirstDest: the route has no waypoint 0");
        return;
    }
    StartCoroutine(LookAtDestCo(*first, lookSpeed));
}

engine::Co PlayerAutoMovement::GoToNextDestCo(float delay) {
    // Two legs at once would both count every waypoint they reach and skip a wave position, so a leg
    // asked for early waits for the one before. This first step runs inside StartCoroutine, before
    // GoToNextDest records this leg: `lastLeg` is still the leg before it.
    const engine::Coroutine before = lastLeg;
    // The delay counts from the request, not from the end of the leg before: with a delay of 3
    // seconds and 5 seconds left of that leg, this one starts after 5 seconds, not 8.
    co_await engine::WaitSeconds(delay);
    if (!before.IsFinished()) co_await before;
    if (!KitReady("GoToNextDest")) co_return;

    if (currentWaypoint < 0) {
        world().log.Error(gameObject().Path() + ": PlayerAutoMovement currentWaypoint " +
                          std::to_string(currentWaypoint) + " is below 0; starting from waypoint 0");
        currentWaypoint = 0;
    }
    // The whole leg is listed up front because `currentWaypoint` moves while it runs. On a
    // six-waypoint route with triggers on 2 and 5, the first leg lists 0, 1, 2 and leaves
    // `currentWaypoint` at 3; the second lists 3, 4, 5 and leaves it at 5, the last index, so a
    // third would list only 5.
    std::vector<engine::Ref<engine::GameObject>> destinations;
    const int first = currentWaypoint;
    for (int i = first; i < waypointRoute->Count(); ++i) {
        engine::GameObject* w = waypointRoute->At(i);
        destinations.emplace_back(w);
        if (w && w->GetComponent<kit::SpawnTrigger>()) break;
    }

    for (std::size_t k = 0; k < destinations.size(); ++k) {
        engine::GameObject* w = destinations[k].Get();
        if (!w) {
            // Passed over like a reached waypoint, so that the route goes on past the hole.
            world().log.Error(gameObject().Path() + ": PlayerAutoMovement: waypoint " +
                              std::to_string(first + int(k)) + " of the player route is missing; skipped");
            if (waypointRoute && currentWaypoint < waypointRoute->Count() - 1) ++currentWaypoint;
            continue;
        }
        co_await GoToPositionCo(w->transform().Position());
    }
}

// The three locks and the hidden crosshair are undone only at the end, so both awaited steps have
// to finish; that is why they replace a speed or threshold that would never let them end.
engine::Co PlayerAutoMovement::GoToPositionCo(math::Vector3 dest) {
    if (!KitReady("GoToPosition")) co_return;
    kit::InputLocks* locks = player->Locks();
    locks->LockLook();
    locks->LockMove();
    locks->LockFire();
    player->SetCrosshair(false);

    co_await LookAtDestCo(dest, lookSpeed);
    co_await MoveCo(dest);

    // Fetched again: the player may have gone while the walk waited.
    if (kit::PlayerCharacter* pc = player.Get()) {
        if (kit::InputLocks* l = pc->Locks()) {
            l->UnlockLook();
            l->UnlockMove();
            l->UnlockFire();
        }
        pc->SetCrosshair(true);
    }
    if (waypointRoute && currentWaypoint < waypointRoute->Count() - 1) ++currentWaypoint;
}

engine::Co PlayerAutoMovement::LookAtDestCo(math::Vector3 dest, float speed) {
    speed = UsableSpeed(speed);
    kit::PlayerCharacter* pc = player.Get();
    kit::LookController* look = pc ? pc->Look() : nullptr;
    if (!look) {
        world().log.Error(gameObject().Path() +
                          ": PlayerAutoMovement cannot turn: the player has no LookController");
        co_return;
    }
    look->smooth = false;
    look->Snap();
    // `MoveCo` leaves both values set on arrival, so they are cleared here; otherwise the player
    // would go on running during the turn to the next waypoint.
    if (kit::InputLocks* in = pc->Locks()) {
        in->moveForward = 0.0f;
        in->sprintHold = false;
    }

    const engine::Transform& lookTransform = look->transform();
    const math::Vector3 lookPos = dest - lookTransform.Position();
    const math::Vector3 desiredRotation = math::EulerAngles(math::LookRotation(lookPos, math::kUp));
    const float startingX = look->yaw;
    // The turn is the shortest signed one, added to the controller's own yaw. Facing 350 degrees
    // with 10 wanted, the change is +20; a yaw of 350 goes to 370, and at 0.5 turns per second
    // that takes 20 / 180, about 0.11 seconds.
    const float deltaX = math::DeltaAngle(lookTransform.EulerAngles().y, desiredRotation.y);
    const float targetX = startingX + deltaX;
    float timer = 0.0f;
    const float duration = std::fabs(deltaX) / (speed * 360.0f);

    const engine::Ref<kit::LookController> lookRef(look);
    for (;;) {
        kit::LookController* lc = lookRef.Get();
        if (!lc) co_return;
        // Strictly later than `duration`, so even a turn of 0 degrees takes at least one frame.
        // The last step writes the exact target, since the timer seldom lands on it.
        if (timer > duration) {
            lc->yaw = targetX;
            lc->smooth = true;
            co_return;
        }
        // Already facing it (duration 0): the yaw is at its target from the first step.
        const float fraction = duration > 0.0f ? timer / duration : 1.0f;
        lc->yaw = math::LerpAngle(startingX, targetX, fraction);
        timer += world().time.DeltaTime();
        co_await engine::EndOfFrame();
    }
}

engine::Co PlayerAutoMovement::MoveCo(math::Vector3 dest) {
    kit::PlayerCharacter* pc = player.Get();
    kit::InputLocks* in = pc ? pc->Locks() : nullptr;
    if (!in) {
        world().log.Error(gameObject().Path() +
                          ": PlayerAutoMovement cannot run: the player has no InputLocks");
        co_return;
    }
    in->moveForward = 1.0f;
    in->sprintHold = true;

    float threshold = distanceThreshold;
    if (!(threshold >= 0.0f) || !std::isfinite(threshold)) {
        // A negative distance could never be reached and would keep the player locked for good.
        world().log.Error(gameObject().Path() + ": PlayerAutoMovement distanceThreshold " +
                          std::to_string(threshold) + " is below 0; using " +
                          std::to_string(kDefaultDistanceThreshold));
        threshold = kDefaultDistanceThreshold;
    }
    for (;;) {
        pc = player.Get();
        if (!pc) co_return;
        // Written as a negation so that a distance that is not a number ends the run instead of
        // prolonging it; exactly `threshold` away counts as arrived.
        if (!(math::Distance(pc->transform().Position(), dest) > threshold)) co_return;
        if (kit::PlayerMover* mover = pc->Mover()) mover->sprint = true;
        co_await engine::EndOfFrame();
    }
}

}  // namespace player
