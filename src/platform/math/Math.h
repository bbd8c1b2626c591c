#pragma once
#include <cmath>
// Vector and rotation helpers in the engine's conventions.
//
/// Axes: Y is up, Z is forward, X is right (a left-handed frame). Angles are in degrees unless a
/// name says radians. Euler angles (x = pitch, y = yaw, z = roll) apply roll about Z first, then
/// pitch about X, then yaw about Y, so Euler(e) == AngleAxis(e.y, up) * AngleAxis(e.x, right) *
/// AngleAxis(e.z, forward). A positive yaw turns forward towards +X; a positive pitch turns forward
/// downwards. Euler angles read back in [0, 360).
///
/// Every other module uses these instead of deriving its own.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace math {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vector3 kUp{0.0f, 1.0f, 0.0f};

/// True when no component is infinite or NaN.
inline bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline const Vector3 kForward{0.0f, 0.0f, 1.0f};
inline const Vector3 kRight{1.0f, 0.0f, 0.0f};
inline const Quaternion kIdentity{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z

// ---- scalars ----

/// Clamps v into [lo, hi].
float Clamp(float v, float lo, float hi);
/// Clamps v into [0, 1].
float Clamp01(float v);
/// a + (b - a) * t with t clamped to [0, 1].
float Lerp(float a, float b, float t);
/// Where v lies between a and b as a fraction clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
/// t wrapped into [0, length).
float Repeat(float t, float length);
/// t bounced between 0 and length.
float PingPong(float t, float length);
/// True when a and b differ by less than a relative epsilon (at least 1e-6).
bool Approximately(float a, float b);
/// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
float RoundHalfEven(float v);
/// RoundHalfEven as an int.
int RoundToInt(float v);

/// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
/// Interpolates angles in degrees along the shortest way round; t clamped to [0, 1].
float LerpAngle(float a, float b, float t);

/// Moves current towards target by at most maxDelta; never overshoots. A negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta);

/// Critically damped spring towards target. velocity is the caller's state, updated in place.
/// smoothTime (seconds, clamped to >= 0.0001) is roughly the time to reach the target; deltaTime in
/// seconds; speed is capped at maxSpeed (units per second). Never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 3.402823e38f);

// ---- vectors ----

float Distance(const Vector3& a, const Vector3& b);
float Magnitude(const Vector3& v);
/// v scaled to length 1; the zero vector when v is shorter than 1e-5.
Vector3 Normalized(const Vector3& v);
/// v with its length capped at maxLength.
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
/// a + (b - a) * t with t clamped to [0, 1].
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
/// v with its component along planeNormal removed.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
/// Unsigned angle between two directions in degrees, in [0, 180]; 0 when either is (near) zero.
float Angle(const Vector3& from, const Vector3& to);
/// Signed angle from `from` to `to` about `axis`, in (-180, 180].
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
/// Moves a point towards target by at most maxDistanceDelta; never overshoots.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
/// Turns direction current towards target by at most maxRadiansDelta, and changes its length towards
/// target's by at most maxMagnitudeDelta. Never overshoots.
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta);
/// SmoothDamp per component, velocity updated in place.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = 3.402823e38f);

// ---- rotations ----

/// Rotation of `degrees` about `axis` (normalised here).
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation from Euler angles in degrees, in the order described at the top of this file.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3{x, y, z});
}
/// Euler angles of q in degrees, each in [0, 360). Euler(EulerAngles(q)) equals q as a rotation.
Vector3 EulerAngles(const Quaternion& q);
/// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible. The identity
/// when forward is (near) zero; when forward is parallel to up another up is chosen.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);
/// Spherical interpolation along the shortest arc, t clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
/// Angle between two rotations in degrees, in [0, 180].
float Angle(const Quaternion& a, const Quaternion& b);
/// Turns from towards to by at most maxDegreesDelta; never overshoots.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
/// Inverse rotation.
Quaternion Inverse(const Quaternion& q);
/// q applied to v.
Vector3 Rotate(const Quaternion& q, const Vector3& v);

}  // namespace math
