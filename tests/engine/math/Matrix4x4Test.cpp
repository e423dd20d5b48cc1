/*
 * Checks the Matrix4x4 layout, its factories and its algebra. Storage order comes first, since the
 * later tests build and read matrices by column. Transforms are compared with the same result
 * worked out through Quaternion and Vector3, and inverses by multiplying back to identity. The
 * projection tests push known corners and depths through MultiplyPoint and expect clip coordinates
 * from -1 to 1.
 */
#include "engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include "MathTestSupport.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using math_test::Near;
using math_test::NearMatrix;

namespace {

TEST(Matrix4x4, StorageIsColumnMajor) {
  Matrix4x4 m;
  m.m(0, 3) = 7;  // row 0, column 3: the x translation
  m.m(2, 1) = 5;
  // The flat index is column * 4 + row: (0, 3) is 12 and (2, 1) is 6.
  EXPECT_EQ(m.values[12], 7.0f);
  EXPECT_EQ(m[12], 7.0f);
  EXPECT_EQ(m.values[6], 5.0f);
  // The zeros also show that a default constructed matrix starts out cleared.
  EXPECT_EQ(m.GetColumn(3), Vector4(7, 0, 0, 0));
  EXPECT_EQ(m.GetRow(2), Vector4(0, 5, 0, 0));
  m.SetRow(1, Vector4(1, 2, 3, 4));
  EXPECT_EQ(m.m(1, 2), 3.0f);
  m.SetColumn(0, Vector4(9, 8, 7, 6));
  EXPECT_EQ(m.m(3, 0), 6.0f);
  EXPECT_EQ(Matrix4x4::Translate(Vector3(1, 2, 3)).GetColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(Matrix4x4::identity.GetColumn(2), Vector4(0, 0, 1, 0));
}

TEST(Matrix4x4, TRSScalesThenRotatesThenTranslates) {
  const Vector3 t(10, -2, 3);
  const Quaternion r = Quaternion::Euler(20, 45, -70);
  const Vector3 s(2, 0.5f, 3);
  const Matrix4x4 m = Matrix4x4::TRS(t, r, s);
  for (const Vector3& p : {Vector3(1, 2, 3), Vector3(-4, 0, 0.25f), Vector3::zero}) {
    // The expected point is computed without any matrix: scale, rotate, then add the translation.
    // MultiplyVector below must leave the translation out.
    const Vector3 expected = t + r * Vector3::Scale(s, p);
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-4f));
    EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-4f));
    EXPECT_TRUE(Near(m.MultiplyVector(p), r * Vector3::Scale(s, p), 1e-4f));
  }
  EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(t) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(s), 1e-5f));
  // The determinant is the product of the scales, 2 * 0.5 * 3 = 3, as rotation and translation
  // contribute a factor of 1.
  EXPECT_NEAR(m.determinant(), 3.0f, 1e-4f);
  // Rotation matrices follow the same handedness as quaternions.
  EXPECT_TRUE(Near(Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)).MultiplyVector(Vector3::forward), Vector3::right));
}

TEST(Matrix4x4, InverseRoundTrips) {
  // The 0.01 scale gives a determinant of only 1e-6, so a singularity threshold must stay below
  // that. Perspective and the last matrix have a bottom row other than (0, 0, 0, 1), which an
  // inverse for affine matrices alone would get wrong.
  const Matrix4x4 cases[] = {
      Matrix4x4::identity,
      Matrix4x4::TRS(Vector3(5, -3, 100), Quaternion::Euler(33, -120, 10), Vector3(1, 2, 3)),
      Matrix4x4::TRS(Vector3(-0.5f, 0, 0), Quaternion::Euler(90, 0, 0), Vector3(0.01f, 0.01f, 0.01f)),
      Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000),
      Matrix4x4::Ortho(-5, 5, -3, 3, 0.1f, 50),
      Matrix4x4(Vector4(2, 1, 0, 0), Vector4(1, 3, 1, 0), Vector4(0, 1, 4, 1), Vector4(1, 0, 0, 5)),
  };
  for (const Matrix4x4& m : cases) {
    const Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(NearMatrix(m * inv, Matrix4x4::identity, 1e-4f));
    EXPECT_TRUE(NearMatrix(inv * m, Matrix4x4::identity, 1e-4f));
  }
  const Matrix4x4 trs = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 30, 0), Vector3(2, 2, 2));
  const Vector3 p(4, -5, 6);
  EXPECT_TRUE(Near(trs.inverse().MultiplyPoint3x4(trs.MultiplyPoint3x4(p)), p, 1e-4f));
}

TEST(Matrix4x4, SingularMatrixHasZeroInverse) {
  EXPECT_EQ(Matrix4x4::zero.inverse(), Matrix4x4::zero);
  const Matrix4x4 flat = Matrix4x4::Scale(Vector3(1, 0, 1));
  // A zero y scale flattens space, so no inverse exists; the zero matrix is the agreed answer,
  // rather than infinities or NaN.
  EXPECT_EQ(flat.determinant(), 0.0f);
  EXPECT_EQ(flat.inverse(), Matrix4x4::zero);
}

TEST(Matrix4x4, TransposeAndProduct) {
  // The constructor takes columns, so 1, 2, 3, 4 is column 0 here and row 0 after transposing.
  const Matrix4x4 a(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
  const Matrix4x4 t = a.transpose();
  EXPECT_EQ(t.GetRow(0), Vector4(1, 2, 3, 4));
  EXPECT_EQ(t.transpose(), a);
  EXPECT_EQ(a * Matrix4x4::identity, a);
  // Row 0 of a times column 0 of t: 1*1 + 5*5 + 9*9 + 13*13.
  EXPECT_EQ((a * t).m(0, 0), 276.0f);
  EXPECT_EQ(a * Vector4(1, 0, 0, 0), Vector4(1, 2, 3, 4));
}

TEST(Matrix4x4, PerspectiveMapsTheFrustumToClipSpace) {
  const float n = 0.5f, f = 100.0f;
  const Matrix4x4 p = Matrix4x4::Perspective(90, 2.0f, n, f);
  // View space looks down -z; near maps to -1 and far to +1.
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -n)), Vector3(0, 0, -1), 1e-5f));
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -f)), Vector3(0, 0, 1), 1e-4f));
  // 90 degrees vertically: the top edge at distance d is at y = d; with aspect 2 the right edge at x = 2d.
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 10, -10)), Vector3(0, 1, p.MultiplyPoint(Vector3(0, 0, -10)).z), 1e-5f));
  EXPECT_NEAR(p.MultiplyPoint(Vector3(20, 0, -10)).x, 1.0f, 1e-5f);
  // This entry makes w equal to -z, the distance in front of the viewer. MultiplyPoint divides by
  // it, which turns x = 20 at distance 10 into 20 / (2 * 10) = 1.
  EXPECT_EQ(p.m(3, 2), -1.0f);
  EXPECT_EQ(p.m(3, 3), 0.0f);
}

TEST(Matrix4x4, OrthoMapsTheBoxToClipSpace) {
  // Near and far are distances along -z, so the box spans z = -1 to -11 and its middle, z = -6,
  // maps to 0.
  const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -2, -1)), Vector3(-1, -1, -1)));
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 2, -11)), Vector3(1, 1, 1)));
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(0, 0, -6)), Vector3(0, 0, 0)));
  const Matrix4x4 unit = Matrix4x4::Ortho(0, 1, 0, 1, -1, 1);
  EXPECT_TRUE(Near(unit.MultiplyPoint(Vector3(0.5f, 0.5f, 0)), Vector3(0, 0, 0)));
}

}  // namespace
