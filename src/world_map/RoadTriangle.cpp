#include "world_map/RoadTriangle.h"

#include <initializer_list>

using engine::Vector3;

RoadTriangle::RoadTriangle(const Vector3& a, const Vector3& b, const Vector3& c)
    : a_(a.x, 0.0f, a.z), b_(b.x, 0.0f, b.z), c_(c.x, 0.0f, c.z) {
  for (const Vector3* p : {&a_, &b_, &c_}) {
    xRange_.AddValue(p->x);
    zRange_.AddValue(p->z);
  }
}

bool RoadTriangle::IsInTriangle(float x, float z) const {
  // The three cross products point the same way (or vanish) exactly when the point is inside or on an edge.
  const Vector3 p(x, 0.0f, z);
  const Vector3 u = p - a_, v = p - b_, w = p - c_;
  const Vector3 c1 = Vector3::Cross(u, v), c2 = Vector3::Cross(v, w), c3 = Vector3::Cross(w, u);
  const float d12 = Vector3::Dot(c1, c2), d23 = Vector3::Dot(c2, c3), d31 = Vector3::Dot(c3, c1);
  return d23 * d31 >= 0.0f && d12 * d23 >= 0.0f;
}
