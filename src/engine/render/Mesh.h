#pragma once
// Geometry as data: vertex streams, submeshes of 32-bit indices and bounds. Rebuilt every frame by
// terrain and batch code, so setting streams of an unchanged size reuses the buffers (no allocation).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class Mesh;

// One input of CombineMeshes: a mesh, which of its submeshes, and where it goes.
struct CombineInstance {
  std::shared_ptr<Mesh> mesh;
  int subMeshIndex = 0;
  Matrix4x4 transform = Matrix4x4::identity;
};

class Mesh : public Asset {
 public:
  VANTOR_ASSET_CLASS(Mesh, Asset)

  Mesh();
  explicit Mesh(std::string name);
  // A copy with its own instance id (a renderer's own mesh); upload state starts afresh.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh&) = delete;

  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Setting the positions with a new count resizes the other streams that hold data (new entries zero).
  const std::vector<Vector3>& vertices() const { return vertices_; }
  void SetVertices(std::span<const Vector3> vertices);

  // The other streams are empty or exactly vertexCount long; anything else is refused with a log line.
  const std::vector<Vector3>& normals() const { return normals_; }
  void SetNormals(std::span<const Vector3> normals);
  const std::vector<Vector4>& tangents() const { return tangents_; }
  void SetTangents(std::span<const Vector4> tangents);
  // One colour stream, readable as floats or bytes whichever way it was set.
  const std::vector<Color>& colors() const;
  void SetColors(std::span<const Color> colors);
  const std::vector<Color32>& colors32() const;
  void SetColors32(std::span<const Color32> colors);
  const std::vector<Vector2>& uv() const { return uv_; }
  void SetUV(std::span<const Vector2> uv);
  const std::vector<Vector2>& uv2() const { return uv2_; }
  void SetUV2(std::span<const Vector2> uv2);
  // Channel 0 is uv, channel 1 uv2; other channels are refused.
  void SetUVs(int channel, std::span<const Vector2> uvs);

  int subMeshCount() const { return subMeshCount_; }
  // Submeshes beyond the new count are emptied; their buffers are kept for reuse.
  void SetSubMeshCount(int count);

  // Indices must be whole triangles that reference existing vertices; otherwise the call is refused
  // with a log line and the submesh stays as it was.
  bool SetTriangles(std::span<const uint32_t> indices, int submesh, bool calculateBounds = true);
  bool SetTriangles(std::span<const int32_t> indices, int submesh, bool calculateBounds = true);
  // All triangles as one submesh (the submesh count becomes 1).
  bool SetTriangles(std::span<const int32_t> indices) { return SetAllTriangles(indices); }
  const std::vector<uint32_t>& GetIndices(int submesh) const;
  std::vector<int32_t> GetTriangles(int submesh) const;
  // Every submesh's triangles in submesh order.
  std::vector<int32_t> triangles() const;

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
  // Over every vertex, referenced or not.
  void RecalculateBounds();
  // Area-weighted face normals averaged at each vertex, over all submeshes.
  void RecalculateNormals();

  // Empties streams and submeshes (the count becomes 1) and keeps the buffers for the next build.
  void Clear(bool keepVertexLayout = true);

  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }

  // Sends the data to the renderer: counted here. The renderer uploads a changed mesh by itself when it
  // draws it; uploadCount counts both.
  void UploadMeshData(bool markNoLongerReadable = false);
  int uploadCount() const { return uploadCount_; }
  // Bumped by every change of data; the renderer compares it with the version it last uploaded.
  uint64_t version() const { return version_; }
  bool changedSinceUpload() const { return version_ != uploadedVersion_; }

  // Replaces this mesh by the combined inputs (positions, normals and tangents moved by each matrix when
  // useMatrices). Merged: one submesh; otherwise one submesh per input. Inputs may include this mesh.
  void CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes = true, bool useMatrices = true);

 private:
  template <class T>
  bool CheckStream(const char* what, std::span<const T> data) const;
  bool SetAllTriangles(std::span<const int32_t> indices);
  void Changed() { ++version_; }

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  mutable std::vector<Color> colors_;
  mutable std::vector<Color32> colors32_;
  enum class ColorSource : uint8_t { None, Float, Byte };
  ColorSource colorSource_ = ColorSource::None;
  mutable bool colorViewFresh_ = true;  // the view that was not set matches the one that was
  std::vector<Vector2> uv_;
  std::vector<Vector2> uv2_;
  std::vector<std::vector<uint32_t>> submeshes_;  // may hold more buffers than subMeshCount_
  int subMeshCount_ = 1;
  Bounds bounds_;
  bool dynamic_ = false;
  int uploadCount_ = 0;
  uint64_t version_ = 1;
  uint64_t uploadedVersion_ = 0;
};

}  // namespace engine
