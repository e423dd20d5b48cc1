/*
 * Resampling writes into a fresh pixel buffer first and only then resizes the texture, so the
 * source pixels stay readable throughout. Source columns are worked out once per call and reused
 * for each row, while source rows are found per output row. Large images are cut into row ranges
 * that the caller and the pool workers claim from one atomic counter; the caller then waits until
 * the finished count reaches the number of shares. Each range writes only its own output rows, so
 * the pixel writes need no lock.
 */
#include "engine/render/TextureScale.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/threading/ThreadPool.h"

namespace engine {
namespace {

// Below this many pixels per share the hand-off costs more than it saves.
constexpr int64_t kPixelsPerShare = 16384;

// Rows cut into shares; whoever claims a share computes it. The caller claims shares too, so the call
// finishes even when every worker is busy elsewhere.
struct Shares {
  std::atomic<int> next{0};
  int count = 0;
  std::function<void(int share)> run;  // valid until every share is done
  std::mutex mutex;
  std::condition_variable allDone;
  int done = 0;

  void Work() {
    // A worker that starts late draws a number at or past count and leaves without touching run,
    // whose captured body reference may be dead by then; the shared_ptr keeps the counter itself
    // alive.
    for (int share = next.fetch_add(1); share < count; share = next.fetch_add(1)) {
      run(share);
      std::lock_guard<std::mutex> lock(mutex);
      if (++done == count) allDone.notify_all();
    }
  }
};

void ForEachRowShare(int rows, int64_t rowPixels, const std::function<void(int first, int end)>& body) {
  const int64_t total = static_cast<int64_t>(rows) * rowPixels;
  // 512 x 512 gives 262144 / 16384 = 16 shares; 100 x 100 gives 0, raised to 1, and runs inline.
  int count = static_cast<int>(std::min<int64_t>(rows, std::max<int64_t>(1, total / kPixelsPerShare)));
  int maxWorkers = 0;
  int maxIo = 0;
  ThreadPool::Instance().GetMaxThreads(maxWorkers, maxIo);
  count = std::min(count, std::max(1, maxWorkers + 1));
  if (count <= 1) {
    body(0, rows);
    return;
  }
  auto shares = std::make_shared<Shares>();
  shares->count = count;
  shares->run = [&body, rows, count](int share) {
    // Neighbouring shares meet without gap or overlap: 10 rows in 3 shares give 0-3, 3-6 and 6-10,
    // end excluded.
    body(static_cast<int>(int64_t(rows) * share / count), static_cast<int>(int64_t(rows) * (share + 1) / count));
  };
  for (int i = 1; i < count; ++i) {
    if (!ThreadPool::Instance().QueueWork([shares] { shares->Work(); })) break;  // the caller does the rest
  }
  shares->Work();
  std::unique_lock<std::mutex> lock(shares->mutex);
  // Shares claimed by workers may still be running when the caller's own loop ends, and they write
  // through references to this call's stack.
  shares->allDone.wait(lock, [&] { return shares->done == shares->count; });
}

uint8_t Mix(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); }

Color32 Mix(const Color32& a, const Color32& b, float t) {
  return Color32(Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t));
}

// Where destination pixel i's centre falls in the source, clamped to the source's pixel centres.
struct Tap {
  int i0;
  int i1;
  float t;
};

Tap BilinearTap(int i, int src, int dst) {
  // Halving 4 pixels puts i = 0 at 0.5 * 4 / 2 - 0.5 = 0.5, midway between 0 and 1; doubling 2
  // pixels puts it at -0.25, clamped to 0.
  float f = (static_cast<float>(i) + 0.5f) * static_cast<float>(src) / static_cast<float>(dst) - 0.5f;
  f = std::clamp(f, 0.0f, static_cast<float>(src - 1));
  const int i0 = static_cast<int>(f);
  return Tap{i0, std::min(i0 + 1, src - 1), f - static_cast<float>(i0)};
}

}  // namespace

bool TextureScale::Point(Texture2D& texture, int width, int height) { return Scale(texture, width, height, false); }

bool TextureScale::Bilinear(Texture2D& texture, int width, int height) { return Scale(texture, width, height, true); }

bool TextureScale::Scale(Texture2D& texture, int width, int height, bool bilinear) {
  if (width < 0 || height < 0 || width > Texture2D::kMaxSide || height > Texture2D::kMaxSide ||
      int64_t(width) * height > Texture2D::kMaxPixels) {
    return texture.Resize(width, height);  // refuses with its own log line
  }
  const int sw = texture.width();
  const int sh = texture.height();
  const std::vector<Color32>& src = texture.GetPixels32();
  std::vector<Color32> dst(size_t(width) * height);
  if (sw > 0 && sh > 0 && !dst.empty()) {
    std::vector<Tap> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
      // Nearest-neighbour uses i0 alone and rounds down: 4 columns scaled to 2 read columns 0 and
      // 2.
      columns[x] = bilinear ? BilinearTap(x, sw, width)
                            : Tap{static_cast<int>(int64_t(x) * sw / width), 0, 0.0f};
    }
    ForEachRowShare(height, width, [&](int first, int end) {
      for (int y = first; y < end; ++y) {
        Color32* out = dst.data() + size_t(y) * width;
        if (!bilinear) {
          const Color32* row = src.data() + size_t(int64_t(y) * sh / height) * sw;
          for (int x = 0; x < width; ++x) out[x] = row[columns[x].i0];
          continue;
        }
        const Tap ty = BilinearTap(y, sh, height);
        const Color32* r0 = src.data() + size_t(ty.i0) * sw;
        const Color32* r1 = src.data() + size_t(ty.i1) * sw;
        for (int x = 0; x < width; ++x) {
          const Tap& tx = columns[x];
          out[x] = Mix(Mix(r0[tx.i0], r0[tx.i1], tx.t), Mix(r1[tx.i0], r1[tx.i1], tx.t), ty.t);
        }
      }
    });
  }
  if (!texture.Resize(width, height)) return false;
  texture.SetPixels32(dst);
  texture.Apply();
  return true;
}

}  // namespace engine
