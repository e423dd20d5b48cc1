#pragma once
// Interfaces a Behaviour implements to hear cameras render. A camera calls the CameraCallbacks of the
// enabled behaviours on its own object, in component order: OnPreCull, (culling), the OnWillRenderObject
// of the objects it will draw, OnPreRender, (drawing), OnPostRender, then the image effects' OnRenderImage
// as a chain. That happens for each enabled camera in the frame's camera phase and inside every
// Camera::Render call.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class RenderTexture;

class CameraCallbacks {
 public:
  CameraCallbacks() { ++version_; }
  CameraCallbacks(const CameraCallbacks&) = delete;
  CameraCallbacks& operator=(const CameraCallbacks&) = delete;
  virtual ~CameraCallbacks() { ++version_; }

  // Before the camera chooses what it draws.
  virtual void OnPreCull() {}
  // After culling, before drawing; the camera's target is the active render target.
  virtual void OnPreRender() {}
  // After drawing, with the camera's target still active.
  virtual void OnPostRender() {}

  // Bumped whenever an implementation is made or destroyed, so cameras refresh their lists only then.
  static uint64_t version() { return version_; }

 private:
  static inline uint64_t version_ = 0;
};

// A full-screen effect: while one is enabled on a camera's object the camera draws into a temporary
// texture, and each effect in component order gets the previous picture as source and writes its
// destination; the last destination is the camera's target (null: the screen).
class ImageEffect : public CameraCallbacks {
 public:
  virtual void OnRenderImage(const std::shared_ptr<RenderTexture>& source,
                             const std::shared_ptr<RenderTexture>& destination) = 0;
};

// Implemented by a Behaviour on an object with a renderer: called while a camera that will draw that
// renderer gets ready to draw (Camera::current() is that camera).
class RenderObjectCallbacks {
 public:
  RenderObjectCallbacks();
  RenderObjectCallbacks(const RenderObjectCallbacks&) = delete;
  RenderObjectCallbacks& operator=(const RenderObjectCallbacks&) = delete;
  virtual ~RenderObjectCallbacks();

  virtual void OnWillRenderObject() = 0;

  // Every implementation alive now, in creation order.
  static const std::vector<RenderObjectCallbacks*>& All();
};

}  // namespace engine
