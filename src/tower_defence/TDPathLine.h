#pragma once
// One monster path drawn as a line with rounded corners: each interior point is rounded by a quadratic
// curve from one unit before it to one unit after it (or from the neighbour itself when that is nearer).
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "tower_defence/TDPath.h"

class TDPathLine : public engine::Behaviour {
 public:
  struct Corner {
    engine::Vector3 left, middle, right;
    std::optional<engine::Vector3> leftFar;   // the first corner only
    std::optional<engine::Vector3> rightFar;  // the last corner only
  };

  engine::Ref<engine::LineRenderer> lineRender;
  engine::Color color{0.8f, 0.0f, 0.0f, 0.0f};
  int index = 0;
  engine::Vector3 startPoint1;
  engine::Vector3 startPoint2;
  std::vector<engine::Vector3> points;  // drawn before rounding: the path from its second point on

  // Takes the path's first two points as start points and appends its points from the second on.
  void SetPathPoints(const std::vector<TDPathPoint>& path);
  void RefreshPoints();
  // Alpha 2 x rate, clamped to [0, 1], onto the line's own material instance.
  void SetColorRate(float rate);

  static engine::Vector3 QuadraticBezier(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                                         float t);
  static std::vector<Corner> BuildCorners(const std::vector<engine::Vector3>& p);

  // "lineRender", "color", "index".
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
