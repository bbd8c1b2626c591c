#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Co.h"
#include "platform/engine/Object.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;

/// Base of every component. A component is owned by its game object and lives on it until it or its
/// object is destroyed.
///
/// Lifecycle, in this order: `Awake` once, when the object is first active; `OnEnable` each time the
/// component becomes active and enabled; `Start` once, before its first `Update`; `Update` every frame;
/// `LateUpdate` after all updates; `OnGUI` when immediate-mode labels are drawn; `OnDisable`;
/// `OnDestroy` (only for components that had their `Awake`). Loading a scene gives every active object
/// its `Awake` and `OnEnable` before any `Start`.
class Component : public Object {
public:
    ~Component() override;

    /// The owning object, its transform and its world. Valid for the component's whole life.
    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    World& world() const;

    /// The enabled flag. Disabling delivers `OnDisable` (if it was enabled and active); it does not
    /// stop the component's sequences.
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on);
    /// Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    /// The registered type name ("LevelManager"), or "" for an unregistered type.
    const std::string& TypeName() const;
    const TypeInfo* GetTypeInfo() const { return typeInfo; }

    /// Sorts `Start`, `Update` and `LateUpdate` among all components: lower runs first, default 0;
    /// ties keep creation order. Read once, when the component is added.
    virtual int ExecutionOrder() const { return 0; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    /// Starts a timed sequence owned by this component; its first step runs inside this call. Refused
    /// with an error line when the object is inactive. The sequence is dropped when the object is
    /// deactivated or destroyed, or by `StopCoroutine`/`StopAllCoroutines`.
    Coroutine StartCoroutine(Co co);
    void StopCoroutine(const Coroutine& c);
    void StopAllCoroutines();

    /// Calls `method` on this component after `delay` seconds of game time (dropped with the component).
    template <class T>
    void Invoke(void (T::*method)(), float delay);
    /// Drops every pending `Invoke` of this component.
    void CancelInvoke();

protected:
    Component() = default;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions note that the type has none of its own, so the world stops calling them.
    virtual void Update() { phasesUnused |= kNoUpdate; }
    virtual void LateUpdate() { phasesUnused |= kNoLateUpdate; }
    virtual void OnGUI() { phasesUnused |= kNoGUI; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// The application went to the background (`paused` true) or came back (false).
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class World;
    friend class GameObject;
    friend struct ComponentOrder;
    void InvokeLater(std::function<void()> fn, float delay);

    GameObject* owner = nullptr;
    const TypeInfo* typeInfo = nullptr;
    std::uint64_t seq = 0;
    int order = 0;
    bool enabled = true;
    bool awoken = false;
    bool enableDelivered = false;
    bool started = false;
    bool startQueued = false;
    /// Started, enabled and on an active object: what the per-frame phases ask before calling, kept
    /// here so the loops need not reach the owner.
    bool runnable = false;
    static constexpr std::uint8_t kNoUpdate = 1, kNoLateUpdate = 2, kNoGUI = 4;
    std::uint8_t phasesUnused = 0;
};

/// Components are written as behaviours; the two names are one type.
using Behaviour = Component;

}  // namespace engine

#include "platform/engine/GameObject.h"

namespace engine {

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
void Component::Invoke(void (T::*method)(), float delay) {
    T* self = static_cast<T*>(this);
    InvokeLater([self, method] { (self->*method)(); }, delay);
}

}  // namespace engine
