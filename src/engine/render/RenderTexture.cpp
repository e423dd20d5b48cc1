/*
 * Keeps render targets whose pixel memory exists only between Create and Release, plus two
 * process-wide items: the active target and a pool of temporaries. GetTemporary hands out a free
 * pool entry of the same description or adds a new one, and ReleaseTemporary marks the entry free
 * and stamps it with the frame. Both calls also drop stale free entries, so the pool shrinks only
 * when it is used or emptied explicitly.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

struct PoolEntry {
  std::shared_ptr<RenderTexture> texture;
  bool inUse = false;
  int64_t releasedFrame = 0;
};

// Free temporaries unused for this many frames are dropped at the next pool call.
constexpr int64_t kKeepFrames = 15;

std::vector<PoolEntry>& Pool() {
  static auto* pool = new std::vector<PoolEntry>();
  return *pool;
}

// Only free entries age. One released in frame 100 survives through frame 115 (115 - 100 is not
// above 15) and goes at the first pool call from frame 116 on. Erasing drops just the pool's
// reference.
void DropStale() {
  const int64_t now = Time::frameCount();
  std::erase_if(Pool(), [now](const PoolEntry& e) { return !e.inUse && now - e.releasedFrame > kKeepFrames; });
}

std::shared_ptr<RenderTexture>& ActiveTarget() {
  static auto* active = new std::shared_ptr<RenderTexture>();
  return *active;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
  // The size members belong to Texture, so they are assigned here instead of in the initializer
  // list.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

void RenderTexture::SetWidth(int width) {
  // Create sizes the pixel buffer from width_ and height_, so changing them afterwards would make
  // the two disagree.
  if (created_) {
    Log::Error("Setting the width of a created RenderTexture is not supported: " + name());
    return;
  }
  width_ = std::max(width, 0);
}

void RenderTexture::SetHeight(int height) {
  if (created_) {
    Log::Error("Setting the height of a created RenderTexture is not supported: " + name());
    return;
  }
  height_ = std::max(height, 0);
}

bool RenderTexture::Create() {
  if (created_) return true;
  if (width_ <= 0 || height_ <= 0) {
    Log::Error("RenderTexture.Create failed: size " + std::to_string(width_) + " x " + std::to_string(height_));
    return false;
  }
  created_ = true;
  pixels_.Reset(width_, height_);
  return true;
}

void RenderTexture::Release() {
  created_ = false;
  pixels_.Free();
}

const std::shared_ptr<RenderTexture>& RenderTexture::active() { return ActiveTarget(); }

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) { ActiveTarget() = std::move(texture); }

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBuffer,
                                                           RenderTextureFormat format) {
  DropStale();
  for (PoolEntry& e : Pool()) {
    const RenderTexture& t = *e.texture;
    if (!e.inUse && t.width_ == width && t.height_ == height && t.depth_ == depthBuffer && t.format_ == format &&
        t.IsAlive()) {
      e.inUse = true;
      // An earlier user may have called Release on it. If it is still created, it comes back with
      // the pixels last drawn into it.
      if (!e.texture->created_) e.texture->Create();
      return e.texture;
    }
  }
  auto texture = std::make_shared<RenderTexture>(width, height, depthBuffer, format);
  texture->SetName("TempBuffer " + std::to_string(Pool().size()) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
  texture->Create();
  // The frame 0 is not read while inUse is true; ReleaseTemporary stamps the real one.
  Pool().push_back({texture, true, 0});
  return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (texture == nullptr) return;
  for (PoolEntry& e : Pool()) {
    if (e.texture == texture) {
      e.inUse = false;
      e.releasedFrame = Time::frameCount();
      break;
    }
  }
  DropStale();
}

size_t RenderTexture::TemporaryCount() { return Pool().size(); }

size_t RenderTexture::FreeTemporaryCount() {
  return static_cast<size_t>(std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return !e.inUse; }));
}

void RenderTexture::ReleaseFreeTemporaries() {
  std::erase_if(Pool(), [](const PoolEntry& e) { return !e.inUse; });
}

}  // namespace engine
