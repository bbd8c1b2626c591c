/*
 * Works out the axis-aligned world box of a body and answers overlap questions about such boxes.
 * BoundsOf normalises the pose's rotation, then picks a method by shape kind, all of them ending
 * in a centre and half-sizes. The two tests compare centre distances with those half-sizes axis by
 * axis, so touching counts as inside.
 */
#include "platform/physics/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace physics {

namespace {

math::Vector3 Abs(const math::Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

bool Bounds::Contains(const math::Vector3& point) const {
    const math::Vector3 d = Abs(point - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    const math::Vector3 d = Abs(other.center - center);
    // Boxes overlap only if they do so on all three axes: half-sizes 1 and 2 reach 3, so centres 3
    // apart on x still touch.
    const math::Vector3 reach = extents + other.extents;
    return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
}

Bounds BoundsOf(const BodyDesc& desc) {
    const Shape& s = desc.shape;
    const math::Quaternion q = glm::normalize(desc.pose.rotation);
    const math::Vector3& p = desc.pose.position;
    // Extents of a rotated box: each world axis gathers the absolute projections of the local axes.
    auto rotatedExtents = [&q](const math::Vector3& local) {
        // A cube of half-size 1 turned 45 degrees about Z gets x = 0.707 + 0.707, about 1.414.
        return Abs(math::Rotate(q, {local.x, 0, 0})) + Abs(math::Rotate(q, {0, local.y, 0})) +
               Abs(math::Rotate(q, {0, 0, local.z}));
    };
    switch (s.kind) {
        case ShapeKind::Box:
            return {p, rotatedExtents(s.halfExtents)};
        case ShapeKind::Sphere:
            return {p, math::Vector3(s.radius)};
        case ShapeKind::Capsule: {
            // The segment between the cap centres, widened by the radius on every side.
            const float halfSegment = std::max(0.0f, 0.5f * s.height - s.radius);
            // Height 2 and radius 0.5 leave a half segment of 0.5, so an upright capsule gets
            // extents (0.5, 1, 0.5).
            return {p, Abs(math::Rotate(q, {0, halfSegment, 0})) + math::Vector3(s.radius)};
        }
        case ShapeKind::Mesh: {
            // Without this return, lo and hi would stay infinite and the centre would come out as
            // NaN.
            if (s.vertices.empty()) return {p, math::Vector3(0.0f)};
            const float inf = std::numeric_limits<float>::infinity();
            math::Vector3 lo(inf), hi(-inf);
            for (const math::Vector3& v : s.vertices) {
                const math::Vector3 w = p + math::Rotate(q, v);
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
            return Bounds::FromMinMax(lo, hi);
        }
    }
    return {p, math::Vector3(0.0f)};
}

}  // namespace physics
