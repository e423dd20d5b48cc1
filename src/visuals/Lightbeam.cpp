/*
 * Turns the settings into one mesh of two shells at the same positions, one facing out and one
 * facing in, with texture coordinates, tangents and an alpha that falls along the beam.
 * GenerateBeam checks the settings and the mesh filter, has BuildBeamSide make each shell from
 * GetRingPoint, joins the two and copies the result into the filter's mesh. The settings from
 * ReadSavedFields must be in place before that, and later changes to them show only after another
 * GenerateBeam.
 */
#include "visuals/Lightbeam.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/MeshFilter.h"

using engine::Vector3;

// Projects the angle onto one side of the square: around the x axis x is held at plus or minus
// sqrt(0.5) and z follows the tangent, elsewhere z is held and x follows. At 45 degrees and radius
// 1 this gives x = z = 0.707, at 0 degrees x = 0.707 and z = 0. Theta must lie within 0 to 2 pi,
// and SubdivisionsHeight must not be 0 because it divides the length.
Vector3 Lightbeam::GetRingPoint(int k, float theta, float radius) const {
  constexpr float pi = std::numbers::pi_v<float>;
  const float half = std::sqrt(0.5f);
  const float step = Length() / static_cast<float>(SubdivisionsHeight());
  float a;
  float b;
  if (theta <= pi / 4 || theta >= 7 * pi / 4 || (pi / 4 * 3 < theta && theta <= pi / 4 * 5)) {
    a = (theta <= pi / 2 || theta > 5 * pi / 4) ? half : -half;
    b = a * std::tan(theta);
  } else {
    b = theta <= pi ? half : -half;
    a = b / std::tan(theta);
  }
  return Vector3(a * radius, -static_cast<float>(k) * step, b * radius);
}

// Vertices are stored column by column, H + 1 to a column, so 4 x 1 subdivisions give 10 vertices
// and 24 indices. The last column repeats the position of the first because its u differs: -3
// against 1 on the outer side. Both subdivision counts must be at least 1, which GenerateBeam
// checks before it calls.
std::shared_ptr<engine::Mesh> Lightbeam::BuildBeamSide(int side) const {
  constexpr float pi = std::numbers::pi_v<float>;
  const int S = Subdivisions();
  const int H = SubdivisionsHeight();
  const bool outer = side == 0;
  const size_t count = static_cast<size_t>(S + 1) * static_cast<size_t>(H + 1);
  std::vector<Vector3> vertices(count);
  std::vector<Vector3> normals(count);
  std::vector<engine::Vector2> uv(count);
  std::vector<engine::Color> colors(count);
  for (int i = 0; i <= S; ++i) {
    const float theta = static_cast<float>(i) * 2.0f * pi / static_cast<float>(S);
    // The side runs straight from the top ring to the bottom one, so one slope direction serves
    // the whole column.
    const Vector3 s = GetRingPoint(H, theta, RadiusBottom()) - GetRingPoint(0, theta, RadiusTop());
    const Vector3 sn = s.normalized();
    for (int k = 0; k <= H; ++k) {
      const size_t index = static_cast<size_t>(i) * static_cast<size_t>(H + 1) + static_cast<size_t>(k);
      const float f = static_cast<float>(k) / static_cast<float>(H);
      const float radius = RadiusTop() + (RadiusBottom() - RadiusTop()) * f;
      const Vector3 p = GetRingPoint(k, theta, radius);
      vertices[index] = p;
      const Vector3 t = Vector3::Cross(sn, Vector3(p.x, 0.0f, p.z).normalized()).normalized();
      // Crossing back with the slope leaves the radial direction without its part along the slope,
      // so the normal tilts as the beam widens; the swapped operands turn it inwards for the inner
      // side.
      normals[index] = outer ? Vector3::Cross(t, sn).normalized() : Vector3::Cross(sn, t).normalized();
      const float u = outer ? 1.0f - 4.0f * static_cast<float>(i) / static_cast<float>(S)
                            : 4.8f * static_cast<float>(i) / static_cast<float>(S);
      uv[index] = engine::Vector2(u, 1.0f - f);
      // Alpha runs from 0.9 at the top to -0.1 at the bottom, passing zero at nine tenths of the
      // length.
      colors[index] = engine::Color(1.0f, 1.0f, 1.0f, 0.9f - f);
    }
  }
  std::vector<int32_t> triangles;
  triangles.reserve(static_cast<size_t>(S) * static_cast<size_t>(H) * 6);
  for (int i = 0; i < S; ++i) {
    for (int k = 0; k < H; ++k) {
      // The same ring on two neighbouring columns: with H = 1, i = 1 and k = 0, c is 2 and d is 4.
      const int32_t c = i * (H + 1) + k;
      const int32_t d = c + H + 1;
      // The two index orders wind in opposite directions, which makes the shells face opposite
      // ways.
      if (outer) {
        triangles.insert(triangles.end(), {c + 1, c, d, c + 1, d, d + 1});
      } else {
        triangles.insert(triangles.end(), {c, c + 1, d, c + 1, d + 1, d});
      }
    }
  }
  auto mesh = std::make_shared<engine::Mesh>(outer ? "beam_outer" : "beam_inner");
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetUV(uv);
  mesh->SetColors(colors);
  mesh->SetTriangles(std::span<const int32_t>(triangles));
  mesh->RecalculateBounds();
  // Reads positions, normals, UVs and triangles back from the mesh, so it has to follow all of
  // those setters.
  CalculateTangents(*mesh);
  return mesh;
}

// Sums the u and v directions of the triangles at each corner, then makes the u sum perpendicular
// to the vertex normal. A mesh whose UV or normal count differs from its vertex count is left as
// it was.
void Lightbeam::CalculateTangents(engine::Mesh& mesh) {
  const auto& vertices = mesh.vertices();
  const auto& normals = mesh.normals();
  const auto& uv = mesh.uv();
  const std::vector<int32_t> triangles = mesh.triangles();
  const size_t n = vertices.size();
  if (uv.size() != n || normals.size() != n) return;
  std::vector<Vector3> tan1(n);
  std::vector<Vector3> tan2(n);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const auto i1 = static_cast<size_t>(triangles[t]);
    const auto i2 = static_cast<size_t>(triangles[t + 1]);
    const auto i3 = static_cast<size_t>(triangles[t + 2]);
    const Vector3 e1 = vertices[i2] - vertices[i1];
    const Vector3 e2 = vertices[i3] - vertices[i1];
    const float s1 = uv[i2].x - uv[i1].x;
    const float s2 = uv[i3].x - uv[i1].x;
    const float t1 = uv[i2].y - uv[i1].y;
    const float t2 = uv[i3].y - uv[i1].y;
    // For the first outer triangle at 4 x 1 subdivisions s1 = 0, t1 = 1, s2 = -1 and t2 = 1, so
    // det is 1 and sdir is e1 - e2, pointing from the next column back to this one, the way u
    // grows.
    const float det = s1 * t2 - s2 * t1;
    // A triangle without UV area has no tangent direction.
    const float r = det == 0.0f ? 0.0f : 1.0f / det;
    const Vector3 sdir = (e1 * t2 - e2 * t1) * r;
    const Vector3 tdir = (e2 * s1 - e1 * s2) * r;
    for (size_t i : {i1, i2, i3}) {
      tan1[i] = tan1[i] + sdir;
      tan2[i] = tan2[i] + tdir;
    }
  }
  std::vector<engine::Vector4> tangents(n);
  for (size_t i = 0; i < n; ++i) {
    const Vector3& nrm = normals[i];
    const Vector3 tangent = (tan1[i] - nrm * Vector3::Dot(nrm, tan1[i])).normalized();
    // Negative when the cross product of normal and tangent runs against growing v, as it does
    // where the UVs are mirrored.
    const float w = Vector3::Dot(Vector3::Cross(nrm, tangent), tan2[i]) < 0.0f ? -1.0f : 1.0f;
    tangents[i] = engine::Vector4(tangent, w);
  }
  mesh.SetTangents(tangents);
}

void Lightbeam::GenerateBeam() {
  if (!Settings || Subdivisions() < 1 || SubdivisionsHeight() < 1) {
    engine::Log::Warning("Lightbeam: settings missing or without subdivisions; the beam is not built");
    return;
  }
  // The vertex count grows with the product of both numbers, so each is capped; the limit itself
  // is still accepted.
  if (Subdivisions() > kMaxSubdivisions || SubdivisionsHeight() > kMaxSubdivisions) {
    engine::Log::Warning("Lightbeam: " + std::to_string(Subdivisions()) + " x " +
                         std::to_string(SubdivisionsHeight()) + " subdivisions are more than " +
                         std::to_string(kMaxSubdivisions) + " a side; the beam is not built");
    return;
  }
  engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  if (filter == nullptr) {
    engine::Log::Warning("Lightbeam: no mesh filter on " + gameObject()->name());
    return;
  }
  const engine::CombineInstance parts[2] = {{BuildBeamSide(0), 0, engine::Matrix4x4::identity},
                                            {BuildBeamSide(1), 0, engine::Matrix4x4::identity}};
  engine::Mesh combined;
  combined.CombineMeshes(parts);
  // An existing mesh is refilled rather than replaced, so other users of the same mesh object get
  // the new beam too.
  std::shared_ptr<engine::Mesh> mesh = filter->sharedMesh();
  if (!mesh) {
    mesh = std::make_shared<engine::Mesh>("Lightbeam");
    filter->SetSharedMesh(mesh);
  }
  mesh->Clear();
  mesh->SetVertices(combined.vertices());
  mesh->SetUV(combined.uv());
  mesh->SetTriangles(std::span<const int32_t>(combined.triangles()));
  mesh->SetTangents(combined.tangents());
  mesh->SetNormals(combined.normals());
  mesh->SetColors(combined.colors());
}

void Lightbeam::ReadSavedFields(const engine::SavedFields& fields) {
  // A referenced asset takes precedence and stays shared, so the setters then change it for the
  // other beams that use it.
  if (auto s = fields.GetAsset<LightbeamSettings>("Settings")) {
    Settings = s;
    return;
  }
  const engine::SavedFields nested = fields.GetNested("Settings");
  // This key decides whether an inline object counts; without it the current Settings stay. With
  // it the beam gets settings of its own, and absent fields keep the class defaults.
  if (!nested.Has("Subdivisions")) return;
  Settings = std::make_shared<LightbeamSettings>();
  Settings->RadiusTop = nested.GetFloat("RadiusTop", Settings->RadiusTop);
  Settings->RadiusBottom = nested.GetFloat("RadiusBottom", Settings->RadiusBottom);
  Settings->Length = nested.GetFloat("Length", Settings->Length);
  Settings->Subdivisions = nested.GetInt("Subdivisions", Settings->Subdivisions);
  Settings->SubdivisionsHeight = nested.GetInt("SubdivisionsHeight", Settings->SubdivisionsHeight);
}
