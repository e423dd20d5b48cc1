#pragma once
// A camera: projection, viewport, depth, culling mask, clear settings and target, with the conversions
// between world, viewport and screen points. Looks along its transform's forward (+z), y up.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags : uint8_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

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
  const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { targetTexture_ = std::move(texture); }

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
  void Unlist();
  float TargetWidth() const;
  float TargetHeight() const;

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
  Rect rect_ = Rect(0, 0, 1, 1);
  bool listed_ = false;
};

}  // namespace engine
