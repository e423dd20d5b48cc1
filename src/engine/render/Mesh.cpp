/*
 * Stores a mesh's vertex streams and per-submesh index lists, checks what is put into them, and
 * derives bounds and normals. The vertex count rules the rest: vertices go in first, then the
 * other streams must match them or be empty, and triangle indices must lie below that count.
 * Colours live in two forms, of which colorSource_ names the real one and the other is a view
 * converted on demand. Successful edits through the setters end in Changed(), and UploadMeshData
 * records the version reached.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/log/Log.h"

namespace engine {
namespace {

// One shared empty list lets GetIndices return a reference even for a submesh that does not exist.
const std::vector<uint32_t>& EmptyIndices() {
  static const std::vector<uint32_t> empty;
  return empty;
}

template <class T>
void Assign(std::vector<T>& out, std::span<const T> in) {
  // Handing a stream its own contents is a no-op; vector::assign must not be given a range from
  // the vector itself.
  if (in.data() == out.data() && in.size() == out.size()) return;
  out.assign(in.begin(), in.end());  // reuses the capacity when the size is unchanged
}

template <class T>
void ResizeIfUsed(std::vector<T>& stream, size_t count) {
  // An empty stream means the mesh does not use it, so it stays empty rather than being filled
  // with defaults.
  if (!stream.empty()) stream.resize(count);
}

}  // namespace

Mesh::Mesh() : Mesh(std::string()) {}

// submeshes_ holds at least one list from the start, so a first SetTriangles on submesh 0 needs no
// setup.
Mesh::Mesh(std::string name) : Asset(std::move(name)) { submeshes_.resize(1); }

// The copy takes the name and data but not the version or upload records, which belong to the
// original.
Mesh::Mesh(const Mesh& other)
    : Asset(other.name()),
      vertices_(other.vertices_),
      normals_(other.normals_),
      tangents_(other.tangents_),
      colors_(other.colors_),
      colors32_(other.colors32_),
      colorSource_(other.colorSource_),
      colorViewFresh_(other.colorViewFresh_),
      uv_(other.uv_),
      uv2_(other.uv2_),
      submeshes_(other.submeshes_),
      subMeshCount_(other.subMeshCount_),
      bounds_(other.bounds_),
      dynamic_(other.dynamic_) {
  submeshes_.resize(std::max<size_t>(submeshes_.size(), 1));
}

template <class T>
bool Mesh::CheckStream(const char* what, std::span<const T> data) const {
  // Empty data pass whatever the vertex count; that is how a caller removes a stream.
  if (data.empty() || data.size() == vertices_.size()) return true;
  Log::Error(std::string("Mesh.") + what + " of '" + name() + "': " + std::to_string(data.size()) + " entries for " +
             std::to_string(vertices_.size()) + " vertices");
  return false;
}

// Streams in use are cut or extended to the new count: going from 4 to 6 vertices adds two default
// UVs and two white colours. Bounds are not recomputed here.
void Mesh::SetVertices(std::span<const Vector3> vertices) {
  const size_t n = vertices.size();
  Assign(vertices_, vertices);
  ResizeIfUsed(normals_, n);
  ResizeIfUsed(tangents_, n);
  // Only the real colour form is resized; clearing the flag makes the other one be converted again
  // at its next read.
  if (colorSource_ == ColorSource::Float && colors_.size() != n) {
    colors_.resize(n, Color::white);
    colorViewFresh_ = false;
  } else if (colorSource_ == ColorSource::Byte && colors32_.size() != n) {
    colors32_.resize(n, Color32(255, 255, 255, 255));
    colorViewFresh_ = false;
  }
  ResizeIfUsed(uv_, n);
  ResizeIfUsed(uv2_, n);
  Changed();
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
  if (!CheckStream("normals", normals)) return;
  Assign(normals_, normals);
  Changed();
}

void Mesh::SetTangents(std::span<const Vector4> tangents) {
  if (!CheckStream("tangents", tangents)) return;
  Assign(tangents_, tangents);
  Changed();
}

const std::vector<Color>& Mesh::colors() const {
  // Converts only when bytes are the source and have changed since the last read. The returned
  // reference is to the mesh's own vector, so later edits show through it.
  if (colorSource_ == ColorSource::Byte && !colorViewFresh_) {
    colors_.resize(colors32_.size());
    for (size_t i = 0; i < colors32_.size(); ++i) colors_[i] = Color(colors32_[i]);
    colorViewFresh_ = true;
  }
  if (colorSource_ == ColorSource::None) colors_.clear();
  return colors_;
}

const std::vector<Color32>& Mesh::colors32() const {
  if (colorSource_ == ColorSource::Float && !colorViewFresh_) {
    colors32_.resize(colors_.size());
    for (size_t i = 0; i < colors_.size(); ++i) colors32_[i] = Color32(colors_[i]);
    colorViewFresh_ = true;
  }
  if (colorSource_ == ColorSource::None) colors32_.clear();
  return colors32_;
}

void Mesh::SetColors(std::span<const Color> colors) {
  if (!CheckStream("colors", colors)) return;
  // If the caller passes back the view from colors(), Assign leaves it alone and the next line
  // makes it the real data.
  Assign(colors_, colors);
  colorSource_ = colors.empty() ? ColorSource::None : ColorSource::Float;
  colorViewFresh_ = false;
  Changed();
}

void Mesh::SetColors32(std::span<const Color32> colors) {
  if (!CheckStream("colors32", colors)) return;
  Assign(colors32_, colors);
  colorSource_ = colors.empty() ? ColorSource::None : ColorSource::Byte;
  colorViewFresh_ = false;
  Changed();
}

void Mesh::SetUV(std::span<const Vector2> uv) {
  if (!CheckStream("uv", uv)) return;
  Assign(uv_, uv);
  Changed();
}

void Mesh::SetUV2(std::span<const Vector2> uv2) {
  if (!CheckStream("uv2", uv2)) return;
  Assign(uv2_, uv2);
  Changed();
}

void Mesh::SetUVs(int channel, std::span<const Vector2> uvs) {
  if (channel == 0) {
    SetUV(uvs);
  } else if (channel == 1) {
    SetUV2(uvs);
  } else {
    Log::Error("Mesh.SetUVs of '" + name() + "': channel " + std::to_string(channel) + " is not kept");
  }
}

void Mesh::SetSubMeshCount(int count) {
  if (count < 0) {
    Log::Error("Mesh.subMeshCount of '" + name() + "' cannot be " + std::to_string(count));
    return;
  }
  // The list vector only grows here. Going from 3 submeshes to 1 empties lists 1 and 2 but keeps
  // their storage for later, so submeshes_.size() may exceed subMeshCount_.
  if (static_cast<size_t>(count) > submeshes_.size()) submeshes_.resize(count);
  for (size_t i = count; i < submeshes_.size(); ++i) submeshes_[i].clear();
  subMeshCount_ = count;
  Changed();
}

// All checks come before the first write, so a refused call leaves the submesh as it was.
bool Mesh::SetTriangles(std::span<const uint32_t> indices, int submesh, bool calculateBounds) {
  if (submesh < 0 || submesh >= subMeshCount_) {
    Log::Error("Mesh.SetTriangles of '" + name() + "': submesh " + std::to_string(submesh) + " out of " +
               std::to_string(subMeshCount_));
    return false;
  }
  if (indices.size() % 3 != 0) {
    Log::Error("Mesh.SetTriangles of '" + name() + "': " + std::to_string(indices.size()) +
               " indices are not whole triangles");
    return false;
  }
  const uint32_t n = static_cast<uint32_t>(vertices_.size());
  // The largest index first (a loop without early exit, which vectorises); the first bad one for the log.
  uint32_t largest = 0;
  for (uint32_t index : indices) largest = std::max(largest, index);
  // The empty test matters on a mesh without vertices: largest is 0 and n is 0, so an empty list
  // would otherwise count as out of range.
  if (!indices.empty() && largest >= n) {
    for (uint32_t index : indices) {
      if (index < n) continue;
      Log::Error("Mesh.SetTriangles of '" + name() + "': index " + std::to_string(index) + " beyond " +
                 std::to_string(n) + " vertices");
      return false;
    }
  }
  Assign(submeshes_[submesh], indices);
  // The box covers all vertices, including those no triangle uses.
  if (calculateBounds) RecalculateBounds();
  Changed();
  return true;
}

bool Mesh::SetTriangles(std::span<const int32_t> indices, int submesh, bool calculateBounds) {
  // Checked before the reinterpretation below, where -1 would become 4294967295 and be logged as
  // that number.
  for (int32_t index : indices) {
    if (index < 0) {
      Log::Error("Mesh.SetTriangles of '" + name() + "': negative index " + std::to_string(index));
      return false;
    }
  }
  // Same bits: a non-negative int32 reads as the same uint32.
  return SetTriangles(std::span<const uint32_t>(reinterpret_cast<const uint32_t*>(indices.data()), indices.size()),
                      submesh, calculateBounds);
}

// Replaces the triangles of the whole mesh with one submesh. SetTriangles needs submesh 0 to
// exist, so a count of 0 is raised first and put back if the indices are refused.
bool Mesh::SetAllTriangles(std::span<const int32_t> indices) {
  const int oldCount = subMeshCount_;
  if (subMeshCount_ < 1) SetSubMeshCount(1);
  if (!SetTriangles(indices, 0, true)) {
    if (oldCount != subMeshCount_) SetSubMeshCount(oldCount);
    return false;
  }
  // The other submeshes are dropped only after the new indices were accepted.
  SetSubMeshCount(1);
  return true;
}

const std::vector<uint32_t>& Mesh::GetIndices(int submesh) const {
  if (submesh < 0 || submesh >= subMeshCount_) return EmptyIndices();
  return submeshes_[submesh];
}

std::vector<int32_t> Mesh::GetTriangles(int submesh) const {
  const std::vector<uint32_t>& indices = GetIndices(submesh);
  return std::vector<int32_t>(indices.begin(), indices.end());
}

std::vector<int32_t> Mesh::triangles() const {
  std::vector<int32_t> all;
  for (int i = 0; i < subMeshCount_; ++i) all.insert(all.end(), submeshes_[i].begin(), submeshes_[i].end());
  return all;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Per axis, as Vector3::Min and Max would, in a form that vectorises.
  float lo[3] = {vertices_[0].x, vertices_[0].y, vertices_[0].z};
  float hi[3] = {lo[0], lo[1], lo[2]};
  for (const Vector3& v : vertices_) {
    const float p[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = lo[k] < p[k] ? lo[k] : p[k];
      hi[k] = hi[k] > p[k] ? hi[k] : p[k];
    }
  }
  bounds_.SetMinMax(Vector3(lo[0], lo[1], lo[2]), Vector3(hi[0], hi[1], hi[2]));
}

// Adds each triangle's cross product to its three vertices, then scales the sums to length one.
// Vertices are told apart by index, not position, so duplicated vertices along a seam keep
// separate normals. A vertex in no triangle gets zero.
void Mesh::RecalculateNormals() {
  // Four-float lanes: the per-lane operations are exactly the scalar ones (no reassociation, no fused
  // multiply-add), so every normal has the same bits as a float-by-float sum in the same order.
  using Lanes = float __attribute__((vector_size(16)));
  const size_t n = vertices_.size();
  // Kept between calls: meshes rebuilt every frame would otherwise allocate two buffers a frame.
  static thread_local std::vector<Lanes> points, sums;
  points.resize(n);
  // The buffer still holds the sums of the previous call on this thread, so it must be zeroed.
  sums.assign(n, Lanes{0, 0, 0, 0});
  for (size_t i = 0; i < n; ++i) points[i] = Lanes{vertices_[i].x, vertices_[i].y, vertices_[i].z, 0.0f};
  // Cross(b - a, c - a); its length is twice the area, so larger faces weigh more.
  auto face = [](uint32_t a, uint32_t b, uint32_t c) {
    const Lanes e1 = points[b] - points[a], e2 = points[c] - points[a];
    // The shuffles line up y, z, x with z, x, y for the cross product: edges (1,0,0) and (0,1,0)
    // give (0,0,1). The fourth lane stays 0.
    return __builtin_shufflevector(e1, e1, 1, 2, 0, 3) * __builtin_shufflevector(e2, e2, 2, 0, 1, 3) -
           __builtin_shufflevector(e1, e1, 2, 0, 1, 3) * __builtin_shufflevector(e2, e2, 1, 2, 0, 3);
  };
  for (int s = 0; s < subMeshCount_; ++s) {
    const uint32_t* t = submeshes_[s].data();
    // Rounds down to whole triangles, so reading t[i + 2] stays inside the list.
    const size_t count = submeshes_[s].size() / 3 * 3;
    size_t i = 0;
    while (i < count) {
      const uint32_t a = t[i], b = t[i + 1], c = t[i + 2];
      const Lanes f = face(a, b, c);
      // A quad's second half (c, b, d) right after (a, b, c): b and c add both faces in registers, in the
      // same order as one triangle after the other.
      if (i + 6 <= count && t[i + 3] == c && t[i + 4] == b) {
        const uint32_t d = t[i + 5];
        // Repeated corners could change the order of additions on one sum: with b equal to c, f,
        // f, g, g would become f, g, f, g. They take the single-triangle path. a equal to d needs
        // no test, since f still comes before g.
        if (a != b && a != c && b != c && d != b && d != c) {
          const Lanes g = face(c, b, d);
          sums[a] += f;
          // The brackets keep the rounding of two separate additions; adding f + g first could
          // give other bits.
          sums[b] = (sums[b] + f) + g;
          sums[c] = (sums[c] + f) + g;
          sums[d] += g;
          i += 6;
          continue;
        }
      }
      sums[a] += f;
      sums[b] += f;
      sums[c] += f;
      i += 3;
    }
  }
  normals_.resize(n);
  size_t i = 0;
#if defined(__SSE__)
  // Four at a time: sqrtps and divps round each lane as sqrtss and divss do, so this is Vector3::normalized.
  for (; i + 4 <= n; i += 4) {
    __m128 x = reinterpret_cast<__m128>(sums[i]), y = reinterpret_cast<__m128>(sums[i + 1]);
    __m128 z = reinterpret_cast<__m128>(sums[i + 2]), w = reinterpret_cast<__m128>(sums[i + 3]);
    _MM_TRANSPOSE4_PS(x, y, z, w);  // now the x, y and z of the four
    const __m128 mag = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    const __m128 ok = _mm_cmpgt_ps(mag, _mm_set1_ps(1e-5f));  // shorter (or NaN) gives zero
    alignas(16) float nx[4], ny[4], nz[4];
    // The mask clears lanes whose sum is too short, which also removes the NaN of 0 / 0. A sum of
    // (0,0,2) has length 2 and gives (0,0,1).
    _mm_store_ps(nx, _mm_and_ps(ok, _mm_div_ps(x, mag)));
    _mm_store_ps(ny, _mm_and_ps(ok, _mm_div_ps(y, mag)));
    _mm_store_ps(nz, _mm_and_ps(ok, _mm_div_ps(z, mag)));
    for (size_t k = 0; k < 4; ++k) normals_[i + k] = Vector3(nx[k], ny[k], nz[k]);
  }
#endif
  // Takes what the groups of four left over, vertices 8 and 9 of 10, or all of them without SSE.
  for (; i < n; ++i) normals_[i] = Vector3(sums[i][0], sums[i][1], sums[i][2]).normalized();
  Changed();
}

void Mesh::Clear(bool) {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  colors_.clear();
  colors32_.clear();
  colorSource_ = ColorSource::None;
  colorViewFresh_ = true;
  uv_.clear();
  uv2_.clear();
  for (auto& s : submeshes_) s.clear();
  // The lists were emptied, not removed, so the one submesh counted here exists.
  subMeshCount_ = 1;
  bounds_ = Bounds();
  Changed();
}

// Only bookkeeping: the streams stay in memory and readable.
void Mesh::UploadMeshData(bool) {
  ++uploadCount_;
  uploadedVersion_ = version_;
}

// Works in two passes: the first drops unusable inputs and notes which streams any remaining one
// has, the second appends the inputs in order. The results replace this mesh's data only at the
// end.
void Mesh::CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes, bool useMatrices) {
  bool hasNormals = false, hasTangents = false, hasColors = false, hasUV = false, hasUV2 = false;
  std::vector<const CombineInstance*> inputs;
  for (const CombineInstance& c : combine) {
    if (c.mesh == nullptr) {
      Log::Error("CombineMeshes into '" + name() + "': an input has no mesh");
      continue;
    }
    if (c.subMeshIndex < 0 || c.subMeshIndex >= c.mesh->subMeshCount()) {
      Log::Error("CombineMeshes into '" + name() + "': submesh " + std::to_string(c.subMeshIndex) + " of '" +
                 c.mesh->name() + "' does not exist");
      continue;
    }
    inputs.push_back(&c);
    hasNormals |= !c.mesh->normals_.empty();
    hasTangents |= !c.mesh->tangents_.empty();
    hasColors |= c.mesh->colorSource_ != ColorSource::None;
    hasUV |= !c.mesh->uv_.empty();
    hasUV2 |= !c.mesh->uv2_.empty();
  }

  // Built aside first: this mesh may be one of the inputs.
  std::vector<Vector3> vertices, normals;
  std::vector<Vector4> tangents;
  std::vector<Color> colors;
  std::vector<Vector2> uv, uv2;
  // Without merging, each accepted input gets its own submesh; skipped ones leave no gap. At least
  // one list is made even with no inputs, as the other methods expect.
  std::vector<std::vector<uint32_t>> submeshes(mergeSubMeshes ? 1 : std::max<size_t>(inputs.size(), 1));
  for (size_t k = 0; k < inputs.size(); ++k) {
    const Mesh& m = *inputs[k]->mesh;
    const Matrix4x4& matrix = inputs[k]->transform;
    // Keeps normals perpendicular under uneven scale. Scaling x by 2 turns surface direction
    // (1,-1,0) into (2,-1,0); normal (1,1,0) becomes (0.5,1,0), still at right angles, where the
    // plain matrix would give (2,1,0).
    const Matrix4x4 normalMatrix = matrix.inverse().transpose();
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const size_t n = m.vertices_.size();
    // All vertices of the input's mesh are copied, even those its chosen submesh does not use, so
    // indices need only an offset.
    for (size_t i = 0; i < n; ++i) {
      vertices.push_back(useMatrices ? matrix.MultiplyPoint3x4(m.vertices_[i]) : m.vertices_[i]);
      if (hasNormals) {
        // An input lacking a stream that another has gets filler values, so the combined stream
        // still has one entry per vertex.
        const Vector3 nv = m.normals_.empty() ? Vector3::zero : m.normals_[i];
        normals.push_back(useMatrices ? normalMatrix.MultiplyVector(nv).normalized() : nv);
      }
      if (hasTangents) {
        const Vector4 t = m.tangents_.empty() ? Vector4() : m.tangents_[i];
        // Tangents run along the surface and so use the plain matrix; w is carried over unchanged.
        const Vector3 d = useMatrices ? matrix.MultiplyVector(Vector3(t)).normalized() : Vector3(t);
        tangents.emplace_back(d, t.w);
      }
      if (hasColors) colors.push_back(m.colorSource_ == ColorSource::None ? Color::white : m.colors()[i]);
      if (hasUV) uv.push_back(m.uv_.empty() ? Vector2() : m.uv_[i]);
      if (hasUV2) uv2.push_back(m.uv2_.empty() ? Vector2() : m.uv2_[i]);
    }
    std::vector<uint32_t>& out = submeshes[mergeSubMeshes ? 0 : k];
    // If the first input has 4 vertices, index 2 of the second becomes 6.
    for (uint32_t index : m.submeshes_[inputs[k]->subMeshIndex]) out.push_back(base + index);
  }

  vertices_ = std::move(vertices);
  normals_ = std::move(normals);
  tangents_ = std::move(tangents);
  colors_ = std::move(colors);
  colors32_.clear();
  colorSource_ = hasColors ? ColorSource::Float : ColorSource::None;
  colorViewFresh_ = false;
  uv_ = std::move(uv);
  uv2_ = std::move(uv2);
  // The count is read before the move on the next line empties the local list.
  subMeshCount_ = static_cast<int>(submeshes.size());
  submeshes_ = std::move(submeshes);
  RecalculateBounds();
  Changed();
}

}  // namespace engine
