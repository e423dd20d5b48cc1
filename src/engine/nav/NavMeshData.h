#pragma once
// Baked navigation data (asset type "navmesh", format in docs/asset-formats.md): the walkable polygons of one
// agent type. Parsing checks every count and index, so a bad file is refused with a reason and never reaches
// the path finder. The run-time mesh is made from it on demand.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Vector3.h"

class dtNavMesh;

namespace engine {

class NavMeshData : public Asset {
 public:
  VANTOR_ASSET_CLASS(NavMeshData, Asset)

  static constexpr char kMagic[8] = {'V', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
  static constexpr uint32_t kVersion = 1;
  static constexpr uint16_t kNone = 0xffff;  // unused polygon slot or missing neighbour
  static constexpr int kMaxVertsPerPolygon = 6;
  // Caps that keep every point of a mesh (bounds minimum + 65535 cells) in the range the crowds' grids count
  // in whole cells.
  static constexpr float kMaxCoordinate = 1.0e6f;
  static constexpr float kMaxCellSize = 10.0f;

  // The polygons as baked: vertices in cells (world = origin + (x * cellSize, y * cellHeight, z * cellSize)),
  // each polygon `vertsPerPolygon` vertex indices then as many neighbour polygon indices (kNone padding).
  struct Polygons {
    float cellSize = 0.1f;
    float cellHeight = 0.1f;
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;
    float agentClimb = 0.4f;
    Vector3 boundsMin;
    Vector3 boundsMax;
    int vertsPerPolygon = 6;
    std::vector<uint16_t> vertices;  // 3 per vertex
    std::vector<uint16_t> polygons;  // 2 * vertsPerPolygon per polygon
    std::vector<uint16_t> flags;     // per polygon; 0 is not walkable
    std::vector<uint8_t> areas;      // per polygon
  };

  NavMeshData() = default;
  explicit NavMeshData(Polygons polygons) : polygons_(std::move(polygons)) {}
  ~NavMeshData() override;

  // Null with `error` set when the bytes are not valid baked data.
  static std::shared_ptr<NavMeshData> Parse(std::span<const uint8_t> bytes, std::string& error);
  std::vector<uint8_t> Serialize() const;
  // The checks Parse makes on the content; empty when it is sound.
  static std::string Validate(const Polygons& polygons);

  const Polygons& polygons() const { return polygons_; }
  int polygonCount() const;
  int vertexCount() const { return static_cast<int>(polygons_.vertices.size() / 3); }

  // The path finder's mesh, built once; null when the data cannot make one (logged).
  const dtNavMesh* Mesh() const;

 private:
  Polygons polygons_;
  mutable dtNavMesh* mesh_ = nullptr;
  mutable bool meshTried_ = false;
};

}  // namespace engine
