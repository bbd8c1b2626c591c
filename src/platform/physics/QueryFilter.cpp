#include "platform/physics/QueryFilter.h"

#include "platform/physics/Body.h"

namespace physics {

bool QueryFilter::Accepts(const btBroadphaseProxy* proxy) const {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Body& body = Body::Of(*object);
    // The group holds the layer bit (Body::Group); SetLayer rewrites it in place.
    if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask) == 0) return false;
    if (!includeTriggers && body.desc.isTrigger) return false;
    if (!includeMeshes && body.desc.shape.kind == ShapeKind::Mesh) return false;
    if (from != nullptr && (&body == from || from->ignored.contains(body.id))) return false;
    return true;
}

}  // namespace physics
