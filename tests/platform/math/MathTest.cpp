/*
 * Checks the maths library's rotations, angles, scalar helpers and vector helpers, mostly with
 * tables of inputs and expected answers. Rotations are compared through SameRotation, which
 * ignores a quaternion's sign, and vectors through Near, which allows a small distance; Euler is
 * also held against a reference built from glm alone. Exact comparisons mark results that must
 * land on a value, such as a finished move, while tolerances cover rounding. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/math/Math.h"

namespace {

using math::Quaternion;
using math::Vector3;

// Two quaternions are the same rotation when they agree up to sign.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-4f) {
    // The dot of two unit quaternions is the cosine of half the angle between them, so a tolerance
    // of 1e-4 lets through about 1.6 degrees and 1e-6 about 0.16. A tolerance of zero demands a
    // dot that reaches 1. NaN fails the comparison below and is reported as a difference.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    if (1.0f - d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ: |dot| = " << d;
}

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    // The tolerance bounds the length of the difference, not each axis by itself. A NaN component
    // makes the comparison false, so it fails.
    if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The order and handedness written out with glm alone, as an independent reference for Euler.
Quaternion ReferenceEuler(float pitch, float yaw, float roll) {
    // The rightmost factor acts first on a vector: roll about Z, then pitch about X, then yaw
    // about Y.
    return glm::angleAxis(glm::radians(yaw), glm::vec3{0, 1, 0}) *
           glm::angleAxis(glm::radians(pitch), glm::vec3{1, 0, 0}) *
           glm::angleAxis(glm::radians(roll), glm::vec3{0, 0, 1});
}

// ---- rotations ----

TEST(MathEuler, PositiveYawTurnsForwardToRightAndPositivePitchTurnsItDown) {
    EXPECT_TRUE(Near(math::Rotate(math::Euler(0, 90, 0), math::kForward), {1, 0, 0}));
    EXPECT_TRUE(Near(math::Rotate(math::Euler(90, 0, 0), math::kForward), {0, -1, 0}));
    // Negative pitch looks up, so -30 degrees gives about (0, 0.5, 0.866).
    EXPECT_TRUE(Near(math::Rotate(math::Euler(-30, 0, 0), math::kForward),
                     {0, std::sin(glm::radians(30.0f)), std::cos(glm::radians(30.0f))}));
    EXPECT_TRUE(Near(math::Rotate(math::Euler(0, 0, 90), math::kRight), {0, 1, 0}));
}

TEST(MathEuler, AppliesRollThenPitchThenYaw) {
    // Each of these gives a different answer if the order is changed.
    float h = std::sqrt(0.5f);
    // Pitch first takes forward to (0, -h, h), then the yaw of 90 swings its z part onto x, giving
    // (h, -h, 0).
    EXPECT_TRUE(Near(math::Rotate(math::Euler(45, 90, 0), math::kForward), {h, -h, 0}));
    // Roll lifts right to up, where yaw cannot move it. With yaw first, right would go to (0, 0,
    // -1) and the roll would leave it there.
    EXPECT_TRUE(Near(math::Rotate(math::Euler(0, 90, 90), math::kRight), {0, 1, 0}));
    // Roll takes right to up, and the pitch of 90 then takes up to forward.
    EXPECT_TRUE(Near(math::Rotate(math::Euler(90, 0, 90), math::kRight), {0, 0, 1}));
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{-80, 200, 45}, Vector3{170, -35, 300}}) {
        EXPECT_TRUE(SameRotation(math::Euler(e), ReferenceEuler(e.x, e.y, e.z), 1e-6f));
    }
}

TEST(MathEuler, ReadsBackInRangeAndRoundTrips) {
    struct Case {
        Vector3 in;
        bool unique;  // a pitch strictly inside (-90, 90) gives back the same angles, modulo 360
    };
    // At a pitch of exactly 90 or -90 yaw and roll turn about the same line, so many pairs give
    // one rotation. Past it another triple fits as well: (120, 45, 60) is the same rotation as
    // (60, 225, 240). Those cases only have to rebuild the same rotation.
    const std::vector<Case> cases = {
        {{0, 0, 0}, true},          {{10, 20, 30}, true},      {{-10, -20, -30}, true},
        {{45, 359.5f, 0.5f}, true}, {{0, 720, -360}, true},    {{89, 45, 10}, true},
        {{-89.9f, 120, 250}, true}, {{89.99f, 10, 80}, true},  {{0, -0.0001f, 0}, true},
        {{90, 0, 0}, false},        {{-90, 0, 0}, false},      {{90, 30, 40}, false},
        {{-90, 200, -75}, false},   {{90.01f, 10, 20}, false}, {{120, 45, 60}, false},
        {{180, 0, 0}, false},       {{-135, 300, 15}, false},  {{270, 90, 180}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "euler " << c.in.x << ", " << c.in.y << ", " << c.in.z);
        Quaternion q = math::Euler(c.in);
        Vector3 e = math::EulerAngles(q);
        // Each angle must lie in [0, 360), so an input of -10 reads back as 350, and a tiny
        // negative yaw must not round up to 360.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(std::isfinite(e[i]));
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(math::Euler(e), q, 1e-6f));
        if (c.unique) {
            // The difference is taken around the circle, so 350 matches -10 and 0 matches 720.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(math::DeltaAngle(e[i], c.in[i]), 0.0f, 2e-3f) << i;
        }
    }
}

TEST(MathEuler, RoundTripsAcrossAGridOfRotations) {
    // The pitch step of 22.5 is exact in a float, so the grid hits -90 and 90 precisely, where yaw
    // and roll merge. Only rotations are compared, because pitches beyond 90 read back as other
    // angles.
    for (float pitch = -180; pitch <= 180; pitch += 22.5f) {
        for (float yaw = -170; yaw <= 360; yaw += 37) {
            for (float roll = -90; roll <= 360; roll += 41) {
                Quaternion q = math::Euler(pitch, yaw, roll);
                Vector3 e = math::EulerAngles(q);
                ASSERT_TRUE(SameRotation(math::Euler(e), q, 1e-6f))
                    << pitch << ", " << yaw << ", " << roll << " read back " << e.x << ", " << e.y << ", "
                    << e.z;
            }
        }
    }
}

TEST(MathLookRotation, PointsForwardAndKeepsUpClose) {
    // The directions include some that are not unit length and one about 0.6 degrees from straight
    // up, where the sideways axis comes from a very short horizontal part.
    const std::vector<Vector3> directions = {
        {0, 0, 1}, {0, 0, -1},    {1, 0, 0},      {-3, 0, 0},
        {1, 1, 1}, {0.2f, -5, 1}, {-2, 0.5f, -1}, {0, 0.999f, 0.01f},
    };
    for (const Vector3& d : directions) {
        SCOPED_TRACE(::testing::Message() << d.x << ", " << d.y << ", " << d.z);
        Quaternion q = math::LookRotation(d);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(math::Rotate(q, math::kForward), glm::normalize(d)));
        // The new up lies in the plane of forward and world up, on world up's side, so the view never rolls.
        Vector3 right = math::Rotate(q, math::kRight);
        Vector3 up = math::Rotate(q, math::kUp);
        // A level right axis means no roll; the check on up.y rules out the upside-down answer,
        // whose right axis is level too.
        EXPECT_NEAR(right.y, 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);
    }
    EXPECT_TRUE(SameRotation(math::LookRotation({0, 0, 5}), math::kIdentity));
    EXPECT_TRUE(SameRotation(math::LookRotation({1, 0, 0}), math::Euler(0, 90, 0)));
}

TEST(MathLookRotation, RebuildsARotationFromItsForwardAndUp) {
    // Forward alone would lose the roll. Passing the rotation's own up as well fixes all three
    // axes, so even a roll of 175 must come back.
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{-60, 250, -100}, Vector3{80, 5, 175}}) {
        Quaternion q = math::Euler(e);
        EXPECT_TRUE(
            SameRotation(math::LookRotation(math::Rotate(q, math::kForward), math::Rotate(q, math::kUp)), q));
    }
}

TEST(MathLookRotation, ZeroForwardIsIdentityAndForwardAlongUpStaysFinite) {
    // A forward too short to have a direction gives identity; the second vector, only 1e-7 long,
    // counts as zero as well.
    EXPECT_TRUE(SameRotation(math::LookRotation({0, 0, 0}), math::kIdentity, 0.0f));
    EXPECT_TRUE(SameRotation(math::LookRotation({0, 1e-7f, 0}), math::kIdentity, 0.0f));

    struct Case {
        Vector3 forward, up;
    };
    // In every case here up is zero or lies along forward, so their cross product vanishes and
    // gives no right axis. The result must still be a unit rotation that points forward correctly.
    for (const Case& c :
         {Case{{0, -1, 0}, math::kUp}, Case{{0, 4, 0}, math::kUp}, Case{{0, 0, -1}, {0, 0, 1}},
          Case{{1, 0, 0}, {0, 0, 0}}, Case{{0, 0, 1}, {0, 0, 2}}}) {
        SCOPED_TRACE(::testing::Message() << c.forward.x << ", " << c.forward.y << ", " << c.forward.z);
        Quaternion q = math::LookRotation(c.forward, c.up);
        ASSERT_TRUE(IsFinite(q));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(math::Rotate(q, math::kForward), glm::normalize(c.forward)));
    }
    // Looking straight down is a plain pitch, not a pitch with a spin.
    EXPECT_TRUE(SameRotation(math::LookRotation({0, -1, 0}), math::Euler(90, 0, 0)));
}

// The weight is held to 0..1, so -1 gives the start and 3 gives the end. Halfway from yaw 10 to
// 100 is 55.
TEST(MathRotations, SlerpClampsAndTakesTheShortArc) {
    Quaternion a = math::Euler(0, 10, 0);
    Quaternion b = math::Euler(0, 100, 0);
    EXPECT_TRUE(SameRotation(math::Slerp(a, b, 0.5f), math::Euler(0, 55, 0), 1e-6f));
    EXPECT_TRUE(SameRotation(math::Slerp(a, b, -1.0f), a, 1e-6f));
    EXPECT_TRUE(SameRotation(math::Slerp(a, b, 3.0f), b, 1e-6f));
    // -b is the same rotation as b, so the halfway point must not swing the long way round.
    EXPECT_TRUE(SameRotation(math::Slerp(a, -b, 0.5f), math::Euler(0, 55, 0), 1e-6f));
    // The short way from 350 to 10 is 20 degrees through zero; the long way would put the midpoint
    // at 180.
    EXPECT_TRUE(SameRotation(math::Slerp(math::Euler(0, 350, 0), math::Euler(0, 10, 0), 0.5f),
                             math::kIdentity, 1e-6f));
}

TEST(MathRotations, AngleBetweenRotations) {
    EXPECT_NEAR(math::Angle(math::kIdentity, math::Euler(0, 90, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(math::Euler(0, 350, 0), math::Euler(0, 10, 0)), 20.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(math::kIdentity, math::Euler(180, 0, 0)), 180.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(math::Euler(0, 30, 0), -math::Euler(0, 30, 0)), 0.0f, 1e-3f);
    // The half angle's cosine differs from 1 by about 4e-9, which a float cannot hold, so taking
    // the arc cosine of the dot would read 0 here.
    EXPECT_NEAR(math::Angle(math::kIdentity, math::Euler(0.01f, 0, 0)), 0.01f, 1e-4f);
}

TEST(MathRotations, RotateTowardsStepsByAtMostTheGivenDegrees) {
    Quaternion from = math::Euler(0, 0, 0);
    Quaternion to = math::Euler(30, 60, 0);
    float total = math::Angle(from, to);
    Quaternion q = from;
    int steps = 0;
    // The loop ends only when the angle is exactly zero, so the last step must land on the target
    // itself. The cap of 100 keeps a stuck rotation from hanging the test.
    while (math::Angle(q, to) > 0.0f && steps < 100) {
        Quaternion next = math::RotateTowards(q, to, 7.0f);
        EXPECT_LE(math::Angle(q, next), 7.0f + 1e-3f);
        // Every step must strictly close the distance, which also catches a turn in the wrong
        // direction.
        EXPECT_LT(math::Angle(next, to), math::Angle(q, to));
        q = next;
        ++steps;
    }
    // The whole angle is about 66.5 degrees, so nine full steps of 7 and a shorter tenth reach the
    // target.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(total / 7.0f)));
    EXPECT_TRUE(SameRotation(q, to, 0.0f));
    EXPECT_TRUE(SameRotation(math::RotateTowards(from, to, 1000.0f), to, 0.0f));
}

TEST(MathRotations, AngleAxisInverseAndRotate) {
    Quaternion q = math::AngleAxis(90, {0, 5, 0});  // the axis is normalised
    EXPECT_TRUE(Near(math::Rotate(q, math::kForward), math::kRight));
    EXPECT_TRUE(Near(math::Rotate(math::Inverse(q), math::kRight), math::kForward));
    // An axis of zero length cannot be normalised, so the answer is identity and not NaN.
    EXPECT_TRUE(SameRotation(math::AngleAxis(45, {0, 0, 0}), math::kIdentity, 0.0f));
}

// ---- scalars ----

TEST(MathAngles, DeltaAngleIsTheShortestSignedDifference) {
    struct Case {
        float current, target, expected;
    };
    // The range is open at -180 and closed at 180, so 0 to -180 gives +180 while 0 to 181 gives
    // -179. Whole turns drop out: -370 to 370 is 740, which leaves 20.
    for (const Case& c : {Case{0, 90, 90}, Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180},
                          Case{180, 0, 180}, Case{0, -180, 180}, Case{0, 181, -179}, Case{0, 540, 180},
                          Case{720, 30, 30}, Case{-370, 370, 20}, Case{30, 30, 0}, Case{0, 359.5f, -0.5f}}) {
        EXPECT_NEAR(math::DeltaAngle(c.current, c.target), c.expected, 1e-4f)
            << c.current << " -> " << c.target;
        float d = math::DeltaAngle(c.current, c.target);
        // These bounds have no tolerance, because callers may rely on the half-open range.
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(MathAngles, LerpAngleGoesAcrossZero) {
    struct Case {
        float a, b, t, expected;
    };
    // From 350 to 10 the way is +20, so halfway is 360, the same as 0. From 10 to 350 it is -20,
    // so a quarter gives 5. Weights outside 0..1 stop at the ends.
    for (const Case& c : {Case{350, 10, 0.5f, 0}, Case{10, 350, 0.25f, 5}, Case{340, 20, 0.75f, 10},
                          Case{350, 10, 2.0f, 10}, Case{350, 10, -1.0f, 350}, Case{0, 90, 0.5f, 45}}) {
        // Comparing through DeltaAngle accepts 360 where 0 is expected, as both are the same
        // heading.
        EXPECT_NEAR(math::DeltaAngle(c.expected, math::LerpAngle(c.a, c.b, c.t)), 0.0f, 1e-4f)
            << c.a << " -> " << c.b << " at " << c.t;
    }
}

TEST(MathScalars, MoveTowardsNeverOvershoots) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // A negative step moves away from the target, so 0 towards 10 by -2 gives -2.
    for (const Case& c : {Case{0, 10, 3, 3}, Case{0, 10, 20, 10}, Case{10, 0, 3, 7}, Case{0, -1, 5, -1},
                          Case{5, 5, 1, 5}, Case{0, 10, -2, -2}}) {
        EXPECT_FLOAT_EQ(math::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
    float v = 0.0f;
    for (int i = 0; i < 20; ++i) {
        v = math::MoveTowards(v, 1.0f, 0.3f);
        EXPECT_LE(v, 1.0f);
    }
    // The value passes about 0.3, 0.6 and 0.9, then must reach exactly 1 and stay there for the
    // remaining steps.
    EXPECT_EQ(v, 1.0f);

    // The distance is 5 and the step 2, so the point covers two fifths of (3, 4, 0).
    EXPECT_TRUE(Near(math::MoveTowards(Vector3{0}, {3, 4, 0}, 2), {1.2f, 1.6f, 0}));
    EXPECT_EQ(math::MoveTowards(Vector3{0}, {3, 4, 0}, 5), Vector3(3, 4, 0));
    // With no distance left and no step, dividing by the distance would give NaN; the point must
    // simply stay.
    EXPECT_EQ(math::MoveTowards(Vector3{1, 1, 1}, {1, 1, 1}, 0), Vector3(1, 1, 1));
}

TEST(MathScalars, SmoothDampSettlesOnTargetWithoutOvershoot) {
    struct Case {
        float start, target, velocity, smoothTime;
    };
    // The second and fourth start with a velocity towards the target that would carry a free spring past it.
    for (const Case& c : {Case{0, 10, 0, 0.3f}, Case{0, 1, 50, 0.5f}, Case{5, -5, 0, 0.1f},
                          Case{2, 1, -40, 1.0f}, Case{0, 100, 0, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.start << " -> " << c.target);
        float current = c.start;
        float velocity = c.velocity;
        // Multiplying by side lets one pair of checks serve rising and falling targets: a positive
        // product means past the target in the first and still advancing in the second.
        float side = c.target > c.start ? 1.0f : -1.0f;
        float previous = current;
        for (int frame = 0; frame < 60 * 10; ++frame) {
            // The velocity is passed by reference and carries over from frame to frame, so each
            // sequence needs its own variable.
            current = math::SmoothDamp(current, c.target, velocity, c.smoothTime, 1.0f / 60.0f);
            ASSERT_LE((current - c.target) * side, 0.0f) << "overshot at frame " << frame;
            ASSERT_GE((current - previous) * side, 0.0f) << "moved backwards at frame " << frame;
            previous = current;
        }
        // After ten seconds the value must equal the target exactly and the velocity must be zero,
        // not merely close. This also holds for the case with a smooth time of zero.
        EXPECT_EQ(current, c.target);
        EXPECT_EQ(velocity, 0.0f);
    }
}

TEST(MathScalars, SmoothDampHonoursMaxSpeedAndPausedFrames) {
    float current = 0.0f;
    float velocity = 0.0f;
    // The cap of 10 units a second allows 0.2 per frame of 0.02 s, so 120 frames can cover at most
    // 24.
    for (int frame = 0; frame < 120; ++frame) {
        float next = math::SmoothDamp(current, 100.0f, velocity, 0.5f, 0.02f, 10.0f);
        EXPECT_LE(next - current, 10.0f * 0.02f + 1e-5f);
        EXPECT_LE(std::fabs(velocity), 10.0f);
        current = next;
    }
    EXPECT_GT(current, 20.0f);  // it did travel near its cap for most of the 2.4 s

    // An incoming velocity far above the cap is not allowed to carry the value faster either.
    current = 0.0f;
    // Unchecked, this velocity could move the value up to 4 units in one frame, twenty times what
    // the cap allows.
    velocity = 200.0f;
    for (int frame = 0; frame < 10; ++frame) {
        float next = math::SmoothDamp(current, 100.0f, velocity, 0.5f, 0.02f, 10.0f);
        EXPECT_LE(next - current, 10.0f * 0.02f + 1e-5f);
        current = next;
    }

    // A frame of zero length must return the current value and leave the velocity as it was, so
    // motion resumes unchanged after a pause.
    velocity = 3.0f;
    EXPECT_EQ(math::SmoothDamp(4.0f, 9.0f, velocity, 0.3f, 0.0f), 4.0f);
    EXPECT_EQ(velocity, 3.0f);

    // Per component: each axis settles on its own target from either side.
    Vector3 v{0, 10, -3};
    Vector3 vel{0};
    const Vector3 target{5, 0, 2};
    for (int frame = 0; frame < 600; ++frame) {
        // x and z rise to their targets while y falls, so the direction of each check differs by
        // axis.
        Vector3 next = math::SmoothDamp(v, target, vel, 0.25f, 1.0f / 60.0f);
        EXPECT_LE(next.x, target.x);
        EXPECT_GE(next.y, target.y);
        EXPECT_LE(next.z, target.z);
        v = next;
    }
    EXPECT_EQ(v, target);
}

TEST(MathScalars, RoundHalfEven) {
    struct Case {
        float in, expected;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while values just off a tie
    // round to the nearest. The largest input is 2 to the power 24, from where floats have no
    // fractions.
    for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{-3.5f, -4}, Case{0.5f, 0},
                          Case{-0.5f, 0}, Case{1.5f, 2}, Case{2.4999f, 2}, Case{2.5001f, 3}, Case{-2.6f, -3},
                          Case{7.0f, 7}, Case{16777216.0f, 16777216.0f}}) {
        EXPECT_EQ(math::RoundHalfEven(c.in), c.expected) << c.in;
        if (std::fabs(c.expected) < 1e6f) {
            EXPECT_EQ(math::RoundToInt(c.in), static_cast<int>(c.expected)) << c.in;
        }
    }
    // Converting a float outside int's range is undefined in C++, so RoundToInt has to settle
    // these before any cast: large values stop at the int limits and NaN becomes 0.
    EXPECT_EQ(math::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(math::RoundToInt(-1e20f), INT_MIN);
    EXPECT_EQ(math::RoundToInt(NAN), 0);
}

TEST(MathScalars, ClampLerpRepeatAndApproximately) {
    EXPECT_EQ(math::Clamp(5, 0, 3), 3);
    EXPECT_EQ(math::Clamp01(-1), 0);
    // The weight is clamped to 1, so this gives 4 and not the extrapolated 5.
    EXPECT_EQ(math::Lerp(2, 4, 1.5f), 4);
    EXPECT_EQ(math::Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_EQ(math::InverseLerp(2, 4, 3), 0.5f);
    // An empty range would divide by zero; the answer is 0 instead.
    EXPECT_EQ(math::InverseLerp(2, 2, 3), 0.0f);
    // A reversed range works too: (1 - 4) / (2 - 4) is 1.5, clamped to 1.
    EXPECT_EQ(math::InverseLerp(4, 2, 1), 1.0f);

    EXPECT_FLOAT_EQ(math::Repeat(370, 360), 10);
    // Negative input wraps up into the range, unlike fmod, which would keep the sign and give -1.
    EXPECT_FLOAT_EQ(math::Repeat(-1, 360), 359);
    EXPECT_EQ(math::Repeat(360, 360), 0);
    float tiny = math::Repeat(-1e-8f, 360);  // rounds to 360 if not guarded
    EXPECT_GE(tiny, 0.0f);
    EXPECT_LT(tiny, 360.0f);

    // The value climbs to 2 and falls back over a period of 4: 3 is one step down from the top, 5
    // is 1 into the next round, and -0.5 mirrors to 0.5.
    EXPECT_FLOAT_EQ(math::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(math::PingPong(5, 2), 1);
    EXPECT_FLOAT_EQ(math::PingPong(-0.5f, 2), 0.5f);

    EXPECT_TRUE(math::Approximately(1.0f, 1.0f + 1e-7f));
    // Near zero a relative tolerance would shrink to nothing, so an absolute floor accepts 5e-7
    // while 1e-5 is still rejected.
    EXPECT_TRUE(math::Approximately(0.0f, 5e-7f));
    EXPECT_TRUE(math::Approximately(1e6f, 1e6f + 0.5f));  // relative at large magnitudes
    EXPECT_FALSE(math::Approximately(1.0f, 1.0001f));
    EXPECT_FALSE(math::Approximately(0.0f, 1e-5f));
}

// ---- vectors ----

TEST(MathVectors, RotateTowardsTurnsByAtMostTheGivenRadians) {
    struct Case {
        Vector3 current, target;
        float maxRadians;
    };
    // The second case needs only 45 degrees, so it stops on the target's direction before using
    // its 2 radians. The two opposite pairs have no single plane to turn in, yet must still turn
    // by the full limit.
    for (const Case& c : {Case{{0, 0, 1}, {1, 0, 0}, 0.3f}, Case{{0, 0, 2}, {0, 5, 5}, 2.0f},
                          Case{{1, 2, 3}, {-3, 1, 0.5f}, 0.7f}, Case{{0, 0, 1}, {0, 0, -1}, 0.5f},
                          Case{{0, 1, 0}, {0, -1, 0}, 1.0f}, Case{{1, 0, 0}, {1, 0.01f, 0}, 0.5f}}) {
        SCOPED_TRACE(::testing::Message() << "to " << c.target.x << ", " << c.target.y << ", " << c.target.z);
        float before = glm::radians(math::Angle(c.current, c.target));
        Vector3 r = math::RotateTowards(c.current, c.target, c.maxRadians, 0.0f);
        ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
        float turned = glm::radians(math::Angle(c.current, r));
        EXPECT_NEAR(turned, std::min(before, c.maxRadians), 1e-3f);
        // The angle left must shrink by just what was turned, which shows the turn goes straight
        // towards the target and not off to one side.
        EXPECT_NEAR(glm::radians(math::Angle(r, c.target)), before - turned, 1e-3f);
        // The length limit is zero here, so the vector keeps its own length whatever the target's
        // is.
        EXPECT_NEAR(glm::length(r), glm::length(c.current), 1e-4f);
    }
    // Within reach it lands on the target's direction; the length changes by at most its own limit.
    EXPECT_TRUE(Near(math::RotateTowards({0, 0, 1}, {3, 0, 0}, 2.0f, 0.5f), {1.5f, 0, 0}));
    // A length limit of 10 is more than the gap from 1 to 3, so the length stops at 3.
    EXPECT_TRUE(Near(math::RotateTowards({0, 0, 1}, {3, 0, 0}, 2.0f, 10.0f), {3, 0, 0}));
    // With no direction to turn, only the length moves.
    EXPECT_TRUE(Near(math::RotateTowards({0, 0, 0}, {0, 0, 4}, 1.0f, 1.0f), {0, 0, 1}));
}

TEST(MathVectors, AnglesBetweenDirections) {
    EXPECT_NEAR(math::Angle({1, 0, 0}, {0, 0, 3}), 90.0f, 1e-4f);
    EXPECT_NEAR(math::Angle({1, 0, 0}, {-2, 0, 0}), 180.0f, 1e-4f);
    // At this size the arc cosine of a float dot would be off by more than the tolerance, so a
    // more exact method is needed.
    EXPECT_NEAR(math::Angle({1, 0, 0}, {1, 0.001f, 0}), glm::degrees(0.001f), 1e-5f);
    EXPECT_EQ(math::Angle({0, 0, 0}, {1, 0, 0}), 0.0f);
    // A vector 3e-6 long counts as having no direction, so the angle is 0 and not 90.
    EXPECT_EQ(math::Angle({3e-6f, 0, 0}, {0, 1, 0}), 0.0f);

    // The sign follows yaw: about the up axis, forward to right is positive and the way back is
    // negative.
    EXPECT_NEAR(math::SignedAngle(math::kForward, math::kRight, math::kUp), 90.0f, 1e-4f);
    EXPECT_NEAR(math::SignedAngle(math::kRight, math::kForward, math::kUp), -90.0f, 1e-4f);
    EXPECT_NEAR(math::SignedAngle(math::kForward, -math::kForward, math::kUp), 180.0f, 1e-4f);
    // Just short of opposite on the negative side the angle rounds to 180, which must stay +180.
    EXPECT_EQ(math::SignedAngle(math::kForward, {-1e-9f, 0, -1}, math::kUp), 180.0f);
    // The target points left and slightly back, 1e-4 radians or about 0.0057 degrees past the
    // quarter turn.
    EXPECT_NEAR(math::SignedAngle(math::kForward, {-1, 0, -1e-4f}, math::kUp), -90.0057f, 1e-3f);
}

TEST(MathVectors, LengthHelpers) {
    // Too short a vector becomes zero, so noise is not blown up to unit length.
    EXPECT_EQ(math::Normalized({0, 3e-6f, 0}), Vector3(0));
    EXPECT_TRUE(Near(math::Normalized({0, 3, 4}), {0, 0.6f, 0.8f}));
    // The length is 5, so a limit of 2.5 halves each component; the limit of 10 below leaves the
    // vector exactly as it was.
    EXPECT_TRUE(Near(math::ClampMagnitude({0, 3, 4}, 2.5f), {0, 1.5f, 2}));
    EXPECT_EQ(math::ClampMagnitude({0, 3, 4}, 10), Vector3(0, 3, 4));
    // The normal is 10 long, so the projection has to allow for its length; only the y part is
    // removed.
    EXPECT_TRUE(Near(math::ProjectOnPlane({1, 2, 3}, {0, 10, 0}), {1, 0, 3}));
    EXPECT_FLOAT_EQ(math::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
    EXPECT_TRUE(Near(math::Lerp(Vector3{0}, Vector3{2, 4, 6}, 0.5f), {1, 2, 3}));
}

}  // namespace
