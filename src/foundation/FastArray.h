#pragma once
// Hands out reusable arrays of a few fixed sizes (max, max/2, …, 1, 0) instead of allocating per call.
//
// The answer is shared: the next call for the same size overwrites it, and items past the
// requested count keep what an earlier call left there.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/log/Log.h"

template <class T>
class FastArray {
 public:
  explicit FastArray(int32_t max) : max_(max), slots_(SlotCount(max)) {}

  int32_t Max() const { return max_; }

  // Copies count items from source[start …] into the smallest array of a slot size ≥ count.
  // A count above max is logged ("Exceeded the max:") and answered with an array of exactly
  // count items, so nothing is lost; a source shorter than start + count copies what it has.
  std::vector<T>& ToArray(std::span<const T> source, int32_t start, int32_t count) {
    if (count <= 0) {
      if (count < 0) engine::Log::Error("FastArray: negative count " + std::to_string(count));
      return Slot(0, 0);
    }
    std::vector<T>* target = nullptr;
    if (count > max_) {
      engine::Log::Error("Exceeded the max:" + std::to_string(count));
      oversize_.resize(static_cast<size_t>(count));
      target = &oversize_;
    } else {
      size_t index = slots_.size() - 1;
      int32_t size = max_;
      while (index > 1 && size / 2 >= count) {
        --index;
        size /= 2;
      }
      target = &Slot(index, size);
    }
    Copy(source, start, count, *target);
    return *target;
  }

 private:
  static size_t SlotCount(int32_t max) {
    if (max <= 0) return 1;
    size_t log2 = 0;
    while ((max >> (log2 + 1)) > 0) ++log2;
    return 2 + log2;
  }

  std::vector<T>& Slot(size_t index, int32_t size) {
    std::vector<T>& slot = slots_[index];
    if (slot.size() != static_cast<size_t>(size)) slot.resize(static_cast<size_t>(size));
    return slot;
  }

  static void Copy(std::span<const T> source, int32_t start, int32_t count, std::vector<T>& target) {
    const size_t from = start < 0 ? source.size() : static_cast<size_t>(start);
    const size_t available = from < source.size() ? source.size() - from : 0;
    const size_t n = std::min(available, static_cast<size_t>(count));
    if (start < 0 || n < static_cast<size_t>(count)) {
      engine::Log::Error("FastArray: source holds fewer than " + std::to_string(count) + " items from " +
                         std::to_string(start));
    }
    if (n > 0) std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from), n, target.begin());
  }

  int32_t max_;
  std::vector<std::vector<T>> slots_;
  std::vector<T> oversize_;
};
