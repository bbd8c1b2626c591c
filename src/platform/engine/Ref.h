#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/engine/Object.h"

namespace engine {

/// Non-owning reference to an engine object (game object, component or asset). It reads as empty
/// once its target is destroyed. Every stored reference between objects is a `Ref`; raw pointers
/// only live inside one call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) handle = static_cast<const Object*>(target)->Handle();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    /// The target, or nullptr when none was set or it has been destroyed.
    T* Get() const {
        if (!handle || !handle->object) return nullptr;
        return static_cast<T*>(static_cast<Object*>(handle->object));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    /// True when the reference reads empty.
    bool IsEmpty() const { return Get() == nullptr; }
    void Reset() { handle.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    std::shared_ptr<ObjectHandle> handle;
};

}  // namespace engine
