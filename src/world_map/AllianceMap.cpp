#include "world_map/AllianceMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/math/Mathf.h"

namespace {

// Side groups of the neighbour code.
constexpr int32_t kLowZ = 1 + 16 + 128;
constexpr int32_t kHighZ = 2 + 32 + 64;
constexpr int32_t kLowX = 4 + 64 + 128;
constexpr int32_t kHighX = 8 + 16 + 32;

int32_t PositionCode(int32_t c, int32_t m, int32_t width, int32_t height) {
  // A one-row rectangle uses the first-row codes, a one-column one the first-column codes.
  const int row = m == 0 ? 0 : (m == height - 1 ? 2 : 1);
  const int col = c == 0 ? 0 : (c == width - 1 ? 2 : 1);
  static constexpr int32_t kCodes[3][3] = {{42, 110, 70}, {59, 255, 199}, {25, 157, 133}};
  return kCodes[row][col];
}

float Falloff(int32_t e, float fx, float fz) {
  float v = 0.0f;
  switch (e) {
    case 42: v = std::min(fx, fz); break;
    case 70: v = std::min(1 - fx, fz); break;
    case 25: v = std::min(fx, 1 - fz); break;
    case 133: v = std::min(1 - fx, 1 - fz); break;
    case 110: v = fz; break;
    case 157: v = 1 - fz; break;
    case 59: v = fx; break;
    case 199: v = 1 - fx; break;
    default: break;
  }
  return v * 1.5f;
}

// Orders the quadruples by x, then y, exactly as a selection sort that takes the first smallest of the
// rest and exchanges it with the current slot would: rectangles sharing x and y keep that sort's order,
// so the stored list and the merged cells match it. O(n log n): a plain sort settles distinct places; a
// tournament tree over the slots replays the selection when some places repeat.
void SortRects(std::vector<int32_t>& rects, size_t count) {
  auto keyOf = [&](size_t i) {  // x then y as one unsigned key
    return (static_cast<uint64_t>(static_cast<uint32_t>(rects[i * 4]) ^ 0x80000000u) << 32) |
           (static_cast<uint32_t>(rects[i * 4 + 1]) ^ 0x80000000u);
  };
  bool sorted = true;
  for (size_t i = 1; i < count && sorted; ++i) sorted = keyOf(i) >= keyOf(i - 1);
  if (sorted) return;  // the selection sort moves nothing in a sorted list

  std::vector<std::pair<uint64_t, uint32_t>> byKey(count);
  for (size_t i = 0; i < count; ++i) byKey[i] = {keyOf(i), static_cast<uint32_t>(i)};
  std::sort(byKey.begin(), byKey.end());
  bool repeats = false;
  for (size_t i = 1; i < count && !repeats; ++i) repeats = byKey[i].first == byKey[i - 1].first;

  std::vector<uint32_t> order(count);
  if (!repeats) {
    for (size_t i = 0; i < count; ++i) order[i] = byKey[i].second;
  } else {
    // rank[r]: the rank of rectangle r's place. slot[p]: the rectangle now at position p. The leaves
    // are positions holding rank << 32 | position, so the smallest value is the first smallest place;
    // settled positions hold the largest value.
    std::vector<uint64_t> rank(count);
    uint64_t r = 0;
    for (size_t i = 0; i < count; ++i) {
      if (i > 0 && byKey[i].first != byKey[i - 1].first) ++r;
      rank[byKey[i].second] = r;
    }
    std::vector<uint32_t> slot(count);
    for (size_t i = 0; i < count; ++i) slot[i] = static_cast<uint32_t>(i);
    size_t leaves = 1;
    while (leaves < count) leaves *= 2;
    std::vector<uint64_t> tree(2 * leaves, UINT64_MAX);
    for (size_t i = 0; i < count; ++i) tree[leaves + i] = rank[i] << 32 | i;
    for (size_t n = leaves - 1; n >= 1; --n) tree[n] = std::min(tree[2 * n], tree[2 * n + 1]);
    auto update = [&](size_t pos, uint64_t value) {
      size_t n = leaves + pos;
      tree[n] = value;
      for (n /= 2; n >= 1; n /= 2) tree[n] = std::min(tree[2 * n], tree[2 * n + 1]);
    };
    for (size_t i = 0; i < count; ++i) {
      const uint32_t best = static_cast<uint32_t>(tree[1]);
      order[i] = slot[best];
      if (best != i) {
        slot[best] = slot[i];  // the rectangle from slot i moves to where the smallest was
        update(best, rank[slot[best]] << 32 | best);
      }
      update(i, UINT64_MAX);
    }
  }
  std::vector<int32_t> out(count * 4);
  for (size_t i = 0; i < count; ++i)
    std::copy_n(rects.begin() + static_cast<long>(order[i]) * 4, 4, out.begin() + static_cast<long>(i * 4));
  rects.swap(out);
}

}  // namespace

AllianceMap::AllianceMap(int32_t windowRows, int32_t windowCols)
    : maskRows_(std::max(0, windowRows) * 4),
      maskCols_(std::max(0, windowCols) * 4),
      cells_(static_cast<size_t>(maskRows_) * static_cast<size_t>(maskCols_), 0) {}

int32_t* AllianceMap::CellAt(int64_t col, int64_t row) {
  if (col < 0 || row < 0 || col >= maskCols_ || row >= maskRows_) return nullptr;
  return &cells_[static_cast<size_t>(col + row * maskCols_)];
}

bool AllianceMap::Build(std::vector<int32_t>& rects) {
  rects.resize(rects.size() / 4 * 4);
  if (rects.empty() && lastRects_.empty()) return false;
  const size_t count = rects.size() / 4;
  if (count > kMaxRects) return false;
  {
    // The cells the rasterisation below will visit, counted before anything changes.
    int64_t minX = kNoMin, minZ = kNoMin, visits = 0;
    for (size_t i = 0; i < count; ++i) {
      minX = std::min<int64_t>(minX, rects[i * 4]);
      minZ = std::min<int64_t>(minZ, rects[i * 4 + 1]);
    }
    for (size_t i = 0; i < count; ++i) {
      const int64_t rows = std::clamp<int64_t>(maskRows_ - (rects[i * 4 + 1] - minZ), 0, std::max(rects[i * 4 + 3], 0));
      const int64_t cols = std::clamp<int64_t>(maskCols_ - (rects[i * 4] - minX), 0, std::max(rects[i * 4 + 2], 0));
      visits += rows * cols;
      if (visits > kMaxCellVisits) return false;
    }
  }
  SortRects(rects, count);
  if (rects == lastRects_) return false;

  lastRects_ = rects;
  std::fill(cells_.begin(), cells_.end(), 0);
  maskMinX_ = maskMinZ_ = kNoMin;
  for (size_t i = 0; i < count; ++i) {
    maskMinX_ = std::min(maskMinX_, rects[i * 4]);
    maskMinZ_ = std::min(maskMinZ_, rects[i * 4 + 1]);
  }

  // Mask coordinates in 64 bits: rectangle values come from the scripts and may be anything.
  for (size_t i = 0; i < count; ++i) {
    const int32_t x = rects[i * 4], y = rects[i * 4 + 1], w = rects[i * 4 + 2], h = rects[i * 4 + 3];
    for (int32_t m = 0; m < h; ++m) {
      const int64_t row = static_cast<int64_t>(y) - maskMinZ_ + m;
      if (row >= maskRows_) break;
      for (int32_t c = 0; c < w; ++c) {
        const int64_t col = static_cast<int64_t>(x) - maskMinX_ + c;
        if (col >= maskCols_) break;
        if (int32_t* cell = CellAt(col, row)) *cell |= PositionCode(c, m, w, h);
      }
    }
  }

  for (size_t i = 0; i < count; ++i) {
    const int32_t x = rects[i * 4], y = rects[i * 4 + 1], w = rects[i * 4 + 2], h = rects[i * 4 + 3];
    for (int32_t m = 0; m < h; ++m) {
      const int64_t row = static_cast<int64_t>(y) - maskMinZ_ + m;
      if (row >= maskRows_) break;
      const bool firstRow = m == 0, lastRow = m == h - 1;
      for (int32_t c = 0; c < w; ++c) {
        const bool firstCol = c == 0, lastCol = c == w - 1;
        if (!firstRow && !lastRow && !firstCol && !lastCol) {
          c = w - 2;  // jump to the last column
          continue;
        }
        const int64_t col = static_cast<int64_t>(x) - maskMinX_ + c;
        if (col >= maskCols_) break;
        MergeBorderCell(col, row, firstRow, lastRow, firstCol, lastCol);
      }
    }
  }
  changed = true;
  return true;
}

void AllianceMap::MergeBorderCell(int64_t col, int64_t row, bool firstRow, bool lastRow, bool firstCol,
                                  bool lastCol) {
  int32_t* self = CellAt(col, row);
  if (!self) return;
  int32_t o = *self;
  if (firstRow) {
    if (int32_t* below = CellAt(col, row - 1); below && *below > 0) {
      *below |= o & kHighZ;
      o |= *below & kLowZ;
    }
  } else if (lastRow) {
    if (int32_t* above = CellAt(col, row + 1); above && *above > 0) {
      *above |= o & kLowZ;
      o |= *above & kHighZ;
    }
  }
  if (firstCol) {
    if (int32_t* left = CellAt(col - 1, row); left && *left > 0) {
      *left |= o & kHighX;
      o |= *left & kLowX;
    }
  } else if (lastCol) {
    if (int32_t* right = CellAt(col + 1, row); right && *right > 0) {
      *right |= o & kLowX;
      o |= *right & kHighX;
    }
  }
  *self |= o;
}

int32_t AllianceMap::GetCellCode(int32_t tileX, int32_t tileZ) const {
  const int64_t col = static_cast<int64_t>(tileX) - maskMinX_;
  const int64_t row = static_cast<int64_t>(tileZ) - maskMinZ_;
  if (col < 0 || row < 0 || col >= maskCols_ || row >= maskRows_) return 0;
  return cells_[static_cast<size_t>(col + row * maskCols_)];
}

float AllianceMap::GetAlpha(float x, float z, float tileSize) const {
  // The step below stops at the int minimum, where a saturated far point already is.
  int32_t tx = engine::Mathf::SaturatingToInt(x / tileSize);
  if (x < 0 && tx > INT32_MIN) tx -= 1;
  int32_t tz = engine::Mathf::SaturatingToInt(z / tileSize);
  if (z < 0 && tz > INT32_MIN) tz -= 1;
  const int32_t code = GetCellCode(tx, tz);
  if (code <= 0) return 0.0f;
  if (code == 255) return 1.0f;
  const float fx = x / tileSize - static_cast<float>(tx);
  const float fz = z / tileSize - static_cast<float>(tz);
  float a = 0.0f;
  for (int32_t e : edgeCodes)
    if ((code & e) == e) a = std::max(a, Falloff(e, fx, fz));
  return std::min(a, 1.0f);
}
