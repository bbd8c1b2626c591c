/*
 * Hands a component's requests on to its owner, the world or the world's scheduler, passing the
 * component itself where the work is done on its behalf.
 */
#include "platform/engine/Component.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner->transform();
}
World& Component::world() const {
    return owner->world();
}

void Component::SetEnabled(bool on) {
    owner->world().SetComponentEnabled(*this, on);
}

bool Component::IsActiveAndEnabled() const {
    return enabled && owner->IsActiveInHierarchy() && !IsDestroyed();
}

const std::string& Component::TypeName() const {
    // Static, so the reference returned for an unregistered type stays valid after the call.
    static const std::string none;
    return typeInfo ? typeInfo->name : none;
}

Coroutine Component::StartCoroutine(Co co) {
    if (!owner->IsActiveInHierarchy() || IsDestroyed()) {
        world().log.Error("cannot start a sequence on inactive object " + owner->Path() +
                          (TypeName().empty() ? std::string() : " (" + TypeName() + ")"));
        // An empty handle counts as finished, so a sequence that awaits it goes straight on. The
        // refused `co` is destroyed unrun, since a `Co` starts suspended.
        return Coroutine();
    }
    return world().scheduler.Start(*this, std::move(co));
}

void Component::StopCoroutine(const Coroutine& c) {
    world().scheduler.Stop(c);
}
void Component::StopAllCoroutines() {
    world().scheduler.StopSequences(*this);
}
void Component::CancelInvoke() {
    world().scheduler.CancelInvokes(*this);
}

void Component::InvokeLater(std::function<void()> fn, float delay) {
    world().scheduler.Invoke(*this, std::move(fn), double(delay));
}

}  // namespace engine
