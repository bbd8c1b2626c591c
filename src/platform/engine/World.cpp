/*
 * Runs the world: it owns the objects, steps the frame and swaps scenes. Step takes components
 * through Start, Update, LateUpdate and OnGUI in a fixed order, with hooks and the scheduler in
 * between, and leaves deferred destruction, scene loading and the freeing of memory to the end.
 * Callbacks may create, destroy or switch off anything, so lists are walked by index or from
 * copies, removed entries become null, and destroyed objects keep their memory until
 * FreeGraveyard. The flags awoken, started and enableDelivered keep each component's callbacks in
 * order and free of repeats.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Template.h"

namespace engine {

struct ComponentOrder {
    // Execution order first, then creation order.
    static bool Less(const Component* a, const Component* b) {
        // Creation numbers differ, so the order has no ties: order -10 with number 7 runs before
        // order 0 with number 3, and that one before order 0 with number 4.
        return a->order != b->order ? a->order < b->order : a->seq < b->seq;
    }
};

namespace {
bool OrderLess(const Component* a, const Component* b) {
    return ComponentOrder::Less(a, b);
}
}  // namespace

World::World() : resources(*this), scheduler(time), activeScene(std::make_unique<Scene>("Untitled", -1)) {
    // Objects only wake in a live scene. Both are live from the start, so objects created before
    // the first scene load wake as usual.
    activeScene->live = true;
    persistentScene.live = true;
    scene_loader::RegisterJsonLoader(*this);
}

World::~World() {
    // Objects first (their OnDisable/OnDestroy may still use services), then sequences, then services.
    auto destroyRoots = [this](Scene& s) {
        // A copy, because DestroyImmediate takes each root out of the scene's own list.
        const std::vector<GameObject*> roots = s.roots;
        for (GameObject* go : roots) DestroyImmediate(go);
    };
    destroyRoots(*activeScene);
    destroyRoots(persistentScene);
    // Catches objects that hang under neither scene's roots. They are collected first because
    // DestroyImmediate erases from `objects` during the loop.
    std::vector<GameObject*> strays;
    for (auto& [ptr, go] : objects) strays.push_back(go.get());
    for (GameObject* go : strays)
        if (!go->IsDestroyed() && !go->transform().Parent()) DestroyImmediate(go);
    // Runs the destructors of objects and components while the services still exist; the services
    // then go last to first.
    FreeGraveyard();
    while (!services.empty()) services.pop_back();
}

// ---------------------------------------------------------------- frames

void World::Step(double realSeconds) {
    // The clocks move first, so the whole frame sees the same time.
    time.Advance(realSeconds);
    debugDraw.Clear();
    input.BeginFrame();
    RunHooks(FramePhase::Input);

    // Before the Update phase, so a component gets Start before its first Update. One added during
    // Update starts in the next frame.
    RunPendingStarts();

    RunPhase(updates, &Component::Update, Component::kNoUpdate);

    scheduler.ResumeTimed();
    RunHooks(FramePhase::Navigation);

    RunPhase(lateUpdates, &Component::LateUpdate, Component::kNoLateUpdate);

    RunHooks(FramePhase::Draw);
    RunPhase(guis, &Component::OnGUI, Component::kNoGUI);

    scheduler.ResumeEndOfFrame();
    // Only after the end-of-frame sequences, so an object given to Destroy during the frame still
    // exists for them.
    ProcessDeferredDestroys();

    // A scene change waits until the phases are over, so no list walk has the old scene pulled
    // from under it.
    if (pendingLoad) {
        PendingLoad load = *pendingLoad;
        // Cleared before loading, so a load requested by an Awake of the new scene is kept for the
        // next frame and not wiped.
        pendingLoad.reset();
        // A failure is logged and kept for LastLoadError; the running scene stays.
        const Result<void> loaded = load.index >= 0 ? LoadSceneNow(load.index) : LoadSceneNow(load.name);
        (void)loaded;
        // Handles what the load itself passed to Destroy, such as objects given up in an Awake.
        ProcessDeferredDestroys();
    }
    RunHooks(FramePhase::EndOfFrame);
    // Must stay last: until here, code of this frame may still hold pointers to destroyed objects.
    FreeGraveyard();
}

void World::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void World::RunSeconds(double seconds) {
    // Rounds up to whole frames. The small subtraction absorbs rounding errors: a quotient a hair
    // above 6 gives 6 frames, not 7, while 6.5 still gives 7.
    const int frames = int(std::ceil(seconds / fixedStep - 1e-9));
    RunFrames(frames);
}

int World::AddFrameHook(FramePhase phase, std::function<void()> fn) {
    hooks.push_back(Hook{nextHookId, phase, std::move(fn)});
    return nextHookId++;
}

void World::RemoveFrameHook(int id) {
    // Only empties the entry, since RunHooks may be walking the list by index and erasing would
    // shift it. An unknown id does nothing.
    for (Hook& h : hooks)
        if (h.id == id) h.fn = nullptr;
}

void World::RunHooks(FramePhase phase) {
    // The size is read on every turn, so a hook added for this phase by a running hook still runs
    // in this pass.
    for (std::size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].phase == phase && hooks[i].fn) {
            // The copy also keeps the callable alive when the hook removes itself while it runs.
            auto fn = hooks[i].fn;  // a hook may add hooks
            fn();
        }
    std::erase_if(hooks, [](const Hook& h) { return !h.fn; });
}

void World::RunPendingStarts() {
    if (startQueue.empty()) return;
    std::vector<Component*> batch;
    // The queue is emptied up front: components queued by a Start land in the new queue and wait
    // for the next frame.
    batch.swap(startQueue);
    std::stable_sort(batch.begin(), batch.end(), OrderLess);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Component* c = batch[i];
        if (!c) continue;  // destroyed meanwhile
        if (c->started) continue;
        // An object already given to Destroy gets no Start in its last frame.
        if (c->owner->pendingDestroy) {
            c->startQueued = false;
            continue;
        }
        if (!c->enabled || !c->owner->activeInHierarchy) {
            // Enabling it or activating its object queues it again: it starts then.
            c->startQueued = false;
            continue;
        }
        // Set before the call: SetRunnable needs it, and QueueStart then ignores the component if
        // its own Start switches it off and on.
        c->started = true;
        c->startQueued = false;
        SetRunnable(*c);
        // A Start may destroy components of this batch: DestroyComponentNow clears their slot here.
        startBatch = &batch;
        c->Start();
        startBatch = nullptr;
    }
}

// Folds waiting components into the sorted list. Holes go first, because OrderLess reads through
// both pointers. With orders 0, 5 in the list and 3, -1 waiting, the result is -1, 0, 3, 5.
void World::Merge(OrderedList& list, std::uint8_t unusedBit) {
    if (list.holes > 0) {
        std::erase(list.items, nullptr);
        list.holes = 0;
    }
    if (list.pending.empty()) return;
    // Drops components destroyed while waiting (null) and those already known not to use this
    // phase.
    std::erase_if(list.pending,
                  [unusedBit](const Component* c) { return !c || (c->phasesUnused & unusedBit); });
    std::stable_sort(list.pending.begin(), list.pending.end(), OrderLess);
    // insert returns the first new element, which is where the two sorted halves meet for
    // inplace_merge.
    const auto middle = list.items.insert(list.items.end(), list.pending.begin(), list.pending.end());
    std::inplace_merge(list.items.begin(), middle, list.items.end(), OrderLess);
    list.pending.clear();
}

void World::RunPhase(OrderedList& list, void (Component::*phase)(), std::uint8_t unusedBit) {
    // The full list is brought up to date too. Its bit is 0, which matches no flag, so no
    // component is dropped from it as unused.
    Merge(ordered, 0);
    Merge(list, unusedBit);
    // Components added meanwhile wait in `pending`, removed ones leave a hole: the list does not move.
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        Component* c = list.items[i];
        // Read right before the call, so a component switched off or destroyed by an earlier one
        // in this phase is skipped.
        if (!c || !c->runnable) continue;
        (c->*phase)();
        // If the component destroyed itself in the call, its slot may be null and counted already;
        // the comparison prevents counting that hole twice.
        if ((c->phasesUnused & unusedBit) && list.items[i] == c) {
            list.items[i] = nullptr;
            ++list.holes;
        }
    }
}

// Stores the answer that RunPhase reads for each component. It has to be brought up to date
// whenever one of these conditions changes.
void World::SetRunnable(Component& c) {
    c.runnable = c.started && c.enabled && c.owner->activeInHierarchy && !c.IsDestroyed();
}

void World::DeliverEnable(Component& c) {
    if (!c.enabled || c.enableDelivered) return;
    // Set before the call, so a component that disables itself inside OnEnable still gets its
    // OnDisable.
    c.enableDelivered = true;
    c.OnEnable();
}

void World::QueueStart(Component& c) {
    // Keeps a component from being queued twice, or again after it has started.
    if (c.IsDestroyed() || c.started || c.startQueued) return;
    c.startQueued = true;
    startQueue.push_back(&c);
}

void World::DeliverDisable(Component& c) {
    // OnDisable goes only to a component that had OnEnable, so the two alternate.
    if (!c.enableDelivered) return;
    c.enableDelivered = false;
    c.OnDisable();
}

// ---------------------------------------------------------------- objects

void World::NoteTransformChanged(Transform& t) {
    if (t.changedSlot >= 0) return;
    // The slot is the index in the list, which lets UnlistChangedTransform remove the entry
    // without a search.
    t.changedSlot = int(changedTransforms.size());
    changedTransforms.push_back(&t);
}

// Fills the gap with the last entry: removing A from A, B, C leaves C, B, and C's slot becomes 0.
// The list's order is not kept.
void World::UnlistChangedTransform(Transform& t) {
    if (t.changedSlot < 0) return;
    Transform* last = changedTransforms.back();
    changedTransforms[std::size_t(t.changedSlot)] = last;
    last->changedSlot = t.changedSlot;
    changedTransforms.pop_back();
    // Must come last: when t is itself the last entry, the line that updates `last` has just
    // written its old slot back.
    t.changedSlot = -1;
}

void World::TakeChangedTransforms(std::vector<Transform*>& out) {
    out.clear();
    // The swap hands the caller's old buffer to the world for reuse. Resetting the slots lets the
    // next change of these transforms be listed again.
    out.swap(changedTransforms);
    for (Transform* t : out) t->changedSlot = -1;
}

// Creates the object asleep and links it to its parent. A root is not entered in the scene's root
// list here; the caller does that.
GameObject* World::NewObject(const std::string& name, Scene* scene, GameObject* parent) {
    auto go = std::make_unique<GameObject>(*this, name);
    GameObject* raw = go.get();
    objects.emplace(raw, std::move(go));
    raw->scene = scene;
    if (parent) {
        raw->tr.parent = &parent->tr;
        parent->tr.children.push_back(&raw->tr);
    }
    return raw;
}

GameObject* World::CreateGameObject(const std::string& name, GameObject* parent) {
    Scene* scene = parent ? parent->scene : activeScene.get();
    GameObject* go = NewObject(name, scene, parent);
    // Before activation, so the object is already among the roots when its components wake.
    if (!parent) scene->roots.push_back(go);
    ActivateIfLive(*go);
    return go;
}

void World::ActivateIfLive(GameObject& go) {
    if (!go.activeSelf || go.IsDestroyed()) return;
    Transform* p = go.tr.parent;
    // A child follows its parent; a root follows its scene. Objects of a scene that is still being
    // built therefore stay asleep.
    const bool parentActive = p ? p->owner.activeInHierarchy : (go.scene && go.scene->live);
    if (parentActive && !go.activeInHierarchy) ActivateTree(go);
}

void World::AttachComponent(GameObject& go, std::unique_ptr<Component> c, const TypeInfo* info) {
    Component* raw = c.get();
    raw->owner = &go;
    raw->typeInfo = info;
    raw->order = raw->ExecutionOrder();
    // Order and number must be set before the component is listed, since Merge sorts by them.
    raw->seq = nextComponentSeq++;
    go.components.push_back(std::move(c));
    ++hierarchyVersion;
    // Every component enters all phase lists; those that turn out not to use a phase are dropped
    // later by Merge or RunPhase.
    for (OrderedList* list : {&ordered, &updates, &lateUpdates, &guis}) list->pending.push_back(raw);
    // On an inactive object nothing is called now; WakeComponents does it when the object becomes
    // active.
    if (go.activeInHierarchy) {
        raw->awoken = true;
        raw->Awake();
        // The component's own Awake may have destroyed it or switched its object off.
        if (raw->IsDestroyed() || !go.activeInHierarchy) return;
        DeliverEnable(*raw);
        QueueStart(*raw);
    }
}

void World::ActivateTree(GameObject& go) {
    ActivateTrees({&go});
}

// Works in two passes: the first marks each tree active and records its objects, the second wakes
// them in that order, parents before children.
void World::ActivateTrees(const std::vector<GameObject*>& tops) {
    // The whole of what comes alive is active before any of it wakes, so an Awake or OnEnable can
    // find the objects of the same activation (a scene's other objects, its own children).
    ++hierarchyVersion;
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack;
    for (GameObject* top : tops) {
        if (!top || top->IsDestroyed() || top->activeInHierarchy) continue;
        stack.push_back(top);
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->activeInHierarchy = true;
            // After the object's flag is set, because SetRunnable reads it. Components that
            // started earlier can run again at once.
            for (const auto& c : g->components) SetRunnable(*c);
            order.push_back(g);
            // Children in reverse onto the stack: they come out first to last (depth first, in order).
            const std::vector<Transform*>& children = g->tr.children;
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                GameObject& cg = (*it)->owner;
                if (!cg.IsDestroyed() && cg.activeSelf && !cg.activeInHierarchy) stack.push_back(&cg);
            }
        }
    }
    for (GameObject* g : order) {
        // Something woken earlier may have switched this one off or destroyed it.
        if (g->IsDestroyed() || !g->activeInHierarchy) continue;
        WakeComponents(*g);
    }
}

void World::WakeComponents(GameObject& go) {
    // By index, since an Awake may add components and move the vector. An added one has already
    // been woken by AttachComponent, and the flags keep this loop from repeating it.
    for (std::size_t i = 0; i < go.components.size(); ++i) {
        Component* c = go.components[i].get();
        if (c->IsDestroyed()) continue;
        // Awake comes once in a component's life; later activations bring only OnEnable.
        if (!c->awoken) {
            c->awoken = true;
            c->Awake();
        }
        if (!go.activeInHierarchy || go.IsDestroyed()) return;  // the Awake turned it off or destroyed it
        if (c->IsDestroyed()) continue;
        if (c->enabled && !c->enableDelivered) {
            DeliverEnable(*c);
            if (!go.activeInHierarchy || go.IsDestroyed()) return;
        }
        // Disabled components are queued too. RunPendingStarts drops them, and enabling them
        // queues them again.
        QueueStart(*c);
    }
}

void World::DeactivateTree(GameObject& go) {
    go.activeInHierarchy = false;
    ++hierarchyVersion;
    // All components stop being runnable before the first OnDisable runs.
    for (const auto& c : go.components) c->runnable = false;
    for (std::size_t i = 0; i < go.components.size(); ++i) {
        Component* c = go.components[i].get();
        if (c->IsDestroyed()) continue;
        // Deactivating the object stops its components' sequences; SetComponentEnabled makes no
        // such call when it disables a single component.
        scheduler.StopSequences(*c);
        DeliverDisable(*c);
    }
    // A copy, because an OnDisable may move or remove children during the loop.
    const std::vector<Transform*> children = go.tr.children;
    for (Transform* child : children)
        if (child->owner.activeInHierarchy) DeactivateTree(child->owner);
}

void World::SetObjectActive(GameObject& go, bool on) {
    if (go.activeSelf == on || go.IsDestroyed()) return;
    go.activeSelf = on;
    if (on) {
        // Under an inactive parent only activeSelf changes; the object wakes when the parent does.
        ActivateIfLive(go);
    } else if (go.activeInHierarchy) {
        DeactivateTree(go);
    }
}

void World::SetComponentEnabled(Component& c, bool on) {
    if (c.enabled == on || c.IsDestroyed()) return;
    c.enabled = on;
    SetRunnable(c);
    // A component that has not woken gets no callback here. WakeComponents reads `enabled` later
    // and delivers OnEnable then.
    if (!c.owner->activeInHierarchy || !c.awoken) return;
    if (on) {
        DeliverEnable(c);
        QueueStart(c);
    } else {
        DeliverDisable(c);
    }
}

bool World::Reparent(GameObject& go, GameObject* newParent, bool worldPositionStays) {
    if (go.IsDestroyed() || (newParent && newParent->IsDestroyed())) return false;
    // The world pose has to be read before detaching, as it depends on the old parent.
    const math::Vector3 pos = go.tr.Position();
    const math::Quaternion rot = go.tr.Rotation();
    const math::Vector3 scale = go.tr.LossyScale();
    const bool wasActive = go.activeInHierarchy;
    DetachFromParent(go);
    // Needed even if the local values end up the same: the new parent alone changes the world
    // pose, and the setters list nothing when the bits are equal.
    go.tr.Touch();
    ++hierarchyVersion;
    // Without a new parent the object stays in its own scene and goes to the end of its roots.
    Scene* newScene = newParent ? newParent->scene : (go.scene ? go.scene : activeScene.get());
    if (newParent) {
        go.tr.parent = &newParent->tr;
        newParent->tr.children.push_back(&go.tr);
    } else {
        newScene->roots.push_back(&go);
    }
    if (newScene != go.scene) SetSceneRecursive(go, newScene);
    if (worldPositionStays) {
        go.tr.SetPosition(pos);
        go.tr.SetRotation(rot);
        const math::Vector3 parentScale = newParent ? newParent->tr.LossyScale() : math::Vector3(1.0f);
        // Divides the new parent's scale out: world scale 6 under a parent of scale 2 gives local
        // 3. Under a parent of scale 0 no value fits, so 6 itself is kept.
        auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
        go.tr.SetLocalScale({safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                             safeDiv(scale.z, parentScale.z)});
    }
    // Moving under an inactive parent deactivates, under an active one activates.
    Transform* p = go.tr.parent;
    const bool parentActive = p ? p->owner.activeInHierarchy : (go.scene && go.scene->live);
    const bool nowActive = go.activeSelf && parentActive;
    // Only a real change of state triggers callbacks; moving between two active parents calls
    // neither OnDisable nor OnEnable.
    if (wasActive && !nowActive) DeactivateTree(go);
    if (!wasActive && nowActive) ActivateTree(go);
    return true;
}

void World::DetachFromParent(GameObject& go) {
    // An object is listed either under its parent or among its scene's roots, so only one list
    // needs cleaning.
    if (Transform* p = go.tr.parent) {
        std::erase(p->children, &go.tr);
        go.tr.parent = nullptr;
    } else if (go.scene) {
        std::erase(go.scene->roots, &go);
    }
}

void World::SetSceneRecursive(GameObject& go, Scene* scene) {
    go.scene = scene;
    for (Transform* c : go.tr.children) SetSceneRecursive(c->owner, scene);
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go || go->IsDestroyed()) return;
    // The whole tree moves, not just `go`: a child cannot outlive its scene while its root is
    // destroyed with it.
    GameObject& root = go->tr.Root().owner;
    if (root.scene == &persistentScene) return;
    DetachFromParent(root);
    ++hierarchyVersion;
    persistentScene.roots.push_back(&root);
    // Only the scene pointers change. Nothing is switched off and on, so no component callbacks
    // run.
    SetSceneRecursive(root, &persistentScene);
}

GameObject* World::Instantiate(const Template* tpl, GameObject* parent) {
    return Spawn(tpl, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const Template* tpl, const math::Vector3& position,
                               const math::Quaternion& rotation, GameObject* parent) {
    return Spawn(tpl, parent, &position, &rotation);
}

GameObject* World::Spawn(const Template* tpl, GameObject* parent, const math::Vector3* position,
                         const math::Quaternion* rotation) {
    if (!tpl) {
        log.Error("Instantiate: no template given");
        return nullptr;
    }
    Scene* scene = parent ? parent->scene : activeScene.get();
    const Result<GameObject*> built = scene_loader::BuildTemplateInstance(*this, *tpl, scene, parent);
    if (!built) {
        log.Error(built.Error());
        return nullptr;
    }
    GameObject* root = built.Value();
    if (!parent) scene->roots.push_back(root);
    // The pose is set before activation, so Awake and OnEnable already see it. Without a position
    // or rotation the built one stays.
    if (position) root->tr.SetPosition(*position);
    if (rotation) root->tr.SetRotation(*rotation);
    ActivateIfLive(*root);
    return root;
}

void World::Destroy(Object* target) {
    if (!target || target->IsDestroyed()) return;
    // The mark stops RunPendingStarts from starting components of this object. Otherwise the
    // object stays active until the end of the frame.
    if (auto* go = dynamic_cast<GameObject*>(target)) go->pendingDestroy = true;
    // A handle is stored instead of a pointer, because the object may be destroyed by other means
    // before the queue is worked off.
    deferredDestroys.push_back(target->Handle());
}

void World::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused) return;
    applicationPaused = paused;
    time.SetBackgroundHeld(paused);
    input.tap.Report({TappedInput::Source::Pause, paused ? 1 : 0, 0, 0.0f, 0.0f, {}, false});
    // May be called from inside a frame loop: walk the lists by index and leave their order alone.
    auto tell = [paused](Component* c) {
        if (c && c->awoken && c->enabled && c->owner->activeInHierarchy) c->OnApplicationPause(paused);
    };
    for (std::size_t i = 0; i < ordered.items.size(); ++i) tell(ordered.items[i]);
    // Components attached since the last merge are found only in `pending`, so both lists are
    // walked. Null slots are skipped by `tell`.
    for (std::size_t i = 0; i < ordered.pending.size(); ++i) tell(ordered.pending[i]);
}

// A component goes alone; an object goes with its whole subtree. For an object, OnDisable runs
// through the active tree first, then OnDestroy, and only then is it taken from its parent or
// scene.
void World::DestroyImmediate(Object* target) {
    if (!target || target->IsDestroyed()) return;
    if (auto* c = dynamic_cast<Component*>(target)) {
        DestroyComponentNow(*c);
        return;
    }
    auto* go = dynamic_cast<GameObject*>(target);
    if (!go) return;  // assets belong to the resource loader
    go->pendingDestroy = true;
    ++hierarchyVersion;
    if (go->activeInHierarchy) DeactivateTree(*go);
    DestroyTree(*go);
    DetachFromParent(*go);
    // Move the memory of the whole subtree to the graveyard; it is freed at the end of the frame, so a
    // caller still inside a method of a destroyed component stays safe.
    std::vector<GameObject*> subtree{go};
    // The list grows while it is walked, which gathers all descendants. This works because only
    // the top was detached; links inside the subtree are intact.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->tr.children) subtree.push_back(&c->owner);
    for (GameObject* g : subtree) {
        auto it = objects.find(g);
        if (it != objects.end()) {
            // Ownership moves to the graveyard, so the raw pointers stay valid for the rest of the
            // frame.
            deadObjects.push_back(std::move(it->second));
            objects.erase(it);
        }
    }
}

void World::DestroyTree(GameObject& go) {
    for (std::size_t i = 0; i < go.components.size(); ++i) {
        Component* c = go.components[i].get();
        if (c->IsDestroyed()) continue;
        scheduler.StopAll(*c);
        // A component that never woke is removed without OnDestroy.
        if (c->awoken) c->OnDestroy();
        RemoveFromOrdered(*c);
        // Released after OnDestroy, so the component can still be used through its handle in that
        // call.
        c->ReleaseHandle();
    }
    const std::vector<Transform*> children = go.tr.children;
    for (Transform* child : children)
        if (!child->owner.IsDestroyed()) {
            // Marked before the descent, so no Start reaches a child whose tree is being
            // destroyed.
            child->owner.pendingDestroy = true;
            DestroyTree(child->owner);
        }
    go.ReleaseHandle();
}

void World::DestroyComponentNow(Component& c) {
    DeliverDisable(c);
    // The OnDisable just delivered may already have destroyed this component.
    if (c.IsDestroyed()) return;
    ++hierarchyVersion;
    scheduler.StopAll(c);
    if (c.awoken) c.OnDestroy();
    RemoveFromOrdered(c);
    c.ReleaseHandle();
    // The component stays in its owner's vector until FreeGraveyard, so loops over the components
    // and its own running methods are not disturbed.
    ownersWithDeadComponents.push_back(c.owner);
}

// Replaces the entry with null instead of erasing it, since RunPhase may be walking the list.
// Merge closes the holes later.
void World::Unlist(OrderedList& list, Component& c, std::uint8_t unusedBit) {
    if (c.phasesUnused & unusedBit) return;  // RunPhase took it out already
    for (Component*& p : list.pending)
        if (p == &c) {
            p = nullptr;
            // Holes in `pending` are not counted, because Merge filters that list whenever it has
            // entries.
            return;
        }
    auto range = std::equal_range(list.items.begin(), list.items.end(), &c,
                                  [](const Component* a, const Component* b) {
                                      // Null has no order to compare, so it counts as equal to
                                      // everything.
                                      if (!a || !b) return false;
                                      return OrderLess(a, b);
                                  });
    bool found = false;
    for (auto it = range.first; it != range.second; ++it)
        if (*it == &c) {
            *it = nullptr;
            found = true;
        }
    if (!found)  // null slots can confuse the binary search; fall back to a scan
        for (Component*& p : list.items)
            if (p == &c) {
                p = nullptr;
                found = true;
            }
    if (found) ++list.holes;
}

void World::RemoveFromOrdered(Component& c) {
    c.runnable = false;
    Unlist(ordered, c, 0);
    Unlist(updates, c, Component::kNoUpdate);
    Unlist(lateUpdates, c, Component::kNoLateUpdate);
    Unlist(guis, c, Component::kNoGUI);
    // The flag is set while the component waits in the queue or in the batch being started, so
    // otherwise both searches can be skipped.
    if (c.startQueued) {
        std::erase(startQueue, &c);
        if (startBatch)
            for (Component*& p : *startBatch)
                if (p == &c) p = nullptr;
        c.startQueued = false;
    }
}

void World::ProcessDeferredDestroys() {
    // An OnDestroy may call Destroy again. Those entries collect in the emptied queue and are
    // handled by the next round, until none are left.
    while (!deferredDestroys.empty()) {
        std::vector<std::shared_ptr<ObjectHandle>> batch;
        batch.swap(deferredDestroys);
        for (const auto& h : batch)
            if (h->object) DestroyImmediate(h->object);
    }
}

void World::FreeGraveyard() {
    for (GameObject* go : ownersWithDeadComponents) {
        // Looks up the address only, without reading through it. An owner listed twice is
        // harmless, as the second pass finds nothing to remove.
        if (objects.find(go) == objects.end()) continue;  // the object itself is in the graveyard
        std::vector<std::unique_ptr<Component>> keep;
        for (auto& c : go->components)
            if (!c->IsDestroyed()) keep.push_back(std::move(c));
        go->components = std::move(keep);
    }
    ownersWithDeadComponents.clear();
    deadObjects.clear();
}

GameObject* World::Find(const std::string& nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    const bool isPath = nameOrPath.find('/') != std::string::npos;
    // The active scene is searched first, so its objects win over persistent ones of the same
    // name. Inactive objects are not returned.
    for (const Scene* s : {static_cast<const Scene*>(activeScene.get()), &persistentScene}) {
        if (isPath) {
            // A leading slash is dropped but still makes it a path: "/Player" matches only roots,
            // while "Player" matches at any depth.
            std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
            const std::size_t slash = path.find('/');
            const std::string first = path.substr(0, slash);
            for (GameObject* root : s->roots) {
                if (root->Name() != first) continue;
                Transform* t = slash == std::string::npos ? &root->tr : root->tr.Find(path.substr(slash + 1));
                // An inactive match does not end the search; another root of the same name may
                // still lead to an active one.
                if (t && t->owner.activeInHierarchy) return &t->owner;
            }
        } else {
            GameObject* found = nullptr;
            std::function<bool(GameObject&)> visit = [&](GameObject& go) {
                // Below an inactive object nothing is active, so its whole subtree can be skipped.
                if (!go.activeInHierarchy) return false;
                if (go.Name() == nameOrPath) {
                    found = &go;
                    return true;
                }
                for (Transform* c : go.tr.children)
                    if (visit(c->owner)) return true;
                return false;
            };
            for (GameObject* root : s->roots)
                if (visit(*root)) return found;
        }
    }
    return nullptr;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    // Passes the std::function through the untyped context pointer. The adapter returns false each
    // time, so the walk visits everything.
    VisitObjects(
        [](void* f, GameObject& go) {
            (*static_cast<const std::function<void(GameObject&)>*>(f))(go);
            return false;
        },
        const_cast<std::function<void(GameObject&)>*>(&fn), includeInactive);
}

bool World::VisitObjects(ObjectVisitor visit, void* context, bool includeInactive) const {
    // Depth first with one stack instead of a call per object: an object's children are taken as they
    // stand right after it was visited (so a visit may add or remove children), the roots of each
    // scene as they stand when that scene's turn comes.
    std::vector<GameObject*> stack;
    for (const Scene* s : {static_cast<const Scene*>(activeScene.get()), &persistentScene}) {
        // Pushed in reverse, so the first root is popped first.
        stack.assign(s->roots.rbegin(), s->roots.rend());
        while (!stack.empty()) {
            GameObject& go = *stack.back();
            stack.pop_back();
            // Checked when popped, not when pushed, since a visit in between may have destroyed or
            // switched off the object. Skipping it skips its children too.
            if (go.IsDestroyed() || (!includeInactive && !go.activeInHierarchy)) continue;
            if (visit(context, go)) return true;
            for (auto c = go.tr.children.rbegin(); c != go.tr.children.rend(); ++c)
                stack.push_back(&(*c)->owner);
        }
    }
    return false;
}

// ---------------------------------------------------------------- scenes

void World::SetContentRoot(const std::string& folder) {
    resources.SetRoot(folder);
    ReloadBuildList();
}

bool World::ReloadBuildList() {
    // Emptied before reading, so after a failure the list is empty and does not keep the names of
    // an earlier folder.
    buildList.clear();
    const std::string file = resources.Root() + "/build-list.json";
    const Result<nlohmann::json> read = scene_loader::ReadJsonFile(file);
    if (!read) {
        log.Error(read.Error());
        return false;
    }
    const nlohmann::json& data = read.Value();
    if (!data.is_object() || !data.contains("scenes") || !data["scenes"].is_array()) {
        log.Error(file + ": expected an object with an array \"scenes\" of scene names");
        return false;
    }
    for (const auto& s : data["scenes"]) {
        if (!s.is_string()) {
            log.Error(file + ": every entry of \"scenes\" must be a scene name (a string)");
            // One bad entry rejects the whole list, so build indices never shift because a name
            // was left out.
            buildList.clear();
            return false;
        }
        buildList.push_back(s.get<std::string>());
    }
    return true;
}

int World::BuildIndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < buildList.size(); ++i)
        if (buildList[i] == name) return int(i);
    // Also the index given to scenes that are loaded by name without being in the build list.
    return -1;
}

void World::LoadScene(const std::string& name) {
    // Only records the request; Step carries it out at the end of the frame. A second request in
    // the same frame replaces the first. The index -1 means load by name.
    pendingLoad = PendingLoad{name, -1};
}
void World::LoadScene(int buildIndex) {
    pendingLoad = PendingLoad{"", buildIndex};
}

Result<void> World::FailLoad(std::string why) {
    lastLoadError = why;
    log.Error(lastLoadError);
    return Result<void>::Fail(std::move(why));
}

Result<void> World::LoadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList.size()))
        return FailLoad("no scene number " + std::to_string(buildIndex) + " in the build list (" +
                        std::to_string(buildList.size()) + " scenes)");
    return LoadSceneFile(buildList[std::size_t(buildIndex)], buildIndex);
}

Result<void> World::LoadSceneNow(const std::string& name) {
    return LoadSceneFile(name, BuildIndexOf(name));
}

Result<void> World::LoadSceneFile(const std::string& name, int buildIndex) {
    const std::string file = resources.Root() + "/scenes/" + name + ".json";
    // Read and parsed before anything is torn down, so a missing or broken file leaves the running
    // scene untouched.
    const Result<nlohmann::json> data = scene_loader::ReadJsonFile(file);
    if (!data) return FailLoad("cannot load scene \"" + name + "\": " + data.Error());
    return LoadSceneFromData(data.Value(), name, buildIndex, file);
}

Result<void> World::LoadSceneFromData(const nlohmann::json& data, const std::string& name, int buildIndex,
                                      const std::string& file) {
    // The new scene is built beside the active one, and ReplaceScene is reached only when all of
    // it was built.
    auto staging = std::make_unique<Scene>(name, buildIndex);
    if (const Result<void> built = scene_loader::BuildScene(*this, *staging, data, file); !built) {
        DiscardUnborn(*staging);
        return FailLoad(built.Error());
    }
    ReplaceScene(std::move(staging));
    return {};
}

void World::ReplaceScene(std::unique_ptr<Scene> staging) {
    const std::vector<GameObject*> oldRoots = activeScene->roots;
    // The old scene's OnDisable and OnDestroy all run before any Awake of the new one. Persistent
    // objects are not among these roots and stay.
    for (GameObject* go : oldRoots) DestroyImmediate(go);
    activeScene = std::move(staging);
    // Before activation, so TimeSinceLevelLoad is already 0 in the new scene's Awake calls.
    time.MarkLevelLoaded();
    // Every active object gets Awake and OnEnable here; none starts before the next frame's Start step.
    activeScene->live = true;
    std::vector<GameObject*> roots;
    for (GameObject* go : activeScene->roots)
        if (go->activeSelf && !go->IsDestroyed()) roots.push_back(go);
    // All roots go in one call, so the whole scene is marked active before its first Awake.
    ActivateTrees(roots);
}

void World::DiscardUnborn(Scene& staging) {
    // Nothing here was ever woken, so destroying calls no component code.
    const std::vector<GameObject*> roots = staging.roots;
    for (GameObject* go : roots) DestroyImmediate(go);
    // A failed build can leave objects that hang under no root; they are recognised by their scene
    // pointer. They are collected first because DestroyImmediate erases from `objects`.
    std::vector<GameObject*> strays;
    for (auto& [ptr, go] : objects)
        if (go->scene == &staging) strays.push_back(go.get());
    for (GameObject* go : strays)
        if (!go->IsDestroyed()) DestroyImmediate(go);
}

}  // namespace engine
