#pragma once
// A render target: size, depth bits, format, created flag and, while created, its colour pixels; with the
// active target and the pool of temporaries.
#include <cstdint>
#include <memory>

#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture.h"

namespace engine {

enum class RenderTextureFormat : uint8_t { Default, ARGB32, Depth, ARGBHalf, RGB565, ARGB4444, R8, RHalf, RFloat };

class RenderTexture : public Texture {
 public:
  VANTOR_ASSET_CLASS(RenderTexture, Texture)

  RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);

  int depth() const { return depth_; }
  void SetDepth(int bits) { depth_ = bits; }
  RenderTextureFormat format() const { return format_; }
  void SetFormat(RenderTextureFormat format) { format_ = format; }
  // Size changes take effect while the texture is not created (as on a device).
  void SetWidth(int width);
  void SetHeight(int height);

  // Makes the pixels (transparent black); a created texture keeps its pixels.
  bool Create();
  bool IsCreated() const { return created_; }
  // Frees the device copy and its pixels; the record stays and can be created again.
  void Release();
  // Tells the device the contents need not be kept; the stand-in keeps them.
  void DiscardContents() {}

  // What cameras and blits drew here; empty while not created.
  const PixelBuffer& pixels() const { return pixels_; }
  PixelBuffer& pixels() { return pixels_; }

  // The target that draws and pixel reads go to; null is the screen.
  static const std::shared_ptr<RenderTexture>& active();
  static void SetActive(std::shared_ptr<RenderTexture> texture);

  // A created texture of that description from the pool, or a new one. Give it back with ReleaseTemporary.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBuffer = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::Default);
  // Returns a temporary to the pool; textures that were not taken from it are ignored.
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  // Temporaries in the pool now, taken and free (tests and diagnostics).
  static size_t TemporaryCount();
  static size_t FreeTemporaryCount();
  // Empties the free part of the pool.
  static void ReleaseFreeTemporaries();

 private:
  int depth_ = 0;
  RenderTextureFormat format_ = RenderTextureFormat::Default;
  bool created_ = false;
  PixelBuffer pixels_;
};

}  // namespace engine
