/*
 * Converts baked polygons between bytes, checked arrays and a Detour mesh. Parse reads the header,
 * proves that the byte count matches the counts in it, fills the arrays and accepts them only if
 * Validate finds nothing wrong. Serialize writes the same layout back, so the two must change
 * together, along with the version. Mesh validates again and builds the Detour mesh on first use,
 * then keeps the result, failure included, for the life of the object.
 */
#include "engine/nav/NavMeshData.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Magic, version, five floats, two bounds vectors and three counts: 8 + 4 + 20 + 24 + 12 = 68
// bytes.
constexpr size_t kHeaderSize = 8 + 4 + 5 * 4 + 6 * 4 + 3 * 4;
constexpr uint16_t kPortal = 0x8000;  // neighbour entry of an edge on the tile border

// Reads little-endian values in sequence with no bounds checks of its own. Parse must compare the
// size with the header before the first read, and with the full expected size before reading the
// arrays.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint32_t U32() {
    uint32_t v = 0;
    // Built byte by byte, so the result does not depend on the machine's byte order: bytes 01 02
    // 00 00 give 513.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return v;
  }
  float F32() {
    uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  uint16_t U16() {
    uint16_t v = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return v;
  }
  uint8_t U8() { return bytes_[at_++]; }
  Vector3 Vec() {
    Vector3 v;
    v.x = F32();
    v.y = F32();
    v.z = F32();
    return v;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 8;  // after the magic
};

// The Put functions mirror Reader: lowest byte first, floats as their raw bits.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutU32(out, bits);
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutVec(std::vector<uint8_t>& out, const Vector3& v) {
  PutF32(out, v.x);
  PutF32(out, v.y);
  PutF32(out, v.z);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

NavMeshData::~NavMeshData() {
  // Frees the tile as well, since the mesh took ownership of it in Mesh().
  if (mesh_ != nullptr) dtFreeNavMesh(mesh_);
}

int NavMeshData::polygonCount() const {
  const size_t stride = static_cast<size_t>(2 * polygons_.vertsPerPolygon);
  // With 6 vertices per polygon the stride is 12, so 36 entries are 3 polygons. The zero test
  // avoids a division by zero on content that was never validated.
  return stride == 0 ? 0 : static_cast<int>(polygons_.polygons.size() / stride);
}

// Returns the first problem found. The order matters: later checks divide by or index with values
// that earlier ones have proved usable.
std::string NavMeshData::Validate(const Polygons& p) {
  // The negated form also catches NaN, which a plain `<= 0` test would let through.
  if (!(std::isfinite(p.cellSize) && p.cellSize > 0) || !(std::isfinite(p.cellHeight) && p.cellHeight > 0))
    return "cell size and height must be positive";
  if (p.cellSize > kMaxCellSize || p.cellHeight > kMaxCellSize)
    return "cell size and height must not exceed " + std::to_string(static_cast<int>(kMaxCellSize));
  if (!std::isfinite(p.agentHeight) || !std::isfinite(p.agentRadius) || !std::isfinite(p.agentClimb) ||
      p.agentHeight < 0 || p.agentRadius < 0 || p.agentClimb < 0)
    return "agent dimensions must be finite and not negative";
  if (!Finite(p.boundsMin) || !Finite(p.boundsMax) || p.boundsMin.x > p.boundsMax.x || p.boundsMin.y > p.boundsMax.y ||
      p.boundsMin.z > p.boundsMax.z)
    return "bounds are not finite or min exceeds max";
  // Together with the cell cap this bounds each coordinate: at most 1,000,000 + 65535 * 10 =
  // 1,655,350.
  for (float c : {p.boundsMin.x, p.boundsMin.y, p.boundsMin.z, p.boundsMax.x, p.boundsMax.y, p.boundsMax.z})
    if (std::fabs(c) > kMaxCoordinate)
      return "bounds must lie within " + std::to_string(static_cast<int>(kMaxCoordinate));
  if (p.vertsPerPolygon < 3 || p.vertsPerPolygon > kMaxVertsPerPolygon) return "vertices per polygon must be 3 to 6";
  const size_t nvp = static_cast<size_t>(p.vertsPerPolygon);
  if (p.vertices.size() % 3 != 0) return "vertex list is not whole (x, y, z) triples";
  const size_t vertexCount = p.vertices.size() / 3;
  // The count stays below kNone so that no real index can equal the empty-slot marker. The same
  // holds for polygons.
  if (vertexCount < 3 || vertexCount >= kNone) return "vertex count must be 3 to 65534";
  if (p.polygons.size() % (2 * nvp) != 0) return "polygon list is not whole polygons";
  const size_t polygonCount = p.polygons.size() / (2 * nvp);
  if (polygonCount < 1 || polygonCount >= kNone) return "polygon count must be 1 to 65534";
  if (p.flags.size() != polygonCount || p.areas.size() != polygonCount)
    return "flags and areas must have one entry per polygon";
  for (size_t i = 0; i < polygonCount; ++i) {
    // One record is nvp vertex indices followed by nvp neighbour entries; entry nvp + j belongs to
    // the edge starting at vertex j.
    const uint16_t* poly = &p.polygons[i * 2 * nvp];
    size_t used = 0;
    while (used < nvp && poly[used] != kNone) ++used;
    // Unused slots may only come at the end, because the first kNone is taken as the end of the
    // polygon.
    for (size_t j = used; j < nvp; ++j)
      if (poly[j] != kNone) return "polygon " + std::to_string(i) + " has a vertex after its end";
    if (used < 3) return "polygon " + std::to_string(i) + " has fewer than 3 vertices";
    for (size_t j = 0; j < used; ++j) {
      if (poly[j] >= vertexCount) return "polygon " + std::to_string(i) + " names a vertex out of range";
      const uint16_t n = poly[nvp + j];
      // Must come before the border test, because kNone has the border bit set too.
      if (n == kNone) continue;
      if ((n & kPortal) != 0) {
        // Besides the border bit only the lowest four bits may be set: 0x8003 passes, 0x8010 is
        // refused.
        if ((n & 0x7ff0) != 0) return "polygon " + std::to_string(i) + " has a bad border edge";
      } else if (n >= polygonCount) {
        return "polygon " + std::to_string(i) + " names a neighbour out of range";
      }
    }
  }
  // Detour packs an area id into six bits, which leaves 0 to 63.
  if (p.areas.end() != std::find_if(p.areas.begin(), p.areas.end(), [](uint8_t a) { return a >= 64; }))
    return "area ids must be below 64";
  return {};
}

// Each failure returns null with a reason in `error`; on success the string is left empty by the
// last check.
std::shared_ptr<NavMeshData> NavMeshData::Parse(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not baked navigation data (bad magic or too short)";
    return nullptr;
  }
  Reader in(bytes);
  const uint32_t version = in.U32();
  if (version != kVersion) {
    error = "unsupported navigation data version " + std::to_string(version);
    return nullptr;
  }
  Polygons p;
  p.cellSize = in.F32();
  p.cellHeight = in.F32();
  p.agentHeight = in.F32();
  p.agentRadius = in.F32();
  p.agentClimb = in.F32();
  p.boundsMin = in.Vec();
  p.boundsMax = in.Vec();
  const uint32_t nvp = in.U32();
  const uint32_t vertexCount = in.U32();
  const uint32_t polygonCount = in.U32();
  // Checked before any array is sized, so a corrupt count cannot trigger a huge allocation.
  if (nvp < 3 || nvp > kMaxVertsPerPolygon || vertexCount >= kNone || polygonCount >= kNone) {
    error = "navigation data counts out of range";
    return nullptr;
  }
  // Counts are capped above, so the expected size cannot overflow.
  const uint64_t expected =
      kHeaderSize + uint64_t{vertexCount} * 6 + uint64_t{polygonCount} * 4 * nvp + uint64_t{polygonCount} * 3;
  // An exact match keeps the reads below within the buffer and refuses trailing bytes. With 6
  // vertices per polygon, 4 vertices and 1 polygon need 68 + 24 + 24 + 3 = 119 bytes.
  if (bytes.size() != expected) {
    error = "navigation data size " + std::to_string(bytes.size()) + " does not match its counts (" +
            std::to_string(expected) + ")";
    return nullptr;
  }
  p.vertsPerPolygon = static_cast<int>(nvp);
  // The arrays have no markers between them, so this order is part of the format: vertices,
  // polygons, flags, areas.
  p.vertices.resize(size_t{vertexCount} * 3);
  for (uint16_t& v : p.vertices) v = in.U16();
  p.polygons.resize(size_t{polygonCount} * 2 * nvp);
  for (uint16_t& v : p.polygons) v = in.U16();
  p.flags.resize(polygonCount);
  for (uint16_t& v : p.flags) v = in.U16();
  p.areas.resize(polygonCount);
  for (uint8_t& v : p.areas) v = in.U8();
  error = Validate(p);
  if (!error.empty()) return nullptr;
  return std::make_shared<NavMeshData>(std::move(p));
}

// Does no validation. Vertex and polygon counts come from the array sizes, so flags and areas of
// another length would give bytes that Parse refuses.
std::vector<uint8_t> NavMeshData::Serialize() const {
  const Polygons& p = polygons_;
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  PutU32(out, kVersion);
  PutF32(out, p.cellSize);
  PutF32(out, p.cellHeight);
  PutF32(out, p.agentHeight);
  PutF32(out, p.agentRadius);
  PutF32(out, p.agentClimb);
  PutVec(out, p.boundsMin);
  PutVec(out, p.boundsMax);
  PutU32(out, static_cast<uint32_t>(p.vertsPerPolygon));
  PutU32(out, static_cast<uint32_t>(vertexCount()));
  PutU32(out, static_cast<uint32_t>(polygonCount()));
  for (uint16_t v : p.vertices) PutU16(out, v);
  for (uint16_t v : p.polygons) PutU16(out, v);
  for (uint16_t v : p.flags) PutU16(out, v);
  out.insert(out.end(), p.areas.begin(), p.areas.end());
  return out;
}

const dtNavMesh* NavMeshData::Mesh() const {
  if (meshTried_) return mesh_;
  // Set before the work starts, so a failed build is logged once and later calls return null at
  // once.
  meshTried_ = true;
  // Parse has checked its own results, but an object can also be constructed directly from
  // polygons.
  if (std::string why = Validate(polygons_); !why.empty()) {
    Log::Error("Navigation data '" + name() + "' is not usable: " + why);
    return nullptr;
  }
  const Polygons& p = polygons_;
  dtNavMeshCreateParams params;
  // Zeroed fields tell Detour there is no detail mesh, no off-mesh links and a single tile at 0,
  // 0.
  std::memset(&params, 0, sizeof params);
  // The pointers are borrowed only for the build; Detour copies what it needs into the tile.
  params.verts = p.vertices.data();
  params.vertCount = vertexCount();
  params.polys = p.polygons.data();
  params.polyFlags = p.flags.data();
  params.polyAreas = p.areas.data();
  params.polyCount = polygonCount();
  params.nvp = p.vertsPerPolygon;
  params.bmin[0] = p.boundsMin.x;
  params.bmin[1] = p.boundsMin.y;
  params.bmin[2] = p.boundsMin.z;
  params.bmax[0] = p.boundsMax.x;
  params.bmax[1] = p.boundsMax.y;
  params.bmax[2] = p.boundsMax.z;
  params.walkableHeight = p.agentHeight;
  params.walkableRadius = p.agentRadius;
  params.walkableClimb = p.agentClimb;
  params.cs = p.cellSize;
  params.ch = p.cellHeight;
  // The bounding volume tree lets box queries skip most polygons instead of testing each one.
  params.buildBvTree = true;
  unsigned char* tile = nullptr;
  int tileSize = 0;
  if (!dtCreateNavMeshData(&params, &tile, &tileSize)) {
    Log::Error("Navigation data '" + name() + "' could not be built into a mesh");
    return nullptr;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  // DT_TILE_FREE_DATA hands the tile to the mesh, but only if init succeeds.
  if (mesh == nullptr || dtStatusFailed(mesh->init(tile, tileSize, DT_TILE_FREE_DATA))) {
    // A tile the mesh refused is still ours to free.
    if (mesh != nullptr) dtFreeNavMesh(mesh);
    dtFree(tile);
    Log::Error("Navigation data '" + name() + "' could not be loaded into a mesh");
    return nullptr;
  }
  // Stored only after full success, so mesh_ is either null or ready for use.
  mesh_ = mesh;
  return mesh_;
}

}  // namespace engine
