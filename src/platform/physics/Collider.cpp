#include "platform/physics/Collider.h"

#include "platform/engine/World.h"
#include "platform/physics/Physics.h"

namespace physics {

Collider::~Collider() {
    // The world destroys components (OnDestroy) before it frees them, so this only matters for a
    // collider freed some other way; its listeners are not told then.
    if (link.isLive || link.hasBody) {
        if (Physics* physics = Physics::Find(world())) physics->Forget(*this, false);
    }
}

void Collider::OnEnable() {
    Physics::Of(world()).Attach(*this);
}

void Collider::OnDisable() {
    if (Physics* physics = Physics::Find(world())) physics->Detach(*this);
}

void Collider::OnDestroy() {
    if (Physics* physics = Physics::Find(world())) physics->Forget(*this);
}

Bounds Collider::bounds() const {
    if (!link.isLive) return {};
    if (Physics* physics = Physics::Find(world())) physics->Sync(const_cast<Collider&>(*this));
    return link.isInQueries ? link.bounds : Bounds{};
}

void Collider::Refresh() {
    if (!link.isLive) return;
    if (Physics* physics = Physics::Find(world())) physics->Sync(*this);
}

bool Collider::IsInQueries() const {
    if (!link.isLive) return false;
    if (Physics* physics = Physics::Find(world())) physics->Sync(const_cast<Collider&>(*this));
    return link.isInQueries;
}

}  // namespace physics
