#pragma once
// Angle, random and Bezier arithmetic for client code and scripts (angles in radians unless named degrees).
//
// Pure functions are safe on any thread; the random calls share one generator that belongs to
// the main thread.
#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class MathUtils {
 public:
  static constexpr float PI = 3.1415927f;
  static constexpr float TwoPI = 6.2831855f;
  static constexpr float DEG_TO_RAD = PI / 180.0f;
  static constexpr float RAD_TO_DEG = 180.0f / PI;

  static float RadToDeg(float radians) { return RAD_TO_DEG * radians; }
  static float DegToRad(float degrees) { return DEG_TO_RAD * degrees; }
  static float ParseAngleToRadians(float degrees) { return ConstrainPI(DegToRad(degrees)); }

  // One correction each way, no loop: angles beyond one turn outside [-PI, PI) stay outside.
  static float ConstrainPI(float angle);
  // Into [0, 2 PI).
  static float Constrain2Pi(float angle);

  static bool RandomBool(double probability);
  static bool RandomBool() { return RandomBool(0.5); }
  // max × a random float in [0, 1).
  static float Random(float max);
  static float Random(float min, float max);
  // min + (max - min) × random in 32-bit floats, truncated toward zero (saturating); max is
  // reached only by rounding.
  static int32_t Random(int32_t min, int32_t max);
  // max × random in doubles, truncated toward zero.
  static int32_t Random(int32_t max);

  // Compass angle in degrees from +y toward +x; (x, 0) gives 90 for x > 0 and -90 otherwise.
  static float GetAngleVector2(float x, float y);

  // Counter-clockwise angle from the first vector to the second, in [0, 2 PI).
  static float AngleFromTo(float x1, float y1, float x2, float y2);
  static float AngleFromTo(engine::Vector2 from, engine::Vector2 to) { return AngleFromTo(from.x, from.y, to.x, to.y); }
  // |ConstrainPI(AngleFromTo(...))|.
  static float AngleBetween(float x1, float y1, float x2, float y2);
  static float AngleFromToInAbsPi(engine::Vector2 from, engine::Vector2 to);

  static void Rotate(float& outX, float& outY, float x, float y, float angle);
  static engine::Vector2 Rotate(engine::Vector2 v, float angle);

  // Quadratic Bezier by nested interpolation.
  static engine::Vector2 Bezier(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2, float t);
  static engine::Vector3 Bezier(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                float t);
};
