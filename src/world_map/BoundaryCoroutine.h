#pragma once
// Builder of one territory border's geometry on a pool thread: resamples each closed outline, bends its low
// stretches onto land, jitters and smooths it, and appends its area band and outline strip to the output
// lists. A wait object: `finished` is polled once per frame by the routine that uploads the result.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "foundation/StringBytes.h"
#include "world_map/AllianceMap.h"
#include "world_map/Terrian.h"
#include "world_map/TerrianMesh.h"

namespace Vantor {

class BoundaryCoroutine : public std::enable_shared_from_this<BoundaryCoroutine> {
 public:
  static constexpr int32_t kMaxInsertsPerRun = 2048;
  // Most points one outline resamples to (a long edge or many divisions per tile would give tens of
  // millions); an outline over it builds nothing. Divisions per tile scripts may ask for.
  static constexpr int64_t kMaxResampledPoints = int64_t{1} << 20;
  static constexpr int32_t kMaxDivisions = 1024;
  static constexpr float kCornerLimit = 1.4137167f;  // 81 degrees

  // Hand-off flags: written by the pool thread with release, read by the main thread with acquire.
  std::atomic<bool> finished{true};
  std::atomic<bool> canceled{false};

  // Script-set; each build uses the values they had when it started.
  float LineUGap = 0.000001f;
  float insideThick = 0.0f;

  // Derived by Setup.
  float jitterFreq = 0.15f;
  float landHeight = 0.25f;
  float fillHeight = 0.2f;
  float lowHeight = 0.3f;
  float highHeight = 0.8f;
  float bandWidth = 0.0f;
  float jitterAmp = 0.0f;
  float segLen = 1.0f;
  engine::Ref<Terrian> terrain;
  engine::Ref<TerrianMesh> groundMesh;

  // Output of the last build (read by the main thread only after it saw `finished`).
  std::vector<engine::Vector3> areaVertices;
  std::vector<engine::Vector2> areaUVs;
  std::vector<engine::Color> areaColors;
  std::array<std::vector<uint32_t>, 3> areaIndices;  // shore band, sea side, land side
  std::vector<engine::Vector3> outlineVertices;
  std::vector<engine::Vector2> outlineUVs;
  std::vector<engine::Color> outlineColors;
  std::vector<uint32_t> outlineIndices;

  void Setup(TerrianMesh* ground, float bandWidth, float jitter, int32_t divisions, float insideThick);
  // Takes what the build reads of the terrain (main thread), then queues DoWork on the pool; the queued work
  // keeps the builder alive. False when the pool refused the work or the builder is not held by a shared
  // pointer (the build then counts as canceled and finished).
  bool Start(std::vector<StringBytes> outlines, engine::Color color);
  // Takes the same copy as Start without queueing; DoWork can then run on the calling thread.
  void Prepare(std::vector<StringBytes> outlines, engine::Color color);
  // The build itself; any thread, one build at a time.
  void DoWork();

  // The steps of one build, in the order DoWork runs them (points are (x, z) in world units).
  using Runs = std::vector<std::pair<int32_t, int32_t>>;

  // (dz, -dx) normalized; the bisector normal is the side normal of the two normalized directions' sum.
  static engine::Vector2 SideNormal(engine::Vector2 d);
  static engine::Vector2 BisectorNormal(engine::Vector2 in, engine::Vector2 out);

  // Leaves `out` empty for an outline that would pass kMaxResampledPoints.
  void ResampleBorder(std::vector<engine::Vector2>& points, std::vector<engine::Vector2>& out) const;
  bool IsLowPoint(const std::vector<engine::Vector2>& list, size_t i) const;
  Runs FindLowRuns(std::vector<engine::Vector2>& list) const;
  static void AddRun(Runs& runs, int32_t start, int32_t end);
  void ShapeBorder(std::vector<engine::Vector2>& list, const Runs& runs) const;
  int32_t DetourLowRun(std::vector<engine::Vector2>& list, int32_t start, int32_t end) const;
  engine::Vector2 PushOntoLand(engine::Vector2 p, engine::Vector2 n, float threshold) const;
  int32_t SubdivideOnLand(std::vector<engine::Vector2>& list, int32_t i, int32_t& counter) const;
  void BuildAreaBand(const std::vector<engine::Vector2>& list);
  void AddAreaVertex(float x, float y, float z);
  void BuildOutlinePoints(size_t base, std::vector<engine::Vector3>& out) const;
  void BuildOutlineStrip(const std::vector<engine::Vector3>& points);

 private:
  void CheckCancel() const;
  float CalY(engine::Vector2 p) const { return snap_.shape.CalY(p.x, p.y); }
  engine::Vector2 GroundUV(float x, float z) const;
  engine::Color VertexColor(float x, float z) const;
  void Classify(float x, float z);

  // The terrain and ground values one build reads, copied on the main thread so that a territory rebuild or
  // a window move during the build cannot reach it.
  struct Snapshot {
    TerrianShape shape;
    std::optional<AllianceMap> alliance;
    float tileSize = 1.0f;
    float uvScale = 1.0f;
    int32_t uvOffsetU = 0;
    int32_t uvOffsetV = 0;
    float insideThick = 0.0f;
    float lineUGap = 0.000001f;
  };
  Snapshot snap_;
  std::vector<StringBytes> input_;
  engine::Color color_ = engine::Color::white;

  std::vector<engine::Vector2> points_;
  std::vector<engine::Vector2> resampled_;
  std::vector<engine::Vector3> outlinePoints_;
  std::array<uint32_t, 4> quad_{};
  ShoreFlags flags_;
};

}  // namespace Vantor
