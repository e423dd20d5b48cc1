#pragma once
// Hands out reusable triangle index arrays sized in quads of six indices (max, max/2, …, 1, 0 quads).
//
// The answer is shared and overwritten by the next call of the same size.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/log/Log.h"

template <class T>
class FastTriangles {
 public:
  explicit FastTriangles(int32_t maxQuads) : max_(maxQuads), slots_(SlotCount(maxQuads)) {}

  int32_t Max() const { return max_; }

  // Copies 6 × quads indices from the list and fills the rest of the array with the last one
  // copied. quads < 0 means list size / 6. A quad count above max doubles max until it fits
  // (a max of 0 or less starts the doubling from 1) and drops the earlier arrays.
  std::vector<T>& ToArray(std::span<const T> list, int32_t quads) {
    if (quads < 0) quads = static_cast<int32_t>(std::min<size_t>(list.size() / 6, kMaxQuads));
    if (quads == 0) return Slot(0, 0);
    if (quads > kMaxQuads) {
      engine::Log::Error("FastTriangles: too many quads " + std::to_string(quads));
      return Slot(0, 0);
    }
    if (quads > max_) {
      int64_t grown = max_ > 0 ? max_ : 1;
      while (grown < quads) grown *= 2;
      max_ = static_cast<int32_t>(std::min<int64_t>(grown, kMaxQuads));
      slots_.assign(SlotCount(max_), {});
    }
    size_t index = slots_.size() - 1;
    int32_t size = max_;
    while (index > 1 && size / 2 >= quads) {
      --index;
      size /= 2;
    }
    std::vector<T>& target = Slot(index, size);

    const size_t wanted = static_cast<size_t>(quads) * 6;
    const size_t n = std::min(wanted, list.size());
    if (n < wanted) {
      engine::Log::Error("FastTriangles: list holds " + std::to_string(list.size()) + " of " +
                         std::to_string(wanted) + " indices");
    }
    std::copy_n(list.begin(), n, target.begin());
    const T fill = n > 0 ? list[n - 1] : T{};
    std::fill(target.begin() + static_cast<std::ptrdiff_t>(n), target.end(), fill);
    return target;
  }

 private:
  // Keeps 6 × quads within the signed 32-bit index range of a mesh.
  static constexpr int32_t kMaxQuads = std::numeric_limits<int32_t>::max() / 6;

  static size_t SlotCount(int32_t max) {
    if (max <= 0) return 1;
    size_t log2 = 0;
    while ((max >> (log2 + 1)) > 0) ++log2;
    return 2 + log2;
  }

  std::vector<T>& Slot(size_t index, int32_t quads) {
    std::vector<T>& slot = slots_[index];
    const size_t length = static_cast<size_t>(quads) * 6;
    if (slot.size() != length) slot.resize(length);
    return slot;
  }

  int32_t max_;
  std::vector<std::vector<T>> slots_;
};
