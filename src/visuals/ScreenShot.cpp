/*
 * Starts a coroutine that waits for the end of the frame, reads the screen into the given texture
 * and reports back.
 */
#include "visuals/ScreenShot.h"

#include "engine/render/RenderTexture.h"

void ScreenShot::ShotPicture(std::shared_ptr<engine::Texture2D> texture, int x, int y, int width, int height,
                             Done callback) {
  StartCoroutine(ReadPixels(std::move(texture), x, y, width, height, std::move(callback)));
}

// Parameters are taken by value because the coroutine resumes after the caller has returned.
engine::Routine ScreenShot::ReadPixels(std::shared_ptr<engine::Texture2D> texture, int x, int y, int width,
                                       int height, Done callback) {
  co_await engine::EndOfFrame{};
  if (texture) {
    // The screen, whatever target a late draw left active.
    const std::shared_ptr<engine::RenderTexture> before = engine::RenderTexture::active();
    engine::RenderTexture::SetActive(nullptr);
    texture->ReadPixels(engine::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                     static_cast<float>(height)),
                        0, 0);
    // Restored so that later drawing finds the target it had set.
    engine::RenderTexture::SetActive(before);
    texture->Apply();
  }
  // Runs for a null texture too, so the callback must expect one.
  if (callback) callback(texture);
}
