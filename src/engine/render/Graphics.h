#pragma once
// Full-screen copies between textures and the screen's pixels. The stand-in's shaders copy: a blit puts
// the source's pixels into the destination with or without a material; every blit is recorded as a draw.
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

class Graphics {
 public:
  // Draws `source` over all of `destination` (null: the screen), scaled to its size, and leaves the
  // destination the active render target. With a material, the source becomes its "_MainTex" and the
  // record names the material and `pass` (-1: every pass). A missing source is refused with a log line unless
  // a material draws without one.
  static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                   const std::shared_ptr<Material>& material = nullptr, int pass = -1);

  // The pixels a draw into `target` changes (null: the screen, sized as Screen is); a render texture not
  // yet created is created first. Null when it cannot be.
  static PixelBuffer* TargetPixels(const std::shared_ptr<RenderTexture>& target);
  // What cameras without a target texture and blits to the screen left there.
  static const PixelBuffer& screenPixels();
};

}  // namespace engine
