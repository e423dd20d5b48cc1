/*
 * Blits in two parts: the draw goes to the RenderRecorder, then the pixels are copied on the CPU
 * into the destination's buffer. TargetPixels picks that buffer, a render texture's own or the
 * shared screen buffer, which is resized on access when the Screen size has changed.
 */
#include "engine/render/Graphics.h"

#include "engine/log/Log.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

PixelBuffer& Screenful() {
  static auto* screen = new PixelBuffer();
  // A new resolution starts with a new, cleared back buffer, as on a device.
  if (screen->width() != Screen::width() || screen->height() != Screen::height())
    screen->Reset(Screen::width(), Screen::height());
  return *screen;
}

}  // namespace

PixelBuffer* Graphics::TargetPixels(const std::shared_ptr<RenderTexture>& target) {
  if (target == nullptr) return &Screenful();
  if (!target->IsCreated() && !target->Create()) return nullptr;
  return &target->pixels();
}

const PixelBuffer& Graphics::screenPixels() { return Screenful(); }

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                    const std::shared_ptr<Material>& material, int pass) {
  if (source == nullptr && material == nullptr) {
    Log::Error("Graphics.Blit: no source texture and no material");
    return;
  }
  if (material != nullptr) material->SetMainTexture(source);
  // Without a material the pass means nothing, so a pass of 2 is recorded as -1.
  RenderRecorder::Instance().RecordBlit(source, destination, material, material != nullptr ? pass : -1);
  PixelBuffer* out = TargetPixels(destination);
  // A blit onto itself is still recorded, but its pixels stay as they are.
  if (out != nullptr && source != nullptr && source != destination) {
    if (auto rt = AssetCast<RenderTexture>(source)) {
      if (rt->IsCreated()) {
        out->CopyFrom(rt->pixels());
      } else {
        // A source never created has no picture yet and reads as transparent black.
        out->Fill(Color32(0, 0, 0, 0));
      }
    } else if (auto tex = AssetCast<Texture2D>(source)) {
      out->CopyFrom(tex->GetPixels32(), tex->width(), tex->height());
    } else {
      out->Fill(Color32(0, 0, 0, 0));  // a kind of texture without pixels here
    }
  }
  // Reached even when no pixels were written; only the refusal above leaves the active target
  // unchanged.
  RenderTexture::SetActive(destination);
}

}  // namespace engine
