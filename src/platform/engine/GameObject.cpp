/*
 * Implements the scene object's links to its surroundings: paths and root positions are worked out
 * on each call, while activation is left to the world.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Scene.h"

namespace engine {

GameObject::GameObject(World& world, std::string n) : w(world), name(std::move(n)), tr(*this) {}

// The body runs before the members are destroyed, so `tr` still exists when the world unlists it.
GameObject::~GameObject() {
    w.UnlistChangedTransform(tr);
}

std::string GameObject::Path() const {
    std::string path;
    for (const Transform* t = &tr; t; t = t->Parent()) path = "/" + t->gameObject().Name() + path;
    return path;
}

void GameObject::SetLayer(int l) {
    const int clamped = l < 0 ? 0 : (l > 31 ? 31 : l);
    // Compares the clamped value: asking for 40 on layer 31 changes nothing and does not touch the
    // transform.
    if (clamped == layer) return;
    layer = clamped;
    tr.Touch();
}

void GameObject::SetActive(bool on) {
    w.SetObjectActive(*this, on);
}

Component* GameObject::GetComponentByType(const std::string& typeName) const {
    const TypeInfo* wanted = w.types.Find(typeName);
    if (!wanted) return nullptr;
    for (const auto& c : components)
        if (!c->IsDestroyed() && c->GetTypeInfo() && c->GetTypeInfo()->IsA(*wanted)) return c.get();
    return nullptr;
}

int GameObject::SiblingIndexInScene() const {
    if (!scene) return 0;
    const auto& roots = scene->Roots();
    auto it = std::find(roots.begin(), roots.end(), this);
    // 0 means either the first root or not a root at all.
    return it == roots.end() ? 0 : int(it - roots.begin());
}

}  // namespace engine
