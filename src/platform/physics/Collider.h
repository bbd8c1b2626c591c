#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/ColliderLink.h"
#include "platform/physics/FieldProblem.h"
#include "platform/physics/Shape.h"

namespace physics {

class Physics;

/// Base of the collider components (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider). A
/// collider puts a collision shape on its object for the queries of the world's Physics service, on
/// the object's layer, at the object's world position and rotation and scaled by its lossy scale.
///
/// It joins the queries in OnEnable and leaves them in OnDisable (component switched off or object
/// deactivated) and OnDestroy; the service is installed by the first collider that is enabled. Moves
/// of its transform or any parent, reparenting and layer changes are picked up by the next query, with
/// no call needed; changes of `isTrigger` and of the shape's settings (size, radius, centre) by the
/// next frame's trigger check, or at once after Refresh. A type derived from a collider that overrides
/// OnEnable, OnDisable or OnDestroy must call the base.
///
/// A collider whose settings are bad (a negative radius, a mesh index out of range) or whose transform
/// is not finite writes one error line and takes no part in queries until fixed. A zero scale on any
/// axis also takes it out, silently (shrinking a thing to nothing is a legitimate way to hide it).
///
/// Its body in the service's PhysicsScene has the collider's InstanceId as its BodyId.
class Collider : public engine::Component {
public:
    /// Triggers are found by queries unless a query skips them, and raise trigger events (Physics).
    bool isTrigger = false;

    ~Collider() override;

    virtual ShapeKind Kind() const = 0;

    /// The world box around the collider as it stands now (its transform is read at this call). Empty
    /// (centre and size zero) while it takes no part in queries.
    Bounds bounds() const;

    /// True while queries can find it: enabled on an active object, with good settings, a finite
    /// transform and no zero scale.
    bool IsInQueries() const;

    /// Brings the collider's body up to date with its settings now, after a change of `isTrigger`,
    /// size, radius or centre that a query of this frame must see.
    void Refresh();

    /// Empty when the collider's own settings can be built; otherwise the field at fault and why.
    /// Scene data with such a problem fails to load.
    virtual FieldProblem Problem() const = 0;

protected:
    Collider() = default;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The point, in the object's local frame, where the shape's centre sits.
    virtual math::Vector3 LocalCenter() const { return {0.0f, 0.0f, 0.0f}; }
    /// A turn applied in the object's frame before the shape is placed (a capsule along X or Z).
    virtual math::Quaternion LocalTurn() const { return math::kIdentity; }
    /// The shape at the object's lossy scale `scale` (any sign; each type decides how a scale applies
    /// to it). Only called when Problem() is empty.
    virtual Shape ScaledShape(const math::Vector3& scale) const = 0;
    /// Writes the settings that decide the shape into `key`; called before every query, so cheap.
    virtual void FillShapeKey(ShapeKey& key) const = 0;
    /// False while the collider has nothing to build from yet (a mesh collider before its mesh is
    /// set); it then stays out of the queries without an error line.
    virtual bool HasShapeData() const { return true; }

private:
    friend class Physics;
    // Owned by Physics; mutable because bounds() brings it up to date.
    mutable ColliderLink link;
};

}  // namespace physics
