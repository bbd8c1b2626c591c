#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace engine {

class Component;
class Scene;
class World;

/// A scene object: name, active flag, layer (0-31), a transform, its components and its scene. Owned
/// by the world on behalf of its scene (or of the persistent scene); destroyed with its scene unless
/// marked to survive scene changes.
class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    /// Path of names from the scene root, "/PlayerWaypoints/Wave1".
    std::string Path() const;

    /// The object's own active flag.
    bool ActiveSelf() const { return activeSelf; }
    /// Active itself, all its parents active, and in a running scene.
    bool IsActiveInHierarchy() const { return activeInHierarchy; }
    /// Changes the own active flag; activating wakes components (`Awake` the first time, `OnEnable`),
    /// deactivating delivers `OnDisable` and drops the components' sequences, for this object and its
    /// active descendants.
    void SetActive(bool on);

    /// Layer 0..31, used by collision masks; out-of-range values are clamped.
    int Layer() const { return layer; }
    /// A change of layer counts as a change of the transform (TakeChangedTransforms).
    void SetLayer(int l);

    Transform& transform() { return tr; }
    const Transform& transform() const { return tr; }
    World& world() const { return w; }
    /// The scene the object belongs to (the persistent scene for survivors); nullptr while the object
    /// is being built.
    Scene* GetScene() const { return scene; }
    /// True once `Destroy` was called on it (it goes at the end of the frame) or it is destroyed.
    bool IsPendingDestroy() const { return pendingDestroy || IsDestroyed(); }

    /// Adds a component of type T; inside an active object it is woken (`Awake`, `OnEnable`) before
    /// this returns and starts before its first update.
    template <class T>
    T* AddComponent();

    /// The first component of type T (or derived from it), or nullptr.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// The first component of type T on this object or its descendants, depth first; inactive objects
    /// are skipped unless `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// The first component of type T on this object or its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    /// The first component whose registered type is `typeName` or derives from it, or nullptr.
    Component* GetComponentByType(const std::string& typeName) const;

    /// Every component, in the order added.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class World;
    friend class Transform;
    int SiblingIndexInScene() const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    World& w;
    std::string name;
    bool activeSelf = true;
    bool activeInHierarchy = false;
    bool pendingDestroy = false;
    int layer = 0;
    Transform tr;
    Scene* scene = nullptr;
    std::vector<std::unique_ptr<Component>> components;
};

}  // namespace engine

#include "platform/engine/Component.h"
#include "platform/engine/World.h"

namespace engine {

template <class T>
T* GameObject::AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    w.AttachComponent(*this, std::move(c), w.TypeInfoOf<T>());
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components)
        if (!c->IsDestroyed())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components)
        if (!c->IsDestroyed())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy) return;
    for (const auto& c : components)
        if (!c->IsDestroyed())
            if (T* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
                if (firstOnly) return;
            }
    for (Transform* child : tr.children) {
        child->gameObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &tr; t; t = t->Parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
