#pragma once
// A triangle in the ground plane with the x and z spans of its corners, and the integer point type of the
// quad tree's module. Nothing in the client calls them; they are kept for the scripts' geometry helpers.
#include <cstdint>

#include "engine/math/Vector3.h"
#include "foundation/FloatRange.h"

struct PointInt {
  int32_t x = 0;
  int32_t y = 0;

  bool Equals(const PointInt& other) const { return x == other.x && y == other.y; }
  friend bool operator==(const PointInt& a, const PointInt& b) { return a.Equals(b); }
};

class RoadTriangle {
 public:
  // Only x and z of the corners count; they are kept with height 0.
  RoadTriangle(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c);

  // Inside or on an edge.
  bool IsInTriangle(float x, float z) const;

  const engine::Vector3& A() const { return a_; }
  const engine::Vector3& B() const { return b_; }
  const engine::Vector3& C() const { return c_; }

  const FloatRange& XRange() const { return xRange_; }
  void SetXRange(const FloatRange& range) { xRange_ = range; }
  const FloatRange& ZRange() const { return zRange_; }
  void SetZRange(const FloatRange& range) { zRange_ = range; }

 private:
  engine::Vector3 a_, b_, c_;
  FloatRange xRange_, zRange_;
};
