/*
 * Turns a monster path into the positions of a line renderer. SetPathPoints stores the points and
 * calls RefreshPoints, which gets the rounded corners from BuildCorners, strings them into a chain
 * of control points and samples that chain as quadratic curves. The colour is handled apart from
 * the shape, through SetColorRate.
 */
#include "tower_defence/TDPathLine.h"

#include <algorithm>

#include "engine/assets/SavedFields.h"
#include "engine/render/Material.h"

using engine::Vector3;

void TDPathLine::SetPathPoints(const std::vector<TDPathPoint>& path) {
  // A path needs two points to have a start; a shorter one changes nothing.
  if (path.size() < 2) return;
  startPoint1 = Vector3(path[0].PosX(), 0, path[0].PosZ());
  startPoint2 = Vector3(path[1].PosX(), 0, path[1].PosZ());
  for (size_t i = 1; i < path.size(); ++i) points.emplace_back(path[i].PosX(), 0, path[i].PosZ());
  RefreshPoints();
}

Vector3 TDPathLine::QuadraticBezier(const Vector3& a, const Vector3& b, const Vector3& c, float t) {
  const float u = 1 - t;
  return a * (u * u) + b * (2 * t * u) + c * (t * t);
}

std::vector<TDPathLine::Corner> TDPathLine::BuildCorners(const std::vector<Vector3>& p) {
  std::vector<Corner> corners;
  const size_t n = p.size();
  for (size_t i = 0; i + 2 < n; ++i) {
    const Vector3 p0 = p[i], p1 = p[i + 1], p2 = p[i + 2];
    Vector3 d0 = p0 - p1, d2 = p2 - p1;
    // A neighbour more than one unit away is replaced by a point one unit along the segment; a
    // nearer one is kept. For (0,0), (4,0), (4,0.5) in x and z the corner runs from (3,0) to
    // (4,0.5).
    if (d0.sqrMagnitude() > 1) d0 = d0.normalized();
    if (d2.sqrMagnitude() > 1) d2 = d2.normalized();
    Corner c{p1 + d0, p1, p1 + d2, std::nullopt, std::nullopt};
    if (i == 0) c.leftFar = p0;
    if (i + 3 == n) c.rightFar = p2;
    corners.push_back(c);
  }
  return corners;
}

void TDPathLine::RefreshPoints() {
  engine::LineRenderer* line = lineRender.get();
  if (line == nullptr) return;
  const size_t n = points.size();
  if (n < 2) return;
  std::vector<Vector3> positions;
  if (n == 2) {
    positions = points;
  } else {
    std::vector<Vector3> c;
    for (const Corner& corner : BuildCorners(points)) {
      if (corner.leftFar) c.push_back(*corner.leftFar);
      // The midpoint serves as the control point of the straight stretch between two corners. The
      // first corner has just pushed its leftFar, so back() is valid here.
      c.push_back((c.back() + corner.left) * 0.5f);
      c.push_back(corner.left);
      c.push_back(corner.middle);
      c.push_back(corner.right);
      if (corner.rightFar) {
        c.push_back((corner.right + *corner.rightFar) * 0.5f);
        c.push_back(*corner.rightFar);
      }
    }
    // Each curve takes three control points and shares its last with the next curve. Three path
    // points make one corner, seven control points and three curves.
    for (size_t j = 0; j + 2 < c.size(); j += 2) {
      // Nine samples, t from 0 to about 0.8; the end of a curve is the first sample of the next.
      for (float t = 0; t < 0.9f; t += 0.1f) positions.push_back(QuadraticBezier(c[j], c[j + 1], c[j + 2], t));
    }
    // No later curve supplies the very last point, so it is added here: 28 positions for three
    // path points.
    positions.push_back(c.back());
  }
  line->SetPositionCount(static_cast<int>(positions.size()));
  line->SetPositions(positions);
}

void TDPathLine::SetColorRate(float rate) {
  // The line is fully opaque from rate 0.5 on; 0.25 gives an alpha of 0.5. The value is kept even
  // when there is no line to colour.
  color.a = std::clamp(2 * rate, 0.0f, 1.0f);
  if (engine::LineRenderer* line = lineRender.get())
    if (auto material = line->material()) material->SetColor("_Color", color);
}

void TDPathLine::ReadSavedFields(const engine::SavedFields& fields) {
  if (fields.Has("lineRender")) lineRender = fields.GetComponent<engine::LineRenderer>("lineRender");
  color = fields.GetColor("color", color);
  index = fields.GetInt("index", index);
}
