/*
 * GoogleTest finds the PrintTo overloads by argument-dependent lookup, which is why they live in
 * namespace engine beside the types; a failed EXPECT_EQ then shows components instead of raw
 * bytes. The math_test functions return an AssertionResult for use inside EXPECT_TRUE, with the
 * values that differed in the failure text. The functions are inline so that several test sources
 * can include the header without duplicate definitions.
 */
#pragma once
// Printers and tolerance checks for the math types, shared by the math suites.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector3Int.h"
#include "engine/math/Vector4.h"

namespace engine {

inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vector4& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Vector2Int& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3Int& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
  *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
// The channels are uint8_t, which a stream would write as characters; the int casts make 65 print
// as 65 and not as A.
inline void PrintTo(const Color32& c, std::ostream* os) {
  *os << "RGBA32(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "Rect(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
// Goes through the m(r, c) accessor, not the flat values array, so the text reads row by row, with
// semicolons between rows, whatever the storage order.
inline void PrintTo(const Matrix4x4& m, std::ostream* os) {
  *os << "[";
  for (int r = 0; r < 4; ++r) {
    *os << (r ? "; " : "") << m.m(r, 0) << " " << m.m(r, 1) << " " << m.m(r, 2) << " " << m.m(r, 3);
  }
  *os << "]";
}

}  // namespace engine

namespace math_test {

// The tolerance bounds the length of the difference vector, not each component: an error of 1e-5
// on all three axes is about 1.7e-5 long and fails the default.
inline ::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                       float tolerance = 1e-5f) {
  const float d = (actual - expected).magnitude();
  // A NaN distance makes this comparison false, so it is reported as a failure.
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                       << ") is " << d << " away from (" << expected.x << ", "
                                       << expected.y << ", " << expected.z << ")";
}

// Same rotation within tolerance degrees (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& actual,
                                               const engine::Quaternion& expected,
                                               float toleranceDegrees = 1e-3f) {
  // The angle is in degrees, and the check relies on Angle giving 0 for q against -q.
  const float angle = engine::Quaternion::Angle(actual, expected);
  if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees: (" << actual.x
                                       << ", " << actual.y << ", " << actual.z << ", " << actual.w
                                       << ") vs (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ", " << expected.w << ")";
}

// Compares element by element with an absolute tolerance and stops at the first mismatch. There is
// no default tolerance, so callers choose one to suit the size of their values.
inline ::testing::AssertionResult NearMatrix(const engine::Matrix4x4& actual,
                                             const engine::Matrix4x4& expected, float tolerance) {
  for (int i = 0; i < 16; ++i) {
    // Written as a negated <= so that NaN counts as a mismatch; a plain > would be false for NaN
    // and let it pass.
    if (!(std::fabs(actual.values[i] - expected.values[i]) <= tolerance)) {
      // The number reported is the flat index into values, from 0 to 15, not a row and column.
      return ::testing::AssertionFailure() << "element " << i << ": " << actual.values[i] << " vs "
                                           << expected.values[i];
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace math_test
