#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/DebugDraw.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/math/Math.h"

namespace engine {

class Component;
class GameObject;
class Object;
class Template;
class Transform;

/// A platform service kept by the world (physics scene, navigation, audio back end, device, settings
/// store, ad network). Destroyed after every object, in the reverse order of addition.
class Service {
public:
    virtual ~Service() = default;
};

/// Points in the frame where platform modules run their own work.
enum class FramePhase {
    Input,       // step 2: after the keyboard state is applied; pointer events, touch controls
    Navigation,  // step 6: moving navigation agents
    Draw,        // step 8: rendering, before the components' OnGUI
    EndOfFrame,  // after everything, scene load included (audio mixing, ad network pumping)
};

/// Everything of one running game: clocks, scenes and their objects, the scheduler, the resource
/// loader, the registered types and the platform services. Tests make a fresh world each; there is no
/// global world.
///
/// One frame (`Step`): 1 advance time; 2 apply input, Input hooks; 3 pending `Start`s; 4 `Update`;
/// 5 resume sequences waiting for game or real seconds, the next frame, a predicate or another
/// sequence, then due `Invoke`s; 6 Navigation hooks; 7 `LateUpdate`; 8 Draw hooks, `OnGUI`; 9 resume
/// end-of-frame sequences; 10 deferred destroys; 11 a requested scene load; EndOfFrame hooks.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time time;
    Log log;
    Random random;
    Input input;
    TypeRegistry types;
    Resources resources;
    Scheduler scheduler;
    DebugDraw debugDraw;

    // ---- frames ----

    /// Runs one frame that took `realSeconds` of real time.
    void Step(double realSeconds);
    /// Runs one frame of the fixed step (headless and tests; default 1/60 s).
    void Step() { Step(fixedStep); }
    /// Runs `frames` fixed-step frames.
    void RunFrames(int frames);
    /// Runs fixed-step frames until `seconds` of real time have passed (rounded up to whole frames).
    void RunSeconds(double seconds);
    void SetFixedStep(double seconds) { fixedStep = seconds > 0 ? seconds : fixedStep; }
    double FixedStep() const { return fixedStep; }
    /// Adds work at a point of the frame; returns an id for `RemoveFrameHook`. Hooks of one phase run
    /// in the order added.
    int AddFrameHook(FramePhase phase, std::function<void()> fn);
    void RemoveFrameHook(int id);
    /// The device put the application in the background (true) or brought it back (false): game time
    /// holds meanwhile (`Time::SetBackgroundHeld`), and every
    /// enabled component on an active object hears `OnApplicationPause`, in execution order. Nothing
    /// happens when the state does not change.
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return applicationPaused; }

    // ---- objects ----

    /// A new, active, empty object in the running scene (under `parent` when given).
    GameObject* CreateGameObject(const std::string& name, GameObject* parent = nullptr);
    /// Builds a copy of `tpl` under `parent` (or at the root of the running scene). Its components are
    /// woken (`Awake`, `OnEnable`) inside this call when the copy is active; they start before their
    /// first update. Returns nullptr, with an error line, when `tpl` is empty or cannot be built.
    GameObject* Instantiate(const Template* tpl, GameObject* parent = nullptr);
    /// As above, then places the copy's root at a world position and rotation.
    GameObject* Instantiate(const Template* tpl, const math::Vector3& position,
                            const math::Quaternion& rotation, GameObject* parent = nullptr);
    /// Destroys a game object (with its children) or a component at the end of the frame.
    void Destroy(Object* target);
    /// Destroys at once: `OnDisable` for enabled components, `OnDestroy` for woken ones, sequences
    /// dropped, every `Ref` to it empty. Memory is freed at the end of the frame.
    void DestroyImmediate(Object* target);
    /// Marks a root object (or the root of the given object) to survive scene changes.
    void DontDestroyOnLoad(GameObject* go);
    /// The first active object with this name, or at this path ("/Canvas/Menu"), in the running scene
    /// and then among the survivors; nullptr when none.
    GameObject* Find(const std::string& nameOrPath) const;
    /// Components of type T on objects of all loaded scenes, in scene order; active objects only
    /// unless `includeInactive`.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    /// Changes whenever an object becomes active or inactive, moves in the hierarchy or is destroyed, or
    /// a component is added or destroyed: a search of the scene made earlier still holds while it stays.
    std::uint64_t HierarchyVersion() const { return hierarchyVersion; }
    /// Calls `fn` for every object of the running scene and then of the persistent scene, depth first.
    void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;
    /// The same walk, stopped as soon as `visit` returns true (then true). `context` is passed on.
    using ObjectVisitor = bool (*)(void* context, GameObject& go);
    bool VisitObjects(ObjectVisitor visit, void* context, bool includeInactive = true) const;

    // ---- scenes ----

    /// Reads `build-list.json` from the content root. Called by `SetContentRoot`.
    bool ReloadBuildList();
    /// Points the resource loader at a content folder and reads its build list.
    void SetContentRoot(const std::string& folder);
    /// Scene names in build order.
    const std::vector<std::string>& BuildList() const { return buildList; }
    /// Number of `name` in the build list, or -1.
    int BuildIndexOf(const std::string& name) const;
    /// Requests a scene change, carried out at the end of the frame (the last request of a frame wins).
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    /// Loads at once (boot, tools, tests). On bad data the running scene stays as it was, nothing of the
    /// new scene is kept, one error line names file, object and field, and false comes back.
    bool LoadSceneNow(const std::string& name);
    bool LoadSceneNow(int buildIndex);
    /// Loads a scene from data in memory, as LoadSceneNow does (tests, tools).
    bool LoadSceneFromData(const nlohmann::json& data, const std::string& name, int buildIndex = -1,
                           const std::string& file = "<memory>");
    /// The running scene (an empty one before any load).
    Scene& ActiveScene() { return *activeScene; }
    const Scene& ActiveScene() const { return *activeScene; }
    /// Build number of the running scene, or -1.
    int ActiveSceneIndex() const { return activeScene->BuildIndex(); }
    Scene& PersistentScene() { return persistentScene; }
    /// The reason the last failed load gave.
    const std::string& LastLoadError() const { return lastLoadError; }
    /// True while a requested load waits for the end of the frame.
    bool IsSceneLoadPending() const { return pendingLoad.has_value(); }

    // ---- services ----

    template <class T>
    T* GetService() const {
        const std::type_index want(typeid(T));
        // By identity first: a type's name is one string of the program, while comparing types that
        // differ compares their names character by character (a look-up made on every query).
        for (const auto& [type, s] : services)
            if (type.name() == want.name()) return static_cast<T*>(s.get());
        for (const auto& [type, s] : services)
            if (type == want) return static_cast<T*>(s.get());
        return nullptr;
    }
    /// Keeps `service` for the world's life (replacing one of the same type).
    template <class T>
    T& SetService(std::unique_ptr<T> service) {
        T& ref = *service;
        for (auto& [type, s] : services)
            if (type == std::type_index(typeid(T))) {
                s = std::move(service);
                return ref;
            }
        services.emplace_back(std::type_index(typeid(T)), std::move(service));
        return ref;
    }

    template <class T>
    const TypeInfo* TypeInfoOf() const {
        return types.Find(std::type_index(typeid(T)));
    }

    // ---- used by GameObject, Component, Transform and the scene loader ----

    /// A new object in `scene` (under `parent` when given) that is not yet active in the hierarchy;
    /// the caller activates it.
    GameObject* NewObject(const std::string& name, Scene* scene, GameObject* parent);
    void AttachComponent(GameObject& go, std::unique_ptr<Component> c, const TypeInfo* info);
    bool Reparent(GameObject& go, GameObject* newParent, bool worldPositionStays);
    void SetObjectActive(GameObject& go, bool on);
    void SetComponentEnabled(Component& c, bool on);
    /// Wakes `go` and its active descendants when their parent chain is active.
    void ActivateIfLive(GameObject& go);

    /// Moves `out` the transforms changed (a local value, the parent or the object's layer) since the
    /// last call, each once and in no set order, and starts a new list. A change of a parent moves its
    /// whole subtree: the caller walks the children it cares about. Destroyed objects leave the list.
    /// One taker per world: the collision service.
    void TakeChangedTransforms(std::vector<Transform*>& out);
    void NoteTransformChanged(Transform& t);
    void UnlistChangedTransform(Transform& t);

private:
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    struct PendingLoad {
        std::string name;
        int index = -1;
    };
    /// Components sorted by (order, seq), nullptr marking a removed slot, and those added while a
    /// loop over the list may be running.
    struct OrderedList {
        std::vector<Component*> items;
        std::vector<Component*> pending;
        std::size_t holes = 0;
    };

    void RunHooks(FramePhase phase);
    void RunPendingStarts();
    /// Takes out the removed slots and sorts the pending components in.
    void Merge(OrderedList& list, std::uint8_t unusedBit);
    void Unlist(OrderedList& list, Component& c, std::uint8_t unusedBit);
    /// Calls `phase` on every runnable component of `list`, dropping those whose type has no such
    /// method of its own.
    void RunPhase(OrderedList& list, void (Component::*phase)(), std::uint8_t unusedBit);
    // Each lifecycle step, written once: OnEnable when due, the queue for Start, OnDisable when due.
    void DeliverEnable(Component& c);
    void QueueStart(Component& c);
    void DeliverDisable(Component& c);
    static void SetRunnable(Component& c);
    GameObject* Spawn(const Template* tpl, GameObject* parent, const math::Vector3* position,
                      const math::Quaternion* rotation);
    void ActivateTree(GameObject& go);
    /// Marks every object of these trees active, then wakes them one by one in depth-first order.
    void ActivateTrees(const std::vector<GameObject*>& tops);
    void WakeComponents(GameObject& go);
    void DeactivateTree(GameObject& go);
    void DestroyTree(GameObject& go);
    void DestroyComponentNow(Component& c);
    void RemoveFromOrdered(Component& c);
    void DetachFromParent(GameObject& go);
    void ProcessDeferredDestroys();
    void FreeGraveyard();
    bool ReplaceScene(std::unique_ptr<Scene> staging);
    void DiscardUnborn(Scene& staging);
    void SetSceneRecursive(GameObject& go, Scene* scene);
    bool LoadSceneFile(const std::string& name, int buildIndex);

    double fixedStep = 1.0 / 60.0;
    std::vector<Hook> hooks;
    // Before `objects`: a game object leaving the list on destruction still finds it.
    std::vector<Transform*> changedTransforms;
    int nextHookId = 1;

    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects;
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    std::vector<GameObject*> ownersWithDeadComponents;
    bool applicationPaused = false;
    OrderedList ordered;  // every component (application pause)
    // Per phase, only the components whose type has that method.
    OrderedList updates, lateUpdates, guis;
    std::vector<Component*> startQueue;
    std::vector<std::shared_ptr<ObjectHandle>> deferredDestroys;
    std::uint64_t nextComponentSeq = 1;
    std::uint64_t hierarchyVersion = 0;
    std::vector<Component*>* startBatch = nullptr;  // the batch RunPendingStarts is walking

    std::unique_ptr<Scene> activeScene;
    Scene persistentScene{"DontDestroyOnLoad", -1};
    std::vector<std::string> buildList;
    std::optional<PendingLoad> pendingLoad;
    std::string lastLoadError;

    std::vector<std::pair<std::type_index, std::unique_ptr<Service>>> services;
};

}  // namespace engine

#include "platform/engine/GameObject.h"

namespace engine {

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    VisitObjects(
        [](void* found, GameObject& go) {
            for (const auto& c : go.Components())
                if (!c->IsDestroyed())
                    if (T* t = dynamic_cast<T*>(c.get())) static_cast<std::vector<T*>*>(found)->push_back(t);
            return false;
        },
        &out, includeInactive);
    return out;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    T* first = nullptr;
    VisitObjects(
        [](void* found, GameObject& go) {
            for (const auto& c : go.Components())
                if (!c->IsDestroyed())
                    if (T* t = dynamic_cast<T*>(c.get())) {
                        *static_cast<T**>(found) = t;
                        return true;
                    }
            return false;
        },
        &first, includeInactive);
    return first;
}

}  // namespace engine
