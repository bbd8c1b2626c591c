/*
 * Keeps one body in the collision scene in step with each usable collider, and answers queries and
 * trigger checks from those bodies. Attach and Detach maintain the list of live colliders, while
 * Sync compares a collider with what its link last recorded and passes on only the differences.
 * Queries first sync what moved, then ask the scene and translate body ids back to colliders. Once
 * per frame UpdateTriggers compares the overlaps found now with those recorded in `inside`, and
 * Deliver updates that record while it calls the listeners. Listeners may enable, disable or
 * destroy colliders, so changes are collected before any listener runs.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/math/NumberText.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FieldText.h"
#include "platform/physics/ITriggerListener.h"

namespace physics {

namespace {

// Bit-for-bit equality: a NaN compares equal to itself, so a broken value is reported once instead
// of counting as a change at every query.
template <class T>
bool SameBits(const T& a, const T& b) {
    // The comparison is stricter than ==: 0.0 and -0.0 count as different, which costs one
    // needless sync but misses no change. T must have no padding bytes, since their content would
    // be compared too.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The version catches a change that leaves both sizes and source address alike, such as a SetMesh
// with new data of the same length.
bool SameKey(const ShapeKey& a, const ShapeKey& b) {
    return SameBits(a.values, b.values) && a.source == b.source && a.version == b.version;
}

// True when the transforms from `t` up to its root still have the local poses recorded in `chain`.
// The world pose is a function of those local poses alone, so which objects the parents are does not
// matter: a reparenting that changes nothing in the chain changes nothing in the world either.
bool ChainMatches(const engine::Transform& t, const std::vector<TransformLevel>& chain) {
    const engine::Transform* level = &t;
    for (const TransformLevel& saved : chain) {
        // The chain has become shorter than the recorded one, for example after the object was
        // moved from a parent to the root.
        if (level == nullptr) return false;
        if (!SameBits(level->LocalPosition(), saved.position) ||
            !SameBits(level->LocalRotation(), saved.rotation) ||
            !SameBits(level->LocalScale(), saved.scale)) {
            return false;
        }
        level = level->Parent();
    }
    // Levels left over mean the chain has grown: with two recorded levels and three now, `level`
    // still points at the third, so the world pose has to be worked out again.
    return level == nullptr;
}

// Records the levels from the transform itself up to the root, the same order in which
// ChainMatches walks them.
void Snapshot(const engine::Transform& t, std::vector<TransformLevel>& chain) {
    chain.clear();
    for (const engine::Transform* level = &t; level != nullptr; level = level->Parent()) {
        chain.push_back({level->LocalPosition(), level->LocalRotation(), level->LocalScale()});
    }
}

bool Contains(const std::vector<BodyId>& sorted, BodyId id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// Keeps the list ascending and free of duplicates, which Contains and the comparison of whole
// lists in UpdateTriggers rely on.
void InsertSorted(std::vector<BodyId>& sorted, BodyId id) {
    auto at = std::lower_bound(sorted.begin(), sorted.end(), id);
    if (at == sorted.end() || *at != id) sorted.insert(at, id);
}

// The result tells whether the id was there; Deliver uses it to drop an exit that has already been
// delivered.
bool EraseSorted(std::vector<BodyId>& sorted, BodyId id) {
    auto at = std::lower_bound(sorted.begin(), sorted.end(), id);
    if (at == sorted.end() || *at != id) return false;
    sorted.erase(at);
    return true;
}

bool LiveLess(const Collider* a, const Collider* b) {
    return a->InstanceId() < b->InstanceId();
}

}  // namespace

// The scene's changes below are made to bodies this manager owns, with values checked first; a refusal
// would already be in the log through the scene's error sink, so their results are not read again.
Physics::Physics(engine::World& world)
    : world(world), scene([&world](std::string_view line) { world.log.Error(line); }) {
    // The hook captures `this`, so the destructor has to remove it before the service is gone.
    hookId = world.AddFrameHook(engine::FramePhase::Navigation, [this] { UpdateTriggers(); });
}

Physics::~Physics() {
    world.RemoveFrameHook(hookId);
}

// Returns the installed service or creates it, so a second call for the same world does not make a
// second scene.
Physics& Physics::Of(engine::World& world) {
    if (Physics* existing = world.GetService<Physics>()) return *existing;
    return world.SetService(std::make_unique<Physics>(world));
}

Physics* Physics::Find(const engine::World& world) {
    return world.GetService<Physics>();
}

// ---------------------------------------------------------------- colliders

void Physics::Attach(Collider& c) {
    ColliderLink& link = c.link;
    if (link.isLive) return;
    link.isLive = true;
    // Forces the next Sync to treat the collider as moved, since its transform may have changed
    // while it was out of `live` and nobody synced it.
    link.synced = false;
    // Inserted by instance id rather than appended: a collider created early but enabled late
    // still takes its place in creation order, and Detach can find it by binary search.
    live.insert(std::upper_bound(live.begin(), live.end(), &c, LiveLess), &c);
    liveOn[&c.transform()].push_back(&c);
    Sync(c);
}

// Works in a fixed order: the collider leaves `live` and the queries first, and the exits are
// delivered last. A listener that makes a query or detaches something else then already finds this
// collider gone. A second call returns at once, because isLive is cleared before anything else.
void Physics::Detach(Collider& c, bool tell) {
    ColliderLink& link = c.link;
    if (!link.isLive) return;
    link.isLive = false;
    auto at = std::lower_bound(live.begin(), live.end(), &c, LiveLess);
    if (at != live.end() && *at == &c) live.erase(at);
    if (auto on = liveOn.find(&c.transform()); on != liveOn.end()) {
        std::erase(on->second, &c);
        // An emptied entry is removed, so `liveOn` holds no key for a transform without live
        // colliders.
        if (on->second.empty()) liveOn.erase(on);
    }
    const BodyId id = c.InstanceId();
    if (link.isInQueries) {
        (void)scene.SetEnabled(id, false);
        // The body itself stays in the scene, only disabled; Sync enables it again after the next
        // Attach, and Forget is what removes it.
        link.isInQueries = false;
        NoteTriggerChange(c);
    }
    link.bounds = {};
    // The next trigger check after coming back must test everything, as the old answer no longer
    // holds.
    link.insideKnown = false;

    // Every overlap it was part of ends now, while both colliders still exist.
    if (!tell) {
        // The quiet path erases the records on both sides without events: this id from other
        // triggers, then this collider's own list.
        for (Collider* trigger : live) EraseSorted(trigger->link.inside, id);
        link.inside.clear();
        return;
    }
    // The exits come from two sides: triggers that hold this collider, and, if it is a trigger
    // itself, the colliders it holds. `inside` is left as it is here, because Deliver sends an
    // exit only if it can still erase the entry.
    std::vector<TriggerEvent> exits;
    for (Collider* trigger : live) {
        if (Contains(trigger->link.inside, id)) exits.push_back({trigger, &c, false});
    }
    for (BodyId other : link.inside) {
        auto it = bodies.find(other);
        if (it != bodies.end()) exits.push_back({&c, it->second, false});
    }
    Deliver(exits);
    // Whatever the listeners did, nothing may stay recorded as inside this collider.
    link.inside.clear();
}

// Detach runs first, since the exits look colliders up in `bodies` and the entry is erased here.
void Physics::Forget(Collider& c, bool tell) {
    Detach(c, tell);
    const BodyId id = c.InstanceId();
    if (c.link.hasBody) {
        (void)scene.RemoveBody(id);
        bodies.erase(id);
        c.link.hasBody = false;
    }
    if (auto it = ignored.find(id); it != ignored.end()) {
        for (BodyId partner : it->second) {
            // Pairs are stored in both directions, so the id is also taken out of each partner's
            // set. Otherwise the partners would keep an id whose collider is gone.
            if (auto p = ignored.find(partner); p != ignored.end()) p->second.erase(id);
        }
        ignored.erase(it);
    }
}

// Logs a problem when its text changes, not at every sync. An empty text clears the memory, so a
// collider that breaks, is repaired and breaks again in the same way is logged twice.
void Physics::Report(const Collider& c, std::string& last, const std::string& problem) {
    if (problem == last) return;
    last = problem;
    if (problem.empty()) return;
    const std::string type = c.TypeName().empty() ? std::string("collider") : c.TypeName();
    world.log.Error("physics: " + type + " on " + c.gameObject().Path() + ": " + problem +
                    "; it takes no part in queries until this is fixed");
}

// Brings the body up to date in stages: detect changes, rebuild the shape if needed, compute the
// pose, then add the body or pass on the differences. The link records what was last seen, so an
// unchanged collider leaves at the first comparison without touching the scene.
void Physics::Sync(Collider& c) {
    ColliderLink& link = c.link;
    if (!link.isLive) return;
    const engine::Transform& t = c.transform();
    ShapeKey key;
    c.FillShapeKey(key);
    const bool moved = !link.synced || !ChainMatches(t, link.chain);
    const int layer = c.gameObject().Layer();
    if (!moved && SameKey(key, link.key) && link.keyValid && layer == link.layer &&
        c.isTrigger == link.isTrigger) {
        return;
    }

    const BodyId id = c.InstanceId();
    // Without a move the scale cannot have changed, so the last built one stands in and the lossy
    // scale is not worked out again.
    math::Vector3 scale = link.builtScale;
    if (moved) {
        Snapshot(t, link.chain);
        scale = t.LossyScale();
    }

    // The shape is rebuilt only when its settings or the scale changed: a mesh rebuilds its tree.
    const bool reshape = !link.keyValid || !SameKey(key, link.key) || !SameBits(scale, link.builtScale);
    // Moving or turning an object leaves this empty and only sets a pose; scaling it from 1 to 2
    // fills it with a new shape.
    std::optional<Shape> shape;
    if (reshape) {
        // Stored before the checks, so settings that turn out bad are also remembered and not
        // checked again until they or the scale change.
        link.key = key;
        link.builtScale = scale;
        link.keyValid = true;
        std::string problem;
        const engine::FieldProblem fields = c.HasShapeData() ? c.Problem() : engine::FieldProblem{};
        if (!c.HasShapeData()) {
            // Nothing to build yet: out of the queries, and nothing to report.
        } else if (!fields.IsEmpty()) {
            problem = fields.field + " " + fields.message;
        } else if (!detail::IsFinite(scale)) {
            problem = "its lossy scale is not finite: " + math::VectorText(scale);
        } else {
            // Reached only after Problem returned nothing, which ScaledShape needs: for a mesh,
            // its indices have been checked by then.
            shape = c.ScaledShape(scale);
            // What remains is a zero scale on some axis: nothing there to hit, and nothing to report.
            if (!shape->Problem().empty()) shape.reset();
        }
        link.shapeOk = shape.has_value();
        Report(c, link.shapeProblem, problem);
    }

    // Filled only in the branch below; a sync that changes just the layer or trigger flag leaves
    // it unset and must not pass it to the scene.
    Pose pose;
    if (moved || reshape) {
        // A reshape also needs a new pose, because the local centre is one of the collider's own
        // settings and can change while the transform stays still.
        pose.position = t.TransformPoint(c.LocalCenter());
        pose.rotation = t.Rotation() * c.LocalTurn();
        // A rotation of nearly zero length cannot be normalised to a usable turn, so it is refused
        // along with infinities and NaN.
        link.poseOk = detail::IsFinite(pose.position) && detail::IsFinite(pose.rotation) &&
                      glm::length(pose.rotation) > 1e-6f;
        Report(c, link.poseProblem,
               link.poseOk
                   ? std::string()
                   : "its transform is not finite (position " + math::VectorText(pose.position) + ")");
    }

    // Compared before the link is overwritten just below; swapping the order would make both flags
    // false every time.
    const bool layerChanged = layer != link.layer;
    const bool triggerChanged = c.isTrigger != link.isTrigger;
    link.layer = layer;
    link.isTrigger = c.isTrigger;
    link.synced = true;

    if (!link.shapeOk || !link.poseOk) {
        // A collider that turned bad keeps its body, disabled. Once its values are good again, the
        // same body is given the new shape and pose and switched back on.
        if (link.isInQueries) {
            (void)scene.SetEnabled(id, false);
            link.isInQueries = false;
            NoteTriggerChange(c);
        }
        link.bounds = {};
        return;
    }
    // Also covers a return to the queries with nothing else changed, as triggers it stands in must
    // test it again.
    if (moved || reshape || layerChanged || triggerChanged || !link.isInQueries) NoteTriggerChange(c);
    if (triggerChanged) link.insideKnown = false;
    // Both flags can only have turned good in a sync that rebuilt the shape or moved, so `pose` is
    // fresh whenever the body is (re)entered below.
    if (!link.hasBody) {
        BodyDesc desc;
        // The shape may be missing here even though it is good: if it was built while the pose was
        // bad, no body was added, and a later move brings a pose but no reshape. It is then built
        // again.
        desc.shape = shape ? std::move(*shape) : c.ScaledShape(scale);
        desc.pose = pose;
        desc.layer = layer;
        desc.isTrigger = c.isTrigger;
        if (!scene.AddBody(id, std::move(desc))) {
            // A refused body counts as a bad shape, so later syncs do not try again until the
            // settings or scale change.
            link.shapeOk = false;
            return;
        }
        link.hasBody = true;
        link.isInQueries = true;
        bodies[id] = &c;
        // Pairs made before this body existed could not be given to the scene then, so they are
        // applied now.
        ApplyIgnorePairs(id);
    } else {
        // The changes go in before the body is enabled, so it does not come back with an old
        // shape, pose or layer.
        if (shape) (void)scene.SetShape(id, std::move(*shape));
        if (moved || reshape) (void)scene.SetPose(id, pose);
        if (layerChanged) (void)scene.SetLayer(id, layer);
        if (triggerChanged) (void)scene.SetTrigger(id, c.isTrigger);
        if (!link.isInQueries) {
            (void)scene.SetEnabled(id, true);
            link.isInQueries = true;
        }
    }
    link.bounds = BoundsOf(*scene.FindBody(id));
}

void Physics::SyncTransforms() {
    // Taken only to empty the world's list: every live collider is synced below anyway, and the
    // next query need not walk these transforms again.
    world.TakeChangedTransforms(moved);
    for (Collider* c : live) Sync(*c);
}

// Costs as much as the changed subtrees, not the number of colliders. The list is taken even when
// no collider is live; nothing is lost, because Attach syncs a collider in full.
void Physics::SyncMoved() {
    world.TakeChangedTransforms(moved);
    if (moved.empty() || liveOn.empty()) return;
    // A changed transform moves its whole subtree; one under another changed one is covered by it.
    std::sort(moved.begin(), moved.end());
    // If a parent and its child both changed, the child is skipped here, since the walk from the
    // parent reaches it. Without this test, a chain of n changed transforms would have its lower
    // part walked up to n times.
    for (engine::Transform* top : moved) {
        bool covered = false;
        for (const engine::Transform* up = top->Parent(); up != nullptr && !covered; up = up->Parent())
            covered = std::binary_search(moved.begin(), moved.end(), up);
        if (covered) continue;
        // Walks the subtree with an explicit stack instead of recursion, so a deep hierarchy does
        // not use up the call stack.
        walk.assign(1, top);
        while (!walk.empty()) {
            engine::Transform* t = walk.back();
            walk.pop_back();
            if (auto on = liveOn.find(t); on != liveOn.end()) {
                // Sync calls nothing outside the service, so the list stays put.
                for (Collider* c : on->second) Sync(*c);
            }
            for (int i = 0; i < t->ChildCount(); ++i) walk.push_back(t->GetChild(i));
        }
    }
}

// Catches fields written directly, which do not mark a transform as changed and so escape
// SyncMoved.
void Physics::SyncSettings() {
    for (Collider* c : live) {
        ShapeKey key;
        c->FillShapeKey(key);
        if (!c->link.keyValid || !SameKey(key, c->link.key) || c->isTrigger != c->link.isTrigger) Sync(*c);
    }
}

void Physics::NoteTriggerChange(Collider& c) {
    // The flag keeps an id from being listed twice when a collider changes several times between
    // two checks.
    if (c.link.changedForTriggers) return;
    c.link.changedForTriggers = true;
    changedForTriggers.push_back(c.InstanceId());
}

std::vector<Collider*> Physics::CollidersInQueries() {
    SyncTransforms();
    std::vector<Collider*> out;
    for (Collider* c : live) {
        if (c->link.isInQueries) out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------- pairs

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) {
        world.log.Error("physics: IgnoreCollision: a collider cannot be paired with itself (" +
                        a.gameObject().Path() + ")");
        return;
    }
    if (a.IsDestroyed() || b.IsDestroyed()) {
        world.log.Error("physics: IgnoreCollision: a destroyed collider cannot be paired");
        return;
    }
    const BodyId ida = a.InstanceId(), idb = b.InstanceId();
    if (ignore) {
        // Stored in both directions so that a lookup from either collider finds the pair and
        // Forget can reach every partner.
        ignored[ida].insert(idb);
        ignored[idb].insert(ida);
    } else {
        if (auto it = ignored.find(ida); it != ignored.end()) it->second.erase(idb);
        if (auto it = ignored.find(idb); it != ignored.end()) it->second.erase(ida);
    }
    // The scene can pair only bodies it has. If one is still missing, the entry in `ignored` waits
    // for ApplyIgnorePairs.
    if (a.link.hasBody && b.link.hasBody) (void)scene.IgnoreCollision(ida, idb, ignore);
    // Each side's overlaps with the other are to be tested anew.
    a.link.insideKnown = false;
    b.link.insideKnown = false;
    NoteTriggerChange(a);
    NoteTriggerChange(b);
}

bool Physics::IsCollisionIgnored(const Collider& a, const Collider& b) const {
    auto it = ignored.find(a.InstanceId());
    return it != ignored.end() && it->second.contains(b.InstanceId());
}

// Partners without a body are passed over; when such a partner gets its own body, the same call
// from its side applies the pair.
void Physics::ApplyIgnorePairs(BodyId id) {
    auto it = ignored.find(id);
    if (it == ignored.end()) return;
    for (BodyId partner : it->second) {
        if (bodies.contains(partner)) (void)scene.IgnoreCollision(id, partner, true);
    }
}

// ---------------------------------------------------------------- queries

QueryOptions Physics::Options(const QuerySettings& settings) const {
    QueryOptions options;
    options.includeTriggers = settings.includeTriggers;
    // A query made from a collider does not find that collider itself; its instance id doubles as
    // its body id.
    if (settings.from != nullptr) options.ignoreBody = settings.from->InstanceId();
    return options;
}

bool Physics::IsSkipped(const QuerySettings& settings, BodyId body) const {
    // The scene skips the partners of a body it knows; a collider that never joined the queries has
    // no body yet, so its pairs are applied here.
    if (settings.from == nullptr || settings.from->link.hasBody) return false;
    auto it = ignored.find(settings.from->InstanceId());
    return it != ignored.end() && it->second.contains(body);
}

RaycastHit Physics::Translate(const BodyHit& hit) const {
    RaycastHit out;
    // Every body of the scene belongs to a collider in `bodies`.
    Collider* c = bodies.at(hit.body);
    out.collider = c;
    out.gameObject = &c->gameObject();
    out.point = hit.point;
    out.normal = hit.normal;
    out.distance = hit.distance;
    return out;
}

// Filtering keeps the order of the scene's hits, so the first element is still the nearest.
std::vector<RaycastHit> Physics::TranslateAll(const std::vector<BodyHit>& hits,
                                              const QuerySettings& settings) const {
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (const BodyHit& hit : hits) {
        if (!IsSkipped(settings, hit.body)) out.push_back(Translate(hit));
    }
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const math::Vector3& origin, const math::Vector3& direction,
                                            float maxDistance, std::uint32_t layerMask,
                                            const QuerySettings& settings) {
    SyncMoved();
    return TranslateAll(scene.RaycastAll(origin, direction, maxDistance, layerMask, Options(settings)),
                        settings);
}

std::vector<RaycastHit> Physics::RaycastUntil(const math::Vector3& origin, const math::Vector3& direction,
                                              float maxDistance, std::uint32_t layerMask,
                                              const std::function<bool(const RaycastHit&)>& ends,
                                              const QuerySettings& settings, float endsBy) {
    SyncMoved();
    // A hit that will be filtered out must not end the cast. If `ends` accepted a skipped partner,
    // the list would stop in front of the hit the caller was looking for.
    auto bodyEnds = [&](const BodyHit& hit) {
        return !IsSkipped(settings, hit.body) && ends(Translate(hit));
    };
    return TranslateAll(
        scene.RaycastUntil(origin, direction, maxDistance, layerMask, bodyEnds, Options(settings), endsBy),
        settings);
}

bool Physics::Raycast(const math::Vector3& origin, const math::Vector3& direction, float maxDistance,
                      std::uint32_t layerMask, RaycastHit* hit, const QuerySettings& settings) {
    SyncMoved();
    if (settings.from != nullptr && !settings.from->link.hasBody) {
        // Rare: pairs of a collider without a body can only be filtered from the full list.
        std::vector<RaycastHit> all = RaycastAll(origin, direction, maxDistance, layerMask, settings);
        if (all.empty()) return false;
        if (hit != nullptr) *hit = all.front();
        return true;
    }
    std::optional<BodyHit> nearest =
        scene.Raycast(origin, direction, maxDistance, layerMask, Options(settings));
    if (!nearest) return false;
    if (hit != nullptr) *hit = Translate(*nearest);
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const math::Vector3& origin, float radius,
                                               const math::Vector3& direction, float maxDistance,
                                               std::uint32_t layerMask, const QuerySettings& settings) {
    SyncMoved();
    return TranslateAll(
        scene.SphereCastAll(origin, radius, direction, maxDistance, layerMask, Options(settings)), settings);
}

bool Physics::Linecast(const math::Vector3& from, const math::Vector3& to, std::uint32_t layerMask,
                       RaycastHit* hit, const QuerySettings& settings) {
    SyncMoved();
    if (settings.from != nullptr && !settings.from->link.hasBody) {
        const math::Vector3 segment = to - from;
        // The segment serves as direction and its length as range: from (0,0,0) to (3,4,0) the ray
        // runs 5 metres and ends at `to`.
        std::vector<RaycastHit> all = RaycastAll(from, segment, glm::length(segment), layerMask, settings);
        if (all.empty()) return false;
        if (hit != nullptr) *hit = all.front();
        return true;
    }
    std::optional<BodyHit> nearest = scene.Linecast(from, to, layerMask, Options(settings));
    if (!nearest) return false;
    if (hit != nullptr) *hit = Translate(*nearest);
    return true;
}

std::vector<Collider*> Physics::OverlapSphere(const math::Vector3& center, float radius,
                                              std::uint32_t layerMask, const QuerySettings& settings) {
    SyncMoved();
    std::vector<Collider*> out;
    for (BodyId id : scene.OverlapSphere(center, radius, layerMask, Options(settings))) {
        if (!IsSkipped(settings, id)) out.push_back(bodies.at(id));
    }
    return out;
}

// ---------------------------------------------------------------- triggers

bool Physics::CanTrigger(const Collider& trigger) const {
    // Uses the link's isInQueries, which Detach clears before it delivers anything, so a trigger
    // being switched off cannot receive new enters.
    return trigger.link.isInQueries && trigger.isTrigger && trigger.Kind() != ShapeKind::Mesh;
}

void Physics::UpdateTriggers() {
    // A collider whose isTrigger was just cleared still counts while it holds something, as those
    // overlaps are owed their exits.
    const bool anyTrigger = std::any_of(
        live.begin(), live.end(), [](const Collider* c) { return c->isTrigger || !c->link.inside.empty(); });
    // Both syncs come before any overlap test, so that the tests see the current shapes and poses
    // and the list of changed colliders is complete.
    SyncSettings();
    SyncMoved();
    if (!anyTrigger) {
        for (BodyId id : changedForTriggers)
            if (auto it = bodies.find(id); it != bodies.end()) it->second->link.changedForTriggers = false;
        changedForTriggers.clear();
        return;
    }

    // Work out every change first: nothing below calls out of the service, so `live` stays put.
    std::vector<TriggerEvent> events;
    QueryOptions options;
    options.includeTriggers = false;
    options.includeMeshes = false;
    for (Collider* trigger : live) {
        ColliderLink& link = trigger->link;
        std::vector<BodyId> now;
        // One that can no longer trigger keeps an empty list, which turns everything it held into
        // exits.
        if (CanTrigger(*trigger)) now = OverlapsOf(*trigger, options);
        if (now == link.inside) continue;
        // With 3 and 7 inside and 7 and 9 found now, 3 gets an exit, 9 an enter, and 7 nothing.
        // `inside` is not touched here; Deliver changes it event by event.
        for (BodyId gone : link.inside) {
            if (!Contains(now, gone)) events.push_back({trigger, bodies.at(gone), false});
        }
        for (BodyId came : now) {
            if (!Contains(link.inside, came)) events.push_back({trigger, bodies.at(came), true});
        }
    }
    for (BodyId id : changedForTriggers)
        if (auto it = bodies.find(id); it != bodies.end()) it->second->link.changedForTriggers = false;
    // Emptied before Deliver, because listeners may disable or move colliders, and what they
    // change has to stay listed for the next check.
    changedForTriggers.clear();
    Deliver(events);
}

// Must accept the same colliders as the full test in OverlapsOf; if the two rules differed, an
// overlap would start or end merely because the other path was taken.
bool Physics::CountsForTrigger(const Collider& trigger, const Collider& other) const {
    // What the full test's filter and own-object rule let through.
    return other.link.isInQueries && !other.link.isTrigger && other.Kind() != ShapeKind::Mesh &&
           &other.gameObject() != &trigger.gameObject() && !IsCollisionIgnored(trigger, other);
}

std::vector<BodyId> Physics::OverlapsOf(Collider& trigger, const QueryOptions& options) {
    ColliderLink& link = trigger.link;
    const BodyId id = trigger.InstanceId();
    if (!link.insideKnown || link.changedForTriggers) {
        QueryOptions own = options;
        // Leaves out the trigger itself and, through the scene, its ignored partners. Other
        // colliders on the same object are removed afterwards, since the scene knows nothing of
        // game objects.
        own.ignoreBody = id;
        std::vector<BodyId> now = scene.OverlapBody(id, kAllLayers, own);
        const engine::GameObject* object = &trigger.gameObject();
        std::erase_if(now, [&](BodyId other) { return &bodies.at(other)->gameObject() == object; });
        link.insideKnown = true;
        return now;
    }
    // Nothing about the trigger changed: only pairs with a changed collider can have a new answer.
    std::vector<BodyId> now = link.inside;
    for (BodyId other : changedForTriggers) {
        if (other == id) continue;
        auto it = bodies.find(other);
        const bool touches =
            it != bodies.end() && CountsForTrigger(trigger, *it->second) && scene.Touches(id, other);
        if (touches)
            InsertSorted(now, other);
        else
            EraseSorted(now, other);
    }
    return now;
}

// May be entered again from within itself: a listener that disables a collider leads to Detach,
// which delivers its exits at once. Each event is therefore checked against the present state
// rather than the state when it was collected.
void Physics::Deliver(std::vector<TriggerEvent>& events) {
    for (TriggerEvent& event : events) {
        Collider* trigger = event.trigger.Get();
        Collider* other = event.other.Get();
        if (trigger == nullptr || other == nullptr) continue;
        // `inside` changes as each event is delivered, not before, so that a listener that switches
        // a collider off in the middle of the list sees a matching exit for every enter it heard and
        // none for an enter it has not heard yet.
        const BodyId otherId = other->InstanceId();
        if (event.isEnter) {
            // An earlier listener may have switched off either side since the overlap was found;
            // such an enter is dropped without being recorded, so no exit follows it.
            if (!CanTrigger(*trigger) || !other->link.isInQueries) continue;
            // Recorded before the listeners run, so that one that disables the other collider in
            // OnTriggerEnter causes a matching exit.
            InsertSorted(trigger->link.inside, otherId);
        } else if (!EraseSorted(trigger->link.inside, otherId)) {
            continue;
        }
        // Listeners are gathered first: one may add or destroy components of the object.
        std::vector<engine::Ref<engine::Component>> listeners;
        // Holding Refs rather than plain pointers lets the loop below notice a listener that an
        // earlier one destroyed.
        for (const auto& component : trigger->gameObject().Components()) {
            if (dynamic_cast<ITriggerListener*>(component.get()) != nullptr)
                listeners.emplace_back(component.get());
        }
        for (const engine::Ref<engine::Component>& ref : listeners) {
            engine::Component* component = ref.Get();
            // Fetched again for each listener, as the previous one may have destroyed the other
            // collider; the remaining listeners then have nothing to be told about.
            other = event.other.Get();
            if (other == nullptr) break;
            if (component == nullptr || !component->IsActiveAndEnabled()) continue;
            auto* listener = dynamic_cast<ITriggerListener*>(component);
            if (event.isEnter) {
                listener->OnTriggerEnter(*other);
            } else {
                listener->OnTriggerExit(*other);
            }
        }
    }
}

}  // namespace physics
