#pragma once
// A camera: projection, viewport, depth, culling mask, clear settings and target, with the conversions
// between world, viewport and screen points, and its rendering (see CameraCallbacks for the order of the
// callbacks it makes). Looks along its transform's forward (+z), y up.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/CameraCallbacks.h"
#include "engine/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags : uint8_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Which textures the camera makes for the shaders besides its picture (flags).
enum class DepthTextureMode : uint8_t { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };
constexpr DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
  return static_cast<DepthTextureMode>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr DepthTextureMode operator&(DepthTextureMode a, DepthTextureMode b) {
  return static_cast<DepthTextureMode>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}

enum class RenderingPath : int8_t {
  UsePlayerSettings = -1,
  VertexLit = 0,
  Forward = 1,
  DeferredLighting = 2,
  DeferredShading = 3,
};

class Camera final : public Behaviour {
 public:
  Camera() = default;
  ~Camera() override;

  // The first enabled camera whose object is tagged "MainCamera", or null.
  static Camera* main();
  // Enabled cameras on active objects, in the order they were enabled.
  static const std::vector<Camera*>& allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
  // Vertical field of view in degrees.
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  // Half the vertical size of the view in world units.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float distance) { near_ = distance; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float distance) { far_ = distance; }
  // Width over height: the pixel rectangle's unless set; ResetAspect returns to that.
  float aspect() const;
  void SetAspect(float aspect) {
    aspect_ = aspect;
    aspectSet_ = true;
  }
  void ResetAspect() { aspectSet_ = false; }
  // Cameras draw in increasing depth.
  float depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }
  uint32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  Color backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(const Color& color) { backgroundColor_ = color; }
  // Null draws to the screen. Setting it also clears a depth target set by SetTargetBuffers.
  const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> texture) {
    targetTexture_ = std::move(texture);
    depthTarget_.reset();
  }
  // Colour into `color`, depth into `depth`.
  void SetTargetBuffers(std::shared_ptr<RenderTexture> color, std::shared_ptr<RenderTexture> depth) {
    targetTexture_ = std::move(color);
    depthTarget_ = std::move(depth);
  }
  const std::shared_ptr<RenderTexture>& depthTarget() const { return depthTarget_; }
  DepthTextureMode depthTextureMode() const { return depthTextureMode_; }
  void SetDepthTextureMode(DepthTextureMode mode) { depthTextureMode_ = mode; }
  RenderingPath renderingPath() const { return renderingPath_; }
  void SetRenderingPath(RenderingPath path) { renderingPath_ = path; }

  // Every setting of `other` (projection, clip planes, aspect, depth, culling mask, clear flags, background,
  // viewport, target buffers, depth texture mode, rendering path) and its transform's world position and
  // rotation. The enabled state stays this camera's own.
  void CopyFrom(const Camera* other);

  // Renders once now, enabled or not: OnPreCull, culling into the record, OnWillRenderObject, OnPreRender,
  // the clear of the viewport on the target (Skybox and SolidColor clear to the background colour; the
  // stand-in draws no geometry into pixels), OnPostRender, then the image effects. The target is the active
  // render target meanwhile; the previous one is active again afterwards. Refused with a log line while
  // this camera is rendering already.
  void Render();
  // The camera rendering now (inside Render and its callbacks), or null.
  static Camera* current();

  // Viewport on the target in normalised coordinates (0..1), and in pixels of the target (the screen
  // when there is no target texture).
  Rect rect() const { return rect_; }
  void SetRect(const Rect& rect);
  Rect pixelRect() const;
  void SetPixelRect(const Rect& pixels);
  int pixelWidth() const;
  int pixelHeight() const;

  // View space looks down -z (the usual convention of projection matrices).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  Matrix4x4 projectionMatrix() const;

  // Viewport: (0, 0) bottom-left to (1, 1) top-right; screen: pixels from the bottom-left. The z of
  // every such point is the distance in front of the camera, in world units.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  // WorldToViewportPoint for many points under one pose and projection: the rotation's inverse, the
  // position and the projection's scale are taken once; each point maps exactly as it would alone.
  class ViewportMapping {
   public:
    Vector3 operator()(const Vector3& world) const {
      const Vector3 local = hasPose_ ? inverse_ * (world - position_) : world;
      float nx, ny;
      if (orthographic_) {
        nx = local.x / orthoWidth_;
        ny = local.y / orthoHeight_;
      } else {
        const float halfHeight = tanHalfFov_ * local.z;
        nx = local.x / (halfHeight * aspect_);
        ny = local.y / halfHeight;
      }
      return Vector3((nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, local.z);
    }

   private:
    friend class Camera;
    bool hasPose_ = false;
    Quaternion inverse_;
    Vector3 position_;
    bool orthographic_ = false;
    float orthoWidth_ = 0, orthoHeight_ = 0, tanHalfFov_ = 0, aspect_ = 0;
  };
  ViewportMapping WorldToViewportMapping() const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // Rays from the near plane through the point, along the view.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;

  // Fields: "orthographic", "fieldOfView", "orthographicSize", "nearClipPlane", "farClipPlane", "depth",
  // "cullingMask", "clearFlags" (1..4), "backgroundColor", "rect", "targetTexture" (reference).
  void ReadSavedFields(const SavedFields& fields) override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Listener {
    Ref<Behaviour> behaviour;
    CameraCallbacks* callbacks = nullptr;
    ImageEffect* effect = nullptr;  // null when the listener is no image effect
  };

  void Unlist();
  float TargetWidth() const;
  float TargetHeight() const;
  // Rebuilds the list of listeners on this object when any were made or destroyed since the last build.
  void RefreshListeners();
  // Each step returns false when the camera was destroyed by a callback (nothing of it may be touched then).
  bool RenderSteps(const Ref<Camera>& self, int nesting, std::shared_ptr<RenderTexture>& temporary);
  bool Notify(void (CameraCallbacks::*event)(), const Ref<Camera>& self);
  bool RunImageEffects(const Ref<Camera>& self, const std::shared_ptr<RenderTexture>& picture);
  void ClearViewport(const std::shared_ptr<RenderTexture>& target) const;

  bool orthographic_ = false;
  float fieldOfView_ = 60.0f;
  float orthographicSize_ = 5.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  float aspect_ = 1.0f;
  bool aspectSet_ = false;
  float depth_ = 0.0f;
  uint32_t cullingMask_ = 0xFFFFFFFFu;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color backgroundColor_ = Color(0.19f, 0.3f, 0.47f, 0.0f);
  std::shared_ptr<RenderTexture> targetTexture_;
  std::shared_ptr<RenderTexture> depthTarget_;
  DepthTextureMode depthTextureMode_ = DepthTextureMode::None;
  RenderingPath renderingPath_ = RenderingPath::UsePlayerSettings;
  Rect rect_ = Rect(0, 0, 1, 1);
  bool listed_ = false;
  bool rendering_ = false;
  std::vector<Listener> listeners_;
  uint64_t listenersVersion_ = ~uint64_t(0);
  std::vector<size_t> effects_;  // scratch: indices of the enabled image effects
};

}  // namespace engine
