#pragma once
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class GameObject;

/// Position, rotation and scale of one game object, and its place in the hierarchy. Every game object
/// has exactly one, owned by the object itself. Local values are relative to the parent; world values
/// are derived from the chain of parents on each call.
///
/// Every change of a local value or of the parent puts the transform on its world's list of changed
/// transforms (World::TakeChangedTransforms), once until the list is taken: the collision service
/// follows moves through it instead of comparing every collider at every query.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner(owner) {}

    GameObject& gameObject() const { return owner; }

    // ---- local ----
    const math::Vector3& LocalPosition() const { return localPosition; }
    void SetLocalPosition(const math::Vector3& p) {
        localPosition = p;
        Touch();
    }
    const math::Quaternion& LocalRotation() const { return localRotation; }
    void SetLocalRotation(const math::Quaternion& q);
    const math::Vector3& LocalScale() const { return localScale; }
    void SetLocalScale(const math::Vector3& s) {
        localScale = s;
        Touch();
    }
    /// Local rotation as Euler angles in degrees, each in [0, 360).
    math::Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const math::Vector3& degrees);

    // ---- world ----
    math::Vector3 Position() const;
    void SetPosition(const math::Vector3& p);
    math::Quaternion Rotation() const;
    void SetRotation(const math::Quaternion& q);
    /// World rotation as Euler angles in degrees, each in [0, 360).
    math::Vector3 EulerAngles() const;
    void SetEulerAngles(const math::Vector3& degrees);
    /// Product of the scales of this transform and its parents (ignores skew).
    math::Vector3 LossyScale() const;

    /// World +Z, +X and +Y of this transform (unit length).
    math::Vector3 Forward() const;
    math::Vector3 Right() const;
    math::Vector3 Up() const;

    /// Local point to world point, and back.
    math::Vector3 TransformPoint(const math::Vector3& local) const;
    math::Vector3 InverseTransformPoint(const math::Vector3& world) const;
    /// Local direction to world direction (rotation only), and back.
    math::Vector3 TransformDirection(const math::Vector3& local) const;
    math::Vector3 InverseTransformDirection(const math::Vector3& world) const;

    /// Moves by `delta`, in world axes (default) or this transform's own axes.
    void Translate(const math::Vector3& delta, bool inWorldSpace = true);
    /// Rotates by Euler angles in degrees: about the object's own axes (default) or the world's.
    void Rotate(const math::Vector3& eulerDegrees, bool inWorldSpace = false);
    /// Turns so that forward points at `target`, with up as close to `worldUp` as possible.
    void LookAt(const math::Vector3& target, const math::Vector3& worldUp = math::kUp);

    // ---- hierarchy ----
    /// The parent, or nullptr for a root object.
    Transform* Parent() const { return parent; }
    /// Moves this object under `newParent` (nullptr: to the root of its scene). With
    /// `worldPositionStays` the world pose is kept, otherwise the local pose is. Refuses (returns
    /// false) to make an object its own ancestor.
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    /// The outermost ancestor (this one for a root).
    Transform& Root();
    /// Direct children in order.
    int ChildCount() const { return int(children.size()); }
    /// The child at `index`, or nullptr when out of range.
    Transform* GetChild(int index) const;
    /// Position among the parent's children (or among the scene's roots).
    int GetSiblingIndex() const;
    /// Finds a descendant by a relative path of names ("Body/Head"); inactive ones included.
    Transform* Find(const std::string& path) const;
    /// True when `other` is this transform or one of its ancestors.
    bool IsChildOf(const Transform& other) const;

private:
    friend class GameObject;
    friend class World;
    /// Notes a change of a local value (or of the parent) on the world's list.
    void Touch() {
        if (changedSlot < 0) NoteChanged();
    }
    void NoteChanged();

    GameObject& owner;
    /// Place on the world's list of changed transforms, or -1 while not on it.
    int changedSlot = -1;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    math::Vector3 localPosition{0.0f};
    math::Quaternion localRotation = math::kIdentity;
    math::Vector3 localScale{1.0f};
};

}  // namespace engine
