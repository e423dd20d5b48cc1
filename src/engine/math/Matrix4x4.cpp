/*
 * Builds transform and projection matrices and computes determinants and inverses. The builders
 * start from an all-zero matrix and write only the elements that differ from zero, addressed as
 * m(row, col). The determinant and the inverse both go through Compute, which widens the elements
 * to double and gathers the 2x2 minors, so the two agree on when a matrix is singular. Results are
 * narrowed to float only at the end.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

namespace engine {

// The rotation must be of unit length, as it is not normalised here. Each scale factor multiplies
// a whole column, so scaling happens before rotation. With rotation (0, 0, 0.7071, 0.7071), zz and
// wz are 0.5, so column 0 becomes about (0, scale.x, 0): the x axis turns onto y.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
  const float xx = x * x, yy = y * y, zz = z * z;
  const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
  Matrix4x4 r;
  r.m(0, 0) = (1.0f - 2.0f * (yy + zz)) * scale.x;
  r.m(1, 0) = 2.0f * (xy + wz) * scale.x;
  r.m(2, 0) = 2.0f * (xz - wy) * scale.x;
  r.m(0, 1) = 2.0f * (xy - wz) * scale.y;
  r.m(1, 1) = (1.0f - 2.0f * (xx + zz)) * scale.y;
  r.m(2, 1) = 2.0f * (yz + wx) * scale.y;
  r.m(0, 2) = 2.0f * (xz + wy) * scale.z;
  r.m(1, 2) = 2.0f * (yz - wx) * scale.z;
  r.m(2, 2) = (1.0f - 2.0f * (xx + yy)) * scale.z;
  r.m(0, 3) = position.x;
  r.m(1, 3) = position.y;
  r.m(2, 3) = position.z;
  r.m(3, 3) = 1.0f;
  return r;
}

// Needs a non-zero aspect and zNear different from zFar, since both end up in divisors. With zNear
// 1 and zFar 3, m(2, 2) is -2 and m(2, 3) is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3
// = 1.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
  const double f = 1.0 / std::tan(fov * (3.14159265358979323846 / 180.0) * 0.5);
  const double depth = double(zNear) - zFar;
  Matrix4x4 p;
  p.m(0, 0) = static_cast<float>(f / aspect);
  p.m(1, 1) = static_cast<float>(f);
  p.m(2, 2) = static_cast<float>((double(zFar) + zNear) / depth);
  p.m(2, 3) = static_cast<float>(2.0 * zFar * zNear / depth);
  // Puts -z into w, so the later divide by w shrinks things with distance.
  p.m(3, 2) = -1.0f;
  return p;
}

// Opposite planes must differ, or the divisions are by zero. With left 0 and right 800, x = 0 maps
// to -1 and x = 800 to 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 p;
  p.m(0, 0) = 2.0f / (right - left);
  p.m(1, 1) = 2.0f / (top - bottom);
  p.m(2, 2) = -2.0f / (zFar - zNear);
  p.m(0, 3) = -(right + left) / (right - left);
  p.m(1, 3) = -(top + bottom) / (top - bottom);
  p.m(2, 3) = -(zFar + zNear) / (zFar - zNear);
  p.m(3, 3) = 1.0f;
  return p;
}

namespace {

// The 2x2 minors of the bottom two and top two rows, shared by the determinant and the inverse.
struct Minors {
  double a[16];
  double s0, s1, s2, s3, s4, s5;  // from rows 0 and 1
  double c0, c1, c2, c3, c4, c5;  // from rows 2 and 3
  double det;
};

Minors Compute(const Matrix4x4& mat) {
  Minors k{};
  // Must come first, as e reads this copy. A product of two floats is exact in double, so the
  // minors round only in the subtraction.
  for (int i = 0; i < 16; ++i) k.a[i] = mat.values[i];
  auto e = [&](int r, int c) { return k.a[c * 4 + r]; };
  k.s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  k.s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  k.s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  k.s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  k.s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  k.s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  k.c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  k.c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  k.c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  k.c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  k.c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  k.c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  // Each minor of the top rows meets the one from the other two columns below: s0 uses columns 0
  // and 1, c5 columns 2 and 3. For diag(2, 3, 4, 1), s0 = 6 and c5 = 4 give 24.
  k.det = k.s0 * k.c5 - k.s1 * k.c4 + k.s2 * k.c3 + k.s3 * k.c2 - k.s4 * k.c1 + k.s5 * k.c0;
  return k;
}

}  // namespace

float Matrix4x4::determinant() const { return static_cast<float>(Compute(*this).det); }

Matrix4x4 Matrix4x4::inverse() const {
  const Minors k = Compute(*this);
  // The test is exact, so a nearly singular matrix is still inverted, with large elements. NaN or
  // infinite input also ends here.
  if (k.det == 0.0 || !std::isfinite(k.det)) return zero;
  const double inv = 1.0 / k.det;
  auto e = [&](int r, int c) { return k.a[c * 4 + r]; };
  double out[4][4];  // [row][col]
  // Transposed cofactors over the determinant: columns 0 and 1 use the c minors, 2 and 3 the s
  // minors. For diag(2, 3, 4, 1) this element is 3 * 4 / 24 = 0.5.
  out[0][0] = (e(1, 1) * k.c5 - e(1, 2) * k.c4 + e(1, 3) * k.c3) * inv;
  out[0][1] = (-e(0, 1) * k.c5 + e(0, 2) * k.c4 - e(0, 3) * k.c3) * inv;
  out[0][2] = (e(3, 1) * k.s5 - e(3, 2) * k.s4 + e(3, 3) * k.s3) * inv;
  out[0][3] = (-e(2, 1) * k.s5 + e(2, 2) * k.s4 - e(2, 3) * k.s3) * inv;
  out[1][0] = (-e(1, 0) * k.c5 + e(1, 2) * k.c2 - e(1, 3) * k.c1) * inv;
  out[1][1] = (e(0, 0) * k.c5 - e(0, 2) * k.c2 + e(0, 3) * k.c1) * inv;
  out[1][2] = (-e(3, 0) * k.s5 + e(3, 2) * k.s2 - e(3, 3) * k.s1) * inv;
  out[1][3] = (e(2, 0) * k.s5 - e(2, 2) * k.s2 + e(2, 3) * k.s1) * inv;
  out[2][0] = (e(1, 0) * k.c4 - e(1, 1) * k.c2 + e(1, 3) * k.c0) * inv;
  out[2][1] = (-e(0, 0) * k.c4 + e(0, 1) * k.c2 - e(0, 3) * k.c0) * inv;
  out[2][2] = (e(3, 0) * k.s4 - e(3, 1) * k.s2 + e(3, 3) * k.s0) * inv;
  out[2][3] = (-e(2, 0) * k.s4 + e(2, 1) * k.s2 - e(2, 3) * k.s0) * inv;
  out[3][0] = (-e(1, 0) * k.c3 + e(1, 1) * k.c1 - e(1, 2) * k.c0) * inv;
  out[3][1] = (e(0, 0) * k.c3 - e(0, 1) * k.c1 + e(0, 2) * k.c0) * inv;
  out[3][2] = (-e(3, 0) * k.s3 + e(3, 1) * k.s1 - e(3, 2) * k.s0) * inv;
  out[3][3] = (e(2, 0) * k.s3 - e(2, 1) * k.s1 + e(2, 2) * k.s0) * inv;
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r.m(row, col) = static_cast<float>(out[row][col]);
  }
  return r;
}

}  // namespace engine
