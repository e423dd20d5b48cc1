#pragma once
// Matrix4x4: a 4x4 float transform matrix, column-major, acting on column vectors (M * v).
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
  // Column-major: element (row, col) is values[col * 4 + row]; column 3 holds the translation.
  float values[16] = {};

  static const Matrix4x4 identity;
  static const Matrix4x4 zero;

  constexpr Matrix4x4() = default;
  // From four columns.
  constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
      : values{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w,
               c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

  // row and col run from 0 to 3.
  constexpr float m(int row, int col) const { return values[col * 4 + row]; }
  constexpr float& m(int row, int col) { return values[col * 4 + row]; }
  // Linear index into the column-major storage.
  constexpr float operator[](int index) const { return values[index]; }
  constexpr float& operator[](int index) { return values[index]; }

  constexpr Vector4 GetColumn(int col) const {
    return {m(0, col), m(1, col), m(2, col), m(3, col)};
  }
  constexpr Vector4 GetRow(int row) const { return {m(row, 0), m(row, 1), m(row, 2), m(row, 3)}; }
  constexpr void SetColumn(int col, const Vector4& v) {
    m(0, col) = v.x;
    m(1, col) = v.y;
    m(2, col) = v.z;
    m(3, col) = v.w;
  }
  constexpr void SetRow(int row, const Vector4& v) {
    m(row, 0) = v.x;
    m(row, 1) = v.y;
    m(row, 2) = v.z;
    m(row, 3) = v.w;
  }

  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
  static Matrix4x4 Translate(const Vector3& v) { return TRS(v, Quaternion::identity, Vector3::one); }
  static Matrix4x4 Rotate(const Quaternion& q) { return TRS(Vector3::zero, q, Vector3::one); }
  static Matrix4x4 Scale(const Vector3& v) { return TRS(Vector3::zero, Quaternion::identity, v); }
  // Projections in the usual graphics convention: view space looks down -z and clip-space z runs
  // from -1 at the near plane to 1 at the far plane. fov is the vertical field of view in degrees.
  static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  // The inverse; a singular matrix gives zero.
  Matrix4x4 inverse() const;
  constexpr Matrix4x4 transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) t.m(r, c) = m(c, r);
    }
    return t;
  }
  float determinant() const;

  friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 p;
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) {
        p.m(r, c) = a.m(r, 0) * b.m(0, c) + a.m(r, 1) * b.m(1, c) + a.m(r, 2) * b.m(2, c) +
                    a.m(r, 3) * b.m(3, c);
      }
    }
    return p;
  }
  friend constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return {a.m(0, 0) * v.x + a.m(0, 1) * v.y + a.m(0, 2) * v.z + a.m(0, 3) * v.w,
            a.m(1, 0) * v.x + a.m(1, 1) * v.y + a.m(1, 2) * v.z + a.m(1, 3) * v.w,
            a.m(2, 0) * v.x + a.m(2, 1) * v.y + a.m(2, 2) * v.z + a.m(2, 3) * v.w,
            a.m(3, 0) * v.x + a.m(3, 1) * v.y + a.m(3, 2) * v.z + a.m(3, 3) * v.w};
  }

  // The point transformed with the projective divide by w.
  constexpr Vector3 MultiplyPoint(const Vector3& p) const {
    const Vector4 v = *this * Vector4(p, 1.0f);
    return {v.x / v.w, v.y / v.w, v.z / v.w};
  }
  // The point transformed as an affine map (the bottom row is ignored); faster than MultiplyPoint.
  constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
    return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
            m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
            m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3)};
  }
  // A direction transformed without the translation.
  constexpr Vector3 MultiplyVector(const Vector3& v) const {
    return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
            m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
  }

  // Approximate, column by column as Vector4 compares.
  friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    return a.GetColumn(0) == b.GetColumn(0) && a.GetColumn(1) == b.GetColumn(1) &&
           a.GetColumn(2) == b.GetColumn(2) && a.GetColumn(3) == b.GetColumn(3);
  }
  friend constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

inline constexpr Matrix4x4 Matrix4x4::identity{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
inline constexpr Matrix4x4 Matrix4x4::zero{};

}  // namespace engine
