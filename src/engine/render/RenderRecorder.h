#pragma once
// The renderer stand-in: in the camera phase of each frame it renders every enabled camera in depth order
// (Camera::Render); each camera render records the renderers it draws (enabled, on an active object, layer
// in the culling mask) and uploads the meshes that changed since they were last drawn. Blits and
// immediate-mode quads are recorded too. The record covers everything drawn since the present frame
// began (explicit renders and draws between frames included); tests read it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace engine {

class Behaviour;
class Camera;
class Material;
class Renderer;
class RenderTexture;
class Texture;

struct RecordedCamera {
  Ref<Camera> camera;
  std::shared_ptr<RenderTexture> target;       // the camera's target; null is the screen
  std::shared_ptr<RenderTexture> depthTarget;  // set by Camera::SetTargetBuffers, else null
  uint32_t cullingMask = 0;
  std::vector<Ref<Renderer>> renderers;  // in creation order
};

enum class DrawKind : uint8_t { Blit, Quads };

struct QuadVertex {
  Vector3 position;
  Vector3 uv0;
  Vector3 uv1;
};

struct RecordedDraw {
  DrawKind kind = DrawKind::Blit;
  Ref<Camera> camera;                      // the camera rendering at the time, or none
  std::shared_ptr<Texture> source;         // Blit
  std::shared_ptr<RenderTexture> target;   // null is the screen
  std::shared_ptr<Material> material;      // the Blit's, or the pass set for the quads
  int pass = -1;
  Matrix4x4 projection = Matrix4x4::identity;  // Quads
  Matrix4x4 modelView = Matrix4x4::identity;   // Quads
  size_t firstVertex = 0;                      // Quads: into quadVertices()
  size_t vertexCount = 0;
};

class RenderRecorder {
 public:
  static RenderRecorder& Instance();

  // Renders every enabled camera now, in depth order (the frame loop calls it in its camera phase).
  void RenderFrame();
  // Makes sure the frame loop calls RenderFrame, and starts a new record at the first draw of a frame;
  // every draw calls it.
  void EnsureHooked();

  // One entry per camera render, in the order they culled. Empty after an engine reset.
  std::span<const RecordedCamera> frame() const {
    if (!Current()) return {};
    return {frame_.data(), used_};
  }
  // The first render of that camera in the record, or null.
  const RecordedCamera* Find(const Camera* camera) const;
  bool WasDrawn(const Camera* camera, const Renderer* renderer) const;
  int64_t framesRecorded() const { return framesRecorded_; }

  std::span<const RecordedDraw> draws() const {
    if (!Current()) return {};
    return {draws_.data(), drawsUsed_};
  }
  std::span<const QuadVertex> quadVertices() const {
    if (!Current()) return {};
    return vertices_;
  }

  // Camera::Render's steps: culls for the camera into a new entry and returns its index; then tells
  // the objects it will draw (OnWillRenderObject); `nesting` counts the camera renders around this one.
  size_t Cull(Camera& camera);
  void NotifyWillRender(size_t entry, int nesting);
  void RecordBlit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& target,
                  const std::shared_ptr<Material>& material, int pass);
  // GL's draw: the quads' vertices, drawn into the active target with the pass set last.
  void RecordQuads(std::span<const QuadVertex> vertices, const Matrix4x4& projection, const Matrix4x4& modelView);
  // Material::SetPass; forgotten when the next frame begins.
  void SetActivePass(std::shared_ptr<Material> material, int pass);

 private:
  RenderRecorder() = default;
  void BeginFrame();
  // The record belongs to this frame of this run (a frame that drew nothing has an empty record).
  bool Current() const;
  RecordedDraw& NextDraw();

  std::vector<RecordedCamera> frame_;
  size_t used_ = 0;
  std::vector<RecordedDraw> draws_;
  size_t drawsUsed_ = 0;
  std::vector<QuadVertex> vertices_;
  std::shared_ptr<Material> passMaterial_;
  int pass_ = -1;

  // Scratch, reused every frame.
  std::vector<Camera*> sorted_;
  std::vector<Ref<Camera>> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<std::vector<Ref<Behaviour>>> willRender_;  // one list per nesting level of camera renders
  bool inFrame_ = false;

  std::weak_ptr<int> hookToken_;  // expires when the frame loop drops the hook (engine reset)
  int64_t recordFrame_ = -1;      // the frame the record belongs to
  int64_t framesRecorded_ = 0;
};

}  // namespace engine
