#include "engine/math/Quaternion.h"

namespace engine {

namespace {

// Angle conversions and the delicate steps run in double: the inputs are floats, so the results
// are then as exact as a float allows.
constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

struct D3 {
  double x, y, z;
};

D3 ToD3(const Vector3& v) { return {v.x, v.y, v.z}; }
double Dot3(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross3(const D3& a, const D3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// False for a zero vector (left untouched).
bool NormalizeInPlace(D3& v) {
  const double len = std::sqrt(Dot3(v, v));
  if (!(len > 0.0)) return false;
  v = {v.x / len, v.y / len, v.z / len};
  return true;
}

Quaternion MakeNormalized(double x, double y, double z, double w) {
  const double len = std::sqrt(x * x + y * y + z * z + w * w);
  if (!(len > 1e-12)) return Quaternion::identity;
  return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len),
          static_cast<float>(w / len)};
}

// The rotation whose matrix has the columns right, up, forward (an orthonormal basis).
Quaternion FromBasis(const D3& r, const D3& u, const D3& f) {
  const double m00 = r.x, m10 = r.y, m20 = r.z;
  const double m01 = u.x, m11 = u.y, m21 = u.z;
  const double m02 = f.x, m12 = f.y, m22 = f.z;
  const double trace = m00 + m11 + m22;
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    return MakeNormalized((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s);
  }
  if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
    return MakeNormalized(0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
  }
  if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
    return MakeNormalized((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s);
  }
  const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
  return MakeNormalized((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s);
}

// Degrees wrapped into [0, 360) after rounding to float.
float WrapDegrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  float f = static_cast<float>(d);
  if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
  return f;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  const double hx = x * kDeg2Rad * 0.5, hy = y * kDeg2Rad * 0.5, hz = z * kDeg2Rad * 0.5;
  const double sx = std::sin(hx), cx = std::cos(hx);
  const double sy = std::sin(hy), cy = std::cos(hy);
  const double sz = std::sin(hz), cz = std::cos(hz);
  // rotY * rotX * rotZ multiplied out.
  return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
          static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const {
  double qx = x, qy = y, qz = z, qw = w;
  const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (!(len > 1e-12)) return Vector3::zero;
  qx /= len;
  qy /= len;
  qz /= len;
  qw /= len;

  // Rotation matrix entries; R = Ry(b) * Rx(a) * Rz(c) gives R12 = -sin(a), R10 = cos(a) sin(c),
  // R11 = cos(a) cos(c), R02 = sin(b) cos(a), R22 = cos(b) cos(a).
  const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz), r01 = 2.0 * (qx * qy - qz * qw);
  const double r02 = 2.0 * (qx * qz + qy * qw);
  const double r10 = 2.0 * (qx * qy + qz * qw), r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double r12 = 2.0 * (qy * qz - qx * qw);
  const double r20 = 2.0 * (qx * qz - qy * qw), r21 = 2.0 * (qy * qz + qx * qw);
  const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);

  const double sinA = -r12;
  const double cosA = std::hypot(r10, r11);
  const double a = std::atan2(sinA, cosA);
  double b = 0.0, c = 0.0;
  if (cosA > 4e-6) {
    b = std::atan2(r02, r22);
    // c from the rows that stay well scaled near the poles, using the b just found, so that the
    // three angles describe this rotation even when cos(a) is tiny.
    const double sb = std::sin(b), cb = std::cos(b);
    c = std::atan2(sb * r21 - cb * r01, cb * r00 - sb * r20);
  } else {
    // Gimbal lock: yaw and roll turn about the same axis; all of it goes to the yaw.
    b = sinA > 0.0 ? std::atan2(r01, r00) : std::atan2(-r01, r00);
  }
  return {WrapDegrees(a * kRad2Deg), WrapDegrees(b * kRad2Deg), WrapDegrees(c * kRad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
  D3 n = ToD3(axis);
  if (!NormalizeInPlace(n)) return identity;
  const double half = angle * kDeg2Rad * 0.5;
  const double s = std::sin(half);
  return {static_cast<float>(n.x * s), static_cast<float>(n.y * s), static_cast<float>(n.z * s),
          static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  const Quaternion q = Normalize(*this);
  const double qw = Mathf::Clamp(q.w, -1.0f, 1.0f);
  angle = static_cast<float>(2.0 * std::acos(qw) * kRad2Deg);
  const double s = std::sqrt(1.0 - qw * qw);
  if (s < 1e-6) {
    axis = Vector3::right;
    return;
  }
  axis = Vector3(static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  D3 f = ToD3(forward);
  if (!NormalizeInPlace(f)) return identity;
  D3 r = Cross3(ToD3(up), f);
  const double upSqr = Dot3(ToD3(up), ToD3(up));
  if (!(Dot3(r, r) > 1e-14 * upSqr) || !NormalizeInPlace(r)) {
    return FromToRotation(Vector3::forward, forward);
  }
  const D3 u = Cross3(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  D3 a = ToD3(from), b = ToD3(to);
  if (!NormalizeInPlace(a) || !NormalizeInPlace(b)) return identity;
  const double d = Dot3(a, b);
  if (1.0 + d < 1e-12) {
    // Opposite directions: half a turn about any axis perpendicular to from.
    D3 axis = Cross3({1.0, 0.0, 0.0}, a);
    if (Dot3(axis, axis) < 1e-6) axis = Cross3({0.0, 1.0, 0.0}, a);
    NormalizeInPlace(axis);
    return {static_cast<float>(axis.x), static_cast<float>(axis.y), static_cast<float>(axis.z), 0.0f};
  }
  // Half-way quaternion: (a x b, 1 + a . b) normalized turns a onto b.
  const D3 c = Cross3(a, b);
  return MakeNormalized(c.x, c.y, c.z, 1.0 + d);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  const Quaternion p = Normalize(a);
  Quaternion q = Normalize(b);
  if (Dot(p, q) < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  // The 4D angle between the unit quaternions is half the rotation angle; atan2 of the chord
  // lengths stays exact for nearly equal rotations, where acos of the dot does not.
  const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z,
               dw = double(p.w) - q.w;
  const double sx = double(p.x) + q.x, sy = double(p.y) + q.y, sz = double(p.z) + q.z,
               sw = double(p.w) + q.w;
  const double diff = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
  const double sum = std::sqrt(sx * sx + sy * sy + sz * sz + sw * sw);
  return static_cast<float>(4.0 * std::atan2(diff, sum) * kRad2Deg);
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  const float n = Dot(q, q);
  if (!(n > 0.0f)) return identity;
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  const float mag = std::sqrt(Dot(q, q));
  if (!(mag > 1e-6f)) return identity;
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  double bx = b.x, by = b.y, bz = b.z, bw = b.w;
  double cosTheta = double(a.x) * bx + double(a.y) * by + double(a.z) * bz + double(a.w) * bw;
  if (cosTheta < 0.0) {
    bx = -bx, by = -by, bz = -bz, bw = -bw;
    cosTheta = -cosTheta;
  }
  double wa, wb;
  if (cosTheta > 0.9995) {
    // Nearly the same rotation: sin(theta) is too small to divide by, and a straight line is exact
    // enough.
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(cosTheta);
    const double sinTheta = std::sin(theta);
    wa = std::sin((1.0 - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  return MakeNormalized(wa * a.x + wb * bx, wa * a.y + wb * by, wa * a.z + wb * bz, wa * a.w + wb * bw);
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const double s = Dot(a, b) < 0.0f ? -1.0 : 1.0;
  const double u = 1.0 - t;
  return MakeNormalized(u * a.x + t * s * b.x, u * a.y + t * s * b.y, u * a.z + t * s * b.z,
                        u * a.w + t * s * b.w);
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
