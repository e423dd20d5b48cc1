/*
 * Pins the rotation conventions of Quaternion: the direction each axis turns, the Euler order, and
 * what degenerate input yields. Most checks rotate a known vector or compare whole rotations,
 * because q and -q describe the same one and several Euler triples can too. The handedness table
 * comes first, and many later tests use Euler to build their expected values, so a failure there
 * can spread to the rest. Zero quaternions, zero axes and zero directions are expected to fall
 * back to identity.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MathTestSupport.h"

using engine::Quaternion;
using engine::Vector3;
using math_test::Near;
using math_test::SameRotation;

namespace {

TEST(Quaternion, EulerPinsHandednessOfEachAxis) {
  struct Case {
    Vector3 euler, input, output;
  };
  // A positive yaw turns forward to the right, a positive pitch tips forward down, and a positive
  // roll lifts right to up. Flipping one sign in the Euler conversion would break a row here.
  const Case cases[] = {
      {{0, 90, 0}, Vector3::forward, Vector3::right},
      {{0, 90, 0}, Vector3::right, Vector3::back},
      {{0, -90, 0}, Vector3::forward, Vector3::left},
      {{90, 0, 0}, Vector3::forward, Vector3::down},
      {{90, 0, 0}, Vector3::up, Vector3::forward},
      {{-90, 0, 0}, Vector3::forward, Vector3::up},
      {{0, 0, 90}, Vector3::right, Vector3::up},
      {{0, 0, 90}, Vector3::up, Vector3::left},
      {{0, 180, 0}, Vector3::forward, Vector3::back},
      {{0, 0, 0}, Vector3(1, 2, 3), Vector3(1, 2, 3)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.output))
        << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
  }
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
  const Quaternion q = Quaternion::Euler(30, 40, 50);
  // The rightmost factor acts first, so this product rolls about z, pitches about x, then yaws
  // about y.
  const Quaternion composed = Quaternion::Euler(0, 40, 0) * Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 50);
  EXPECT_TRUE(SameRotation(q, composed));
  // Another order gives another rotation, so the test above can tell them apart.
  const Quaternion xyz = Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 40, 0) * Quaternion::Euler(0, 0, 50);
  EXPECT_GT(Quaternion::Angle(q, xyz), 5.0f);
  // Right rolled 90 is up, pitched 90 is forward, yawed 90 is right.
  EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 90) * Vector3::right, Vector3::right));
  EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 90) * Vector3::right, Vector3::up));
}

TEST(Quaternion, AngleAxisMatchesEuler) {
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, Vector3::up), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(-35, Vector3::right), Quaternion::Euler(-35, 0, 0)));
  // The axis has length 7, so AngleAxis must normalize it for the angle to come out right.
  EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(20, Vector3(0, 0, 7)), Quaternion::Euler(0, 0, 20)));
  EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity);

  float angle = 0;
  Vector3 axis;
  Quaternion::AngleAxis(70, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 70.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3(1, 1, 0).normalized()));
  Quaternion::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  // An identity rotation has no axis of its own; callers still receive a usable unit vector, with
  // angle 0.
  EXPECT_EQ(axis, Vector3::right);
}

TEST(Quaternion, EulerAnglesRoundTripAcrossTheSphere) {
  std::vector<float> pitches;
  for (float p = -180; p <= 180; p += 15) pitches.push_back(p);
  // These extra pitches sit on or just beside the poles, where yaw and roll merge and the Euler
  // extraction is least stable.
  for (float p : {-90.0f, 90.0f, 270.0f, 89.9f, 90.1f, -89.99f, 89.999f, -90.001f}) pitches.push_back(p);
  int checked = 0;
  for (float x : pitches) {
    for (float y = -360; y <= 360; y += 37.5f) {
      for (float z = -180; z <= 540; z += 45) {
        const Quaternion q = Quaternion::Euler(x, y, z);
        const Vector3 e = q.eulerAngles();
        for (float c : {e.x, e.y, e.z}) {
          ASSERT_GE(c, 0.0f);
          // The upper bound is strict. A tiny negative angle plus 360 can round to exactly 360 in
          // float, and that must be reported as 0.
          ASSERT_LT(c, 360.0f);
        }
        // The angles themselves may differ from the input, so the triple read back is turned into
        // a rotation again and compared.
        ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-3f))
            << "Euler(" << x << ", " << y << ", " << z << ") read back as (" << e.x << ", " << e.y << ", "
            << e.z << ")";
        ++checked;
      }
    }
  }
  // Guards against loops that stop early: 33 pitches, 20 yaws and 17 rolls give 11220
  // combinations.
  EXPECT_GT(checked, 5000);
}

TEST(Quaternion, EulerAnglesReadBackTheSameValues) {
  struct Case {
    Vector3 in, out;
  };
  // Each component comes back in [0, 360): -30 reads as 330 and 400 as 40. At pitch 90 only yaw
  // minus roll is left, 30 - 40 = -10 or 350; at pitch -90 it is yaw plus roll, 30 + 40 = 70.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 0, 720.5f}, {0, 0, 0.5f}},
      {{45, 400, -10}, {45, 40, 350}},
      // Pitch past 90 flips yaw and roll by half a turn.
      {{120, 0, 0}, {60, 180, 180}},
      // Gimbal lock: all of the yaw/roll goes to y, z is 0.
      {{90, 30, 40}, {90, 350, 0}},
      {{-90, 30, 40}, {270, 70, 0}},
      {{90, 0, 0}, {90, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      // Compare on the circle so that 359.9999 and 0 agree.
      EXPECT_NEAR(std::fabs(engine::Mathf::DeltaAngle(e[i], c.out[i])), 0.0f, 2e-3f)
          << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ") component " << i << " = " << e[i];
    }
  }
  EXPECT_EQ(Quaternion::identity.eulerAngles(), Vector3::zero);
}

TEST(Quaternion, LookRotationFacesForwardWithUpright) {
  struct Case {
    Vector3 forward, up;
  };
  const Case cases[] = {
      {Vector3::forward, Vector3::up}, {Vector3::right, Vector3::up},   {Vector3(1, 1, 1), Vector3::up},
      {Vector3(0, -3, 1), Vector3::up}, {Vector3(2, 0, -5), Vector3(1, 1, 0)}, {Vector3::back, Vector3::up},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    const Vector3 f = q * Vector3::forward;
    const Vector3 u = q * Vector3::up;
    EXPECT_TRUE(Near(f, c.forward.normalized()));
    // Up stays in the plane of forward and the given up, on its side.
    EXPECT_NEAR(Vector3::Dot(u, Vector3::Cross(c.forward, c.up).normalized()), 0.0f, 1e-5f);
    EXPECT_GT(Vector3::Dot(u, c.up), 0.0f);
    // Callers may rely on a unit result even though the forward and up vectors passed in are not
    // unit length.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
  }
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
  // Looking straight down leaves the roll open; the expected choice is a plain pitch of 90.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down), Quaternion::Euler(90, 0, 0)));
}

TEST(Quaternion, LookRotationDegenerateInputs) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
  // Up parallel to forward: forward still points where asked.
  for (const Vector3& f : {Vector3::up, Vector3::down, Vector3(0, 5, 0)}) {
    const Quaternion q = Quaternion::LookRotation(f, Vector3::up);
    EXPECT_TRUE(Near(q * Vector3::forward, f.normalized()));
  }
  // With no usable up vector the roll is arbitrary, so only the forward direction is checked.
  EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::left, Vector3::zero) * Vector3::forward, Vector3::left));
}

TEST(Quaternion, FromToRotationTurnsOneDirectionOntoTheOther) {
  struct Case {
    Vector3 from, to;
  };
  // Opposite vectors have a zero cross product, so the half turn needs an axis chosen some other
  // way. The last pair is almost opposite, where the cross product is small but still gives the
  // axis.
  const Case cases[] = {
      {Vector3::forward, Vector3::right},  {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
      {Vector3::up, Vector3::up},          {Vector3::up, Vector3::down},
      {Vector3::right, Vector3::left},     {Vector3(1, 1, 0), Vector3(-1, -1, 0)},
      {Vector3(0, 0, 3), Vector3(0, 1e-3f, -1)},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()))
        << "(" << c.from.x << ", " << c.from.y << ", " << c.from.z << ")";
    // The turn is no larger than the angle between the two vectors, so no extra twist about the
    // target has been added.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 1e-2f);
  }
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(Quaternion, InverseUndoesAndCompositionOrder) {
  const Quaternion a = Quaternion::Euler(10, 70, -20);
  const Quaternion b = Quaternion::Euler(-50, 5, 33);
  EXPECT_TRUE(SameRotation(a * Quaternion::Inverse(a), Quaternion::identity));
  const Vector3 v(1, -2, 0.5f);
  EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v));
  // a * b applies b first.
  EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
  // Inverse of a non-unit quaternion is still the opposite rotation.
  const Quaternion scaled(a.x * 3, a.y * 3, a.z * 3, a.w * 3);
  EXPECT_TRUE(SameRotation(Quaternion::Inverse(scaled) * a, Quaternion::identity));
  // A zero quaternion has no inverse, and dividing by its squared length would give NaN.
  EXPECT_EQ(Quaternion::Inverse(Quaternion(0, 0, 0, 0)), Quaternion::identity);
}

TEST(Quaternion, RotationKeepsLength) {
  const Quaternion q = Quaternion::Euler(33, 171, -64);
  const Vector3 v(3, -7, 11);
  EXPECT_NEAR((q * v).magnitude(), v.magnitude(), 1e-4f);
}

TEST(Quaternion, AngleBetweenRotations) {
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // A yaw of 270 is the same as -90, and the angle reported is the smaller way round.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(180, 0, 0)), 180.0f, 1e-3f);
  // The cosine of half of 0.01 degrees is about 1 - 4e-9, which rounds to 1 in float. An angle
  // taken from the dot product alone would read 0 and miss this tolerance.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 0, 10), Quaternion::Euler(0, 0, 10.01f)), 0.01f, 2e-3f);
  const Quaternion q = Quaternion::Euler(12, 34, 56);
  EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);
  EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 1e-3f);
}

TEST(Quaternion, SlerpAndLerpFollowTheShorterArc) {
  const Quaternion a = Quaternion::identity;
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
  // Without clamping, t = 2 carries on past b along the same arc to 180 degrees.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
  // Lerp matches Slerp at the midpoint by symmetry; at other fractions the two differ slightly, so
  // the midpoint is what gets compared.
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1.0f), a));
  // From 350 to 10 degrees the short way passes through 0, not 180.
  const Quaternion from = Quaternion::Euler(0, 350, 0);
  const Quaternion to = Quaternion::Euler(0, 10, 0);
  // This is the same rotation with opposite signs, so its dot product with from is negative for
  // exactly one of the pair. That one must be negated before blending, or the path goes the long
  // way round.
  const Quaternion negatedTo(-to.x, -to.y, -to.z, -to.w);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 0.5f), Quaternion::identity));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, negatedTo, 0.5f), Quaternion::identity));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, negatedTo, 0.5f), Quaternion::identity));
  // Nearly equal inputs take the straight-line path without dividing by zero.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(to, to, 0.3f), to));
}

TEST(Quaternion, RotateTowardsLimitsTheStep) {
  const Quaternion a = Quaternion::identity;
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 200), b));
  // Equal rotations leave an angle of 0, which must not end up as a divisor of the step.
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(b, b, 5), b));
}

TEST(Quaternion, EqualityMeansSameRotation) {
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
  // Equality has a tolerance: 0.05 degrees apart still counts as equal, 1 degree does not.
  EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30.05f));
  EXPECT_TRUE(q != Quaternion::Euler(10, 20, 31));
}

TEST(Quaternion, NormalizeGivesUnitOrIdentity) {
  // The length is sqrt(8), so each 2 becomes 0.7071, the square root of one half.
  const Quaternion n = Quaternion(0, 2, 0, 2).normalized();
  EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(n.w, std::sqrt(0.5f), 1e-6f);
  Quaternion zero(0, 0, 0, 0);
  zero.Normalize();
  EXPECT_EQ(zero.w, 1.0f);
  EXPECT_EQ(Quaternion::Normalize(Quaternion(0, 0, 0, 0)), Quaternion::identity);
}

}  // namespace
