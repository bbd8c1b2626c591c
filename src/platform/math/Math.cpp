#include "platform/math/Math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace math {

namespace {

// Below this length a vector has no usable direction.
constexpr float kMinLength = 1e-5f;

// Wraps into [0, 360). Repeat alone can return 360 when a tiny negative rounds up, and a read-back
// angle of exactly 360 would break callers that compare against the range.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    auto result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result;
}

// Half-angle rotation about one principal axis, in double so that EulerAngles can peel angles off
// without the residual drowning in float noise near the poles.
glm::dquat AxisRotation(double radians, const glm::dvec3& axis) {
    return glm::dquat{std::cos(radians * 0.5), axis * std::sin(radians * 0.5)};
}

}  // namespace

// ---- scalars ----

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (or a hair outside) for values just below a multiple.
    if (r >= length || r < 0.0f) return 0.0f;
    return r;
}

float PingPong(float t, float length) {
    float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

bool Approximately(float a, float b) {
    float eps = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
    return std::fabs(b - a) < eps;
}

float RoundHalfEven(float v) {
    if (!std::isfinite(v)) return v;
    // Done by hand rather than with nearbyint so the result does not depend on the FPU rounding mode.
    float lower = std::floor(v);
    float fraction = v - lower;
    if (fraction < 0.5f) return lower;
    if (fraction > 0.5f) return lower + 1.0f;
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int RoundToInt(float v) {
    float r = RoundHalfEven(v);
    if (std::isnan(r)) return 0;
    // Out-of-range float to int conversion is undefined; saturate instead.
    if (r >= 2147483648.0f) return INT_MAX;
    if (r < -2147483648.0f) return INT_MIN;
    return static_cast<int>(r);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    float d = target - current;
    if (std::fabs(d) <= maxDelta) return target;
    return current + (d >= 0.0f ? maxDelta : -maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // A paused frame must not move anything nor divide by zero.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    maxSpeed = std::max(0.0f, maxSpeed);

    // Exact solution of the critically damped spring x'' = -omega^2 x - 2 omega x', with exp(-omega dt)
    // replaced by a cubic approximation that stays accurate for frame-sized steps and never goes negative.
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Limit how far away the spring thinks the target is, which caps its speed.
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    float springTarget = current - change;

    float temp = (velocity + omega * change) * deltaTime;
    float newVelocity = (velocity - omega * temp) * decay;
    float output = springTarget + (change + temp) * decay;

    // An incoming velocity above the cap would still carry the value faster than maxSpeed.
    float maxStep = maxSpeed * deltaTime;
    if (std::fabs(output - current) > maxStep) output = current + (output > current ? maxStep : -maxStep);
    newVelocity = Clamp(newVelocity, -maxSpeed, maxSpeed);

    // Close in, the step falls below the float spacing at current and the value would stall a few
    // units in the last place short of the target for good; creep on by one representable value.
    if (output == current && current != target) output = std::nextafter(current, target);

    // Reaching or crossing the target ends the motion there, so the value settles instead of creeping.
    if ((target - current) * (target - output) <= 0.0f) {
        output = target;
        newVelocity = 0.0f;
    }
    velocity = newVelocity;
    return output;
}

// ---- vectors ----

float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(b - a);
}

float Magnitude(const Vector3& v) {
    return glm::length(v);
}

Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    return len < kMinLength ? Vector3{0.0f} : v / len;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    maxLength = std::max(0.0f, maxLength);
    float len = glm::length(v);
    return len > maxLength ? v * (maxLength / len) : v;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    float n2 = glm::dot(planeNormal, planeNormal);
    if (n2 < kMinLength * kMinLength) return v;
    return v - planeNormal * (glm::dot(v, planeNormal) / n2);
}

float Angle(const Vector3& from, const Vector3& to) {
    if (glm::length(from) < kMinLength || glm::length(to) < kMinLength) return 0.0f;
    // atan2 of sine and cosine keeps precision at both ends where acos of a dot product loses it.
    float s = glm::length(glm::cross(from, to));
    float c = glm::dot(from, to);
    return std::atan2(s, c) * kRad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float angle = Angle(from, to);
    if (angle >= 180.0f) return 180.0f;
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float dist = glm::length(d);
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d * (maxDistanceDelta / dist);
}

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta) {
    float currentLength = glm::length(current);
    float targetLength = glm::length(target);
    // Without two directions there is nothing to turn; only the length can change.
    if (currentLength < kMinLength || targetLength < kMinLength) {
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    Vector3 from = current / currentLength;
    Vector3 to = target / targetLength;
    float newLength = MoveTowards(currentLength, targetLength, maxMagnitudeDelta);

    Vector3 axis = glm::cross(from, to);
    float angle = std::atan2(glm::length(axis), glm::dot(from, to));
    if (angle <= maxRadiansDelta) return to * newLength;

    float axisLength = glm::length(axis);
    if (axisLength < 1e-6f) {
        // Opposite directions: every perpendicular is a shortest way; prefer turning about up so that
        // a level heading swings round horizontally.
        axis = glm::cross(from, kUp);
        if (glm::length(axis) < 1e-3f) axis = glm::cross(from, kRight);
        axisLength = glm::length(axis);
    }
    axis /= axisLength;
    // axis is perpendicular to from, so the turn reduces to a rotation in the plane of from and axis x from.
    Vector3 turned = from * std::cos(maxRadiansDelta) + glm::cross(axis, from) * std::sin(maxRadiansDelta);
    return Normalized(turned) * newLength;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    Vector3 result;
    for (int i = 0; i < 3; ++i) {
        result[i] = SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime, maxSpeed);
    }
    return result;
}

// ---- rotations ----

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    float len = glm::length(axis);
    if (len < kMinLength) return kIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quaternion Euler(const Vector3& degrees) {
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) * AngleAxis(degrees.z, kForward);
}

Vector3 EulerAngles(const Quaternion& q) {
    glm::dquat r{q.w, q.x, q.y, q.z};
    double len = glm::length(r);
    if (!(len > 0.0) || !std::isfinite(len)) return Vector3{0.0f};
    r /= len;

    // With R = Ry(yaw) Rx(pitch) Rz(roll), the forward column is (sin yaw cos pitch, -sin pitch,
    // cos yaw cos pitch), so pitch and yaw come from where forward ends up.
    glm::dvec3 forward = r * glm::dvec3{0.0, 0.0, 1.0};
    double horizontal = std::hypot(forward.x, forward.z);
    double pitch = std::atan2(-forward.y, horizontal);
    double yaw;
    if (horizontal > 1e-9) {
        yaw = std::atan2(forward.x, forward.z);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis, so give it all to yaw.
        // The right column is then (cos(yaw -+ roll), 0, -sin(yaw -+ roll)).
        glm::dvec3 right = r * glm::dvec3{1.0, 0.0, 0.0};
        yaw = std::atan2(-right.z, right.x);
    }

    // Roll is whatever remains after undoing yaw and pitch. Taking it from the residual rather than
    // from the matrix makes the angles rebuild q even where yaw is poorly determined near the poles.
    glm::dquat residual = AxisRotation(-pitch, {1.0, 0.0, 0.0}) * AxisRotation(-yaw, {0.0, 1.0, 0.0}) * r;
    double roll = 2.0 * std::atan2(residual.z, residual.w);

    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    return Vector3{WrapDegrees(pitch * kToDegrees), WrapDegrees(yaw * kToDegrees),
                   WrapDegrees(roll * kToDegrees)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    float forwardLength = glm::length(forward);
    if (forwardLength < kMinLength) return kIdentity;
    Vector3 f = forward / forwardLength;

    Vector3 right = glm::cross(up, f);
    float rightLength = glm::length(right);
    if (rightLength < 1e-6f * std::max(1.0f, glm::length(up))) {
        // No usable up: take the shortest turn from +Z onto forward, so looking straight down is a
        // plain 90 degree pitch and the view's top faces the old forward.
        float c = glm::dot(kForward, f);
        if (c < -0.9999f) return AngleAxis(180.0f, kUp);
        Vector3 axis = glm::cross(kForward, f);
        float s = std::sqrt((1.0f + c) * 2.0f);
        return glm::normalize(Quaternion{s * 0.5f, axis.x / s, axis.y / s, axis.z / s});
    }
    right /= rightLength;
    Vector3 trueUp = glm::cross(f, right);

    glm::mat3 basis{right, trueUp, f};  // columns: where +X, +Y and +Z go
    return glm::normalize(glm::quat_cast(basis));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    Quaternion end = b;
    float c = glm::dot(a, b);
    // q and -q are the same rotation; pick the sign that gives the shorter arc.
    if (c < 0.0f) {
        end = -b;
        c = -c;
    }
    if (c > 0.9995f) {
        // Nearly equal: the sine below vanishes, and a normalised lerp is indistinguishable.
        return glm::normalize(a * (1.0f - t) + end * t);
    }
    float theta = std::acos(c);
    float sinTheta = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return glm::normalize(a * wa + end * wb);
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // The conjugate, not the inverse: it is exact, so Angle(q, q) is exactly 0, and atan2 below does
    // not care about the scale of a non-unit input.
    Quaternion d = glm::conjugate(a) * b;
    float vectorPart = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(vectorPart, std::fabs(d.w)) * kRad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle <= maxDegreesDelta || angle == 0.0f) return to;
    float t = maxDegreesDelta / angle;
    if (t <= 0.0f) return from;
    return Slerp(from, to, t);
}

Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}

Vector3 Rotate(const Quaternion& q, const Vector3& v) {
    return q * v;
}

}  // namespace math
