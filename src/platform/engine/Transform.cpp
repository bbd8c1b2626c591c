/*
 * Works out world poses by walking the parent chain on each call, and turns world values back into
 * local ones when they are set. Nothing derived is cached, so a moved parent shows in its children
 * at once. Most setters here end in one comparison and Touch, which puts the transform on the
 * world's list through NoteChanged. Changes of parent are checked here but carried out by the
 * world, which also keeps scene roots and active states in step.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

void Transform::NoteChanged() {
    owner.world().NoteTransformChanged(*this);
}

namespace {

/// The same value bit for bit (so -0 differs from 0): a setter given it leaves the state exactly as it
/// was and lists nothing, as what follows the changed transforms (the collision queries) would only
/// find the same pose again.
template <class T>
bool SameBits(const T& a, const T& b) {
    // Unlike ==, this also takes two NaN values with the same bits as equal.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void Transform::SetLocalRotation(const math::Quaternion& q) {
    const math::Quaternion r = glm::normalize(q);
    // Compared after normalizing, because the stored rotation is the normalized one.
    if (SameBits(r, localRotation)) return;
    localRotation = r;
    Touch();
}

math::Vector3 Transform::LocalEulerAngles() const {
    return math::EulerAngles(localRotation);
}
void Transform::SetLocalEulerAngles(const math::Vector3& d) {
    const math::Quaternion r = math::Euler(d);
    if (SameBits(r, localRotation)) return;
    localRotation = r;
    Touch();
}

math::Vector3 Transform::Position() const {
    // The parent applies its own scale, rotation and position, then asks its parent. With an
    // unrotated root at (10,0,0) of scale 2, local (1,0,0) becomes (12,0,0).
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const math::Vector3& p) {
    const math::Vector3 local = parent ? parent->InverseTransformPoint(p) : p;
    if (SameBits(local, localPosition)) return;
    localPosition = local;
    Touch();
}

math::Quaternion Transform::Rotation() const {
    // Normalizing at each level keeps rounding errors from growing along a deep chain.
    return parent ? glm::normalize(parent->Rotation() * localRotation) : localRotation;
}

void Transform::SetRotation(const math::Quaternion& q) {
    // World is parent times local, so local is the inverse of the parent's rotation times q.
    const math::Quaternion r = glm::normalize(parent ? math::Inverse(parent->Rotation()) * q : q);
    if (SameBits(r, localRotation)) return;
    localRotation = r;
    Touch();
}

math::Vector3 Transform::EulerAngles() const {
    return math::EulerAngles(Rotation());
}
void Transform::SetEulerAngles(const math::Vector3& d) {
    SetRotation(math::Euler(d));
}

math::Vector3 Transform::LossyScale() const {
    return parent ? parent->LossyScale() * localScale : localScale;
}

math::Vector3 Transform::Forward() const {
    return math::Rotate(Rotation(), math::kForward);
}
math::Vector3 Transform::Right() const {
    return math::Rotate(Rotation(), math::kRight);
}
math::Vector3 Transform::Up() const {
    return math::Rotate(Rotation(), math::kUp);
}

math::Vector3 Transform::TransformPoint(const math::Vector3& local) const {
    // Scale, then rotation, then offset; InverseTransformPoint must undo them in the opposite
    // order.
    const math::Vector3 inParent = localPosition + math::Rotate(localRotation, localScale * local);
    return parent ? parent->TransformPoint(inParent) : inParent;
}

math::Vector3 Transform::InverseTransformPoint(const math::Vector3& world) const {
    const math::Vector3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    const math::Vector3 unrotated = math::Rotate(math::Inverse(localRotation), inParent - localPosition);
    // A zero scale flattens its axis and cannot be undone, so that coordinate comes back as 0
    // instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(unrotated.x, localScale.x), safeDiv(unrotated.y, localScale.y),
            safeDiv(unrotated.z, localScale.z)};
}

math::Vector3 Transform::TransformDirection(const math::Vector3& local) const {
    return math::Rotate(Rotation(), local);
}

math::Vector3 Transform::InverseTransformDirection(const math::Vector3& world) const {
    return math::Rotate(math::Inverse(Rotation()), world);
}

void Transform::Translate(const math::Vector3& delta, bool inWorldSpace) {
    // In its own axes delta is rotated but not scaled, so the distance moved stays the length of
    // delta.
    SetPosition(Position() + (inWorldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const math::Vector3& eulerDegrees, bool inWorldSpace) {
    // Order decides the axes: r on the left turns about the world's, r on the right about the
    // object's own.
    const math::Quaternion r = math::Euler(eulerDegrees);
    if (inWorldSpace)
        SetRotation(r * Rotation());
    else
        SetLocalRotation(localRotation * r);
}

void Transform::LookAt(const math::Vector3& target, const math::Vector3& worldUp) {
    const math::Vector3 dir = target - Position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (math::Magnitude(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Success without a change: the object keeps its place among its siblings.
    if (newParent == parent) return true;
    // IsChildOf counts the transform itself, so being its own parent is refused too.
    if (newParent && newParent->IsChildOf(*this)) return false;
    return owner.world().Reparent(owner, newParent ? &newParent->owner : nullptr, worldPositionStays);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children.size())) return nullptr;
    return children[std::size_t(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent) {
        auto it = std::find(parent->children.begin(), parent->children.end(), this);
        return int(it - parent->children.begin());
    }
    return owner.SiblingIndexInScene();
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    std::size_t start = 0;
    // Empty parts are skipped, so "Body//Head" finds the same as "Body/Head", and an empty path
    // returns this transform.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!name.empty()) {
            const Transform* next = nullptr;
            for (Transform* c : cur->children)
                if (c->owner.Name() == name) {
                    // The first child of that name is final: if the rest of the path fails below
                    // it, a later sibling of the same name is not tried.
                    next = c;
                    break;
                }
            if (!next) return nullptr;
            cur = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == &other) return true;
    return false;
}

}  // namespace engine
