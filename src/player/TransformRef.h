#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace player {

/// A stored reference to a transform. A transform lives and dies with its object, so it is held
/// through an engine::Ref to that object and reads empty once the object is destroyed.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(engine::Transform* t) : owner(t ? &t->gameObject() : nullptr) {}
    TransformRef& operator=(engine::Transform* t) {
        owner = t ? &t->gameObject() : nullptr;
        return *this;
    }

    /// The transform, or nullptr when none was set or its object is gone.
    engine::Transform* Get() const {
        engine::GameObject* go = owner.Get();
        return go ? &go->transform() : nullptr;
    }
    engine::Transform* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    engine::Ref<engine::GameObject> owner;
};

}  // namespace player
