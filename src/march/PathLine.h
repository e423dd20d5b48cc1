#pragma once
// A flat textured ribbon along a polyline, drawn as one item of a shared batch mesh (RectsGroup): one vertex
// pair per point with mitred joins, u growing with the distance travelled. Lines of one material share the
// batch that LineManager keeps for that name; a line in a batch stays alive there even when the script drops
// it. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "foundation/StringBytes.h"
#include "visuals/Rects.h"
#include "visuals/RectsGroup.h"

class PathLine : public Rects, public std::enable_shared_from_this<PathLine> {
 public:
  // The largest u span one section of a subdivided segment is cut to.
  static constexpr float MaxUSpan = 2048.0f;
  // Caps on what scripts ask for: widths a line may have (a thinner one would cut a segment into
  // millions of sections), sections of one straight segment, points of one line (two vertices each).
  static constexpr float kMinWidth = 0.001f;
  static constexpr float kMaxWidth = 1e6f;
  static constexpr int kMaxSubdivisions = 4096;
  static constexpr size_t kMaxPoints = size_t{1} << 16;

  PathLine(RectsGroup* group, float width, float uvRatio, float uvHeight);

  // A new line of the batch for that material name, not yet in it.
  static std::shared_ptr<PathLine> Create(std::string_view materialName, float width, float uvRatio, float uvHeight);
  static std::shared_ptr<PathLine> Create(RectsGroup* group, float width, float uvRatio, float uvHeight);
  // The material of that name's batch (made when needed).
  static std::shared_ptr<engine::Material> GetMaterial(std::string_view materialName);

  // A straight line from `from` to `to`, cut so that no section spans much more than MaxUSpan in u (in at
  // most kMaxSubdivisions sections).
  void Initiate(const engine::Vector3& from, const engine::Vector3& to);
  // Little-endian float32 triples (x, y, z); u starts at the fractional part of uOffset. More than
  // kMaxPoints points are refused (logged; the line stays as it was).
  void InitiateByBytes(const Vantor::StringBytes& bytes, float uOffset);
  // Point by point through the shared scratch list: Prepare, Add..., Push (not interleaved between lines);
  // points past kMaxPoints are dropped.
  void InitiatePrepare();
  void InitiateAdd(const engine::Vector3& point);
  void InitiatePush();

  // In the batch.
  bool active() const { return IsInGroup(); }
  void SetActive(bool value) { SetInGroup(value, Group()); }
  engine::Color Color() const { return color_; }
  void SetColor(const engine::Color& value);
  // Written into every second UV as (Speed, 100).
  float Speed() const { return speed_; }
  void SetSpeed(float value);
  // The batch, or null once it was destroyed.
  RectsGroup* Group() const { return group_.get(); }

  float width() const { return width_; }
  float uvRatio() const { return uvRatio_; }
  float uvHeight() const { return uvHeight_; }
  float uOffset() const { return uOffset_; }
  // Two per point: side A, then side B.
  const std::vector<engine::Vector3>& vertices() const { return vertices_; }
  const std::vector<engine::Vector2>& uvs() const { return uvs_; }

  // While in a batch the line keeps itself alive, as the batch's item (when it is owned by a shared_ptr).
  void SetStartIndex(int index) override;

  // Vertex pairs - 1: -1 before any point was set.
  int Segments() const override { return static_cast<int>(vertices_.size()) / 2 - 1; }
  void FillVertices(std::span<engine::Vector3> positions) override;
  void FillUVs(std::span<engine::Vector2> uvs) override;
  void FillColor(std::span<engine::Color> colors) override;
  void FillUV2s(std::span<engine::Vector2> uv2s) override;

  // Where a strip vertex goes; unchanged here, lifted onto the ground by lines that follow a terrain.
  virtual engine::Vector3 ProjectPoint(const engine::Vector3& point) { return point; }

  // The points Initiate draws through.
  std::vector<engine::Vector3> SubdivideSegment(const engine::Vector3& from, const engine::Vector3& to) const;
  // Rebuilds the strip; refreshes it in place when the point count is unchanged, else leaves and rejoins.
  void Setup(const std::vector<engine::Vector3>& points, float offset);

 private:
  void BuildStrip(const std::vector<engine::Vector3>& points);

  static std::vector<engine::Vector3>& ScratchPoints();

  engine::Ref<RectsGroup> group_;
  std::shared_ptr<PathLine> heldByBatch_;
  float speed_ = 1.0f;
  engine::Color color_ = engine::Color::white;
  float uOffset_ = 0.0f;
  float width_;
  float uvRatio_;
  float uvHeight_;
  std::vector<engine::Vector3> vertices_;
  std::vector<engine::Vector2> uvs_;
};
