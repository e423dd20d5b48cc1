#pragma once
// Growable array of references whose slots can be emptied during a pass and compacted later in one go.
//
// T is pointer-like: a raw pointer, a smart pointer or an engine `Ref<T>`. A slot is empty when it
// holds "none": a value that converts to false (a null pointer, a dead handle) or, for a T without
// a boolean test, the value-initialised T. Equality is T's own ==, which for pointers and handles is
// identity, so the Strict forms answer the same as the plain ones there.
//
// Out-of-range use is answered without touching memory outside the slots:
// - reads (`Get`, `operator[]`) outside 0 … Capacity − 1 answer none;
// - writes (`Set`, `SetNull`) outside 0 … Capacity − 1 and `Insert` outside 0 … Count are refused
//   with an error log line; the array is left as it was;
// - a capacity of 0 (or a negative one, taken as 0) grows to 4 on the first `Add`.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/log/Log.h"

namespace Vantor {

template <class T>
class CompactArray {
 public:
  // Handlers get a copy of the slot, so they may change the array (SetNull, Add) while called.
  using IterationHandler = std::function<void(T)>;
  using IterationHandler2 = std::function<void(T, int32_t)>;
  using IterationBreakHandler = std::function<bool(T)>;  // true stops the pass
  using IterationBreakHandler2 = std::function<bool(T, int32_t)>;

  static constexpr int32_t kDefaultCapacity = 4;

  CompactArray() : elements_(kDefaultCapacity) {}
  explicit CompactArray(int32_t capacity) : elements_(static_cast<size_t>(std::max<int32_t>(capacity, 0))) {
    if (capacity < 0) engine::Log::Error("CompactArray: negative capacity " + std::to_string(capacity));
  }

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return static_cast<int32_t>(elements_.size()); }
  bool IsEmpty() const { return count_ == 0; }
  bool IsFull() const { return count_ == Capacity(); }
  // Set by SetNull, cleared by Compact.
  bool IsDirty() const { return dirty_; }

  // Empty slot test used throughout: none is a null pointer, a dead handle or T{}.
  static bool IsNone(const T& item) {
    if constexpr (requires { static_cast<bool>(item); }) {
      return !static_cast<bool>(item);
    } else {
      return item == T{};
    }
  }

  T First() const { return count_ < 1 ? T{} : elements_[0]; }
  T Last() const { return count_ < 1 ? T{} : elements_[static_cast<size_t>(count_ - 1)]; }

  // Any slot below the capacity can be read, also at or above Count.
  T Get(int32_t index) const { return InCapacity(index) ? elements_[static_cast<size_t>(index)] : T{}; }
  T operator[](int32_t index) const { return Get(index); }

  // Stores into the slot; Count grows to index + 1 when the index is at or above it.
  void Set(int32_t index, T item) {
    if (!InCapacity(index)) {
      Refuse("Set", index);
      return;
    }
    elements_[static_cast<size_t>(index)] = std::move(item);
    if (index >= count_) count_ = index + 1;
  }

  void Add(T item) {
    if (count_ >= Capacity()) Grow();
    elements_[static_cast<size_t>(count_)] = std::move(item);
    ++count_;
  }

  template <class Range>
  void AddRange(const Range& items) {
    for (const auto& item : items) Add(item);
  }
  void AddRange(std::initializer_list<T> items) {
    for (const auto& item : items) Add(item);
  }

  // Index may be 0 … Count; the slots from index up move one place up.
  void Insert(int32_t index, T item) {
    if (index < 0 || index > count_) {
      engine::Log::Error("CompactArray.Insert: index " + std::to_string(index) + " outside 0.." +
                         std::to_string(count_));
      return;
    }
    if (count_ >= Capacity()) Grow();
    ++count_;
    for (int32_t i = count_ - 1; i > index; --i) {
      elements_[static_cast<size_t>(i)] = std::move(elements_[static_cast<size_t>(i - 1)]);
    }
    elements_[static_cast<size_t>(index)] = std::move(item);
  }

  void AddFirst(T item) { Insert(0, std::move(item)); }

  // Empties the slot without moving anything; Count is unchanged until Compact.
  void SetNull(int32_t index) {
    if (!InCapacity(index)) {
      Refuse("SetNull", index);
      return;
    }
    elements_[static_cast<size_t>(index)] = T{};
    dirty_ = true;
  }

  // One stable pass moving the remaining items down over the emptied slots.
  bool Compact() {
    if (!dirty_) return false;
    int32_t write = 0;
    int32_t empties = 0;
    for (int32_t read = 0; read < count_; ++read) {
      T& slot = elements_[static_cast<size_t>(read)];
      if (IsNone(slot)) {
        ++empties;
        continue;
      }
      if (write != read) {
        elements_[static_cast<size_t>(write)] = std::move(slot);
        slot = T{};
      }
      ++write;
    }
    for (int32_t i = write; i < count_; ++i) elements_[static_cast<size_t>(i)] = T{};
    count_ -= empties;
    dirty_ = false;
    return true;
  }

  // Empties the used slots and keeps the storage; the dirty flag is left alone.
  void Clear() {
    for (int32_t i = 0; i < count_; ++i) elements_[static_cast<size_t>(i)] = T{};
    count_ = 0;
  }

  // Becomes a copy of the other's used slots (a no-op when given itself).
  void Set(const CompactArray& other) {
    if (&other == this) return;
    Clear();
    for (int32_t i = 0; i < other.count_; ++i) Add(other.elements_[static_cast<size_t>(i)]);
  }

  bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  int32_t IndexOf(const T& item) const {
    for (int32_t i = 0; i < count_; ++i) {
      if (Matches(elements_[static_cast<size_t>(i)], item)) return i;
    }
    return -1;
  }
  int32_t LastIndexOf(const T& item) const {
    for (int32_t i = count_ - 1; i >= 0; --i) {
      if (Matches(elements_[static_cast<size_t>(i)], item)) return i;
    }
    return -1;
  }
  bool ContainsStrict(const T& item) const { return IndexOfStrict(item) >= 0; }
  int32_t IndexOfStrict(const T& item) const { return IndexOf(item); }

  // The first used element that is a T2, for arrays of raw pointers to polymorphic types.
  template <class T2>
    requires std::is_pointer_v<T> && std::is_polymorphic_v<std::remove_pointer_t<T>>
  T2* TryGet() const {
    for (int32_t i = 0; i < count_; ++i) {
      if (auto* found = dynamic_cast<T2*>(elements_[static_cast<size_t>(i)])) return found;
    }
    return nullptr;
  }

  bool Remove(const T& item) {
    const int32_t index = IndexOf(item);
    if (index < 0) return false;
    SetNull(index);
    Compact();
    return true;
  }

  void RemoveAt(int32_t index) {
    if (index < 0 || index >= count_) return;
    SetNull(index);
    Compact();
  }

  T RemoveLast() {
    if (count_ < 1) return T{};
    --count_;
    T item = std::move(elements_[static_cast<size_t>(count_)]);
    elements_[static_cast<size_t>(count_)] = T{};
    return item;
  }

  // Changes the capacity; Count drops to it when it is smaller. A negative capacity is refused.
  void Resize(int32_t capacity) {
    if (capacity < 0) {
      engine::Log::Error("CompactArray.Resize: negative capacity " + std::to_string(capacity));
      return;
    }
    if (capacity == Capacity()) return;
    if (capacity < count_) count_ = capacity;
    std::vector<T> resized(static_cast<size_t>(capacity));
    std::move(elements_.begin(), elements_.begin() + count_, resized.begin());
    elements_ = std::move(resized);
  }

  std::vector<T> ToArray() const { return std::vector<T>(elements_.begin(), elements_.begin() + count_); }

  // Sorts the used slots by a comparer answering negative, zero or positive. The sort is
  // stable and stays inside the slots even for a comparer that is not a consistent order.
  template <class Comparer>
  void Sort(Comparer comparer) {
    std::stable_sort(elements_.begin(), elements_.begin() + count_,
                     [&](const T& a, const T& b) { return comparer(a, b) < 0; });
  }

  void Foreach(const IterationHandler& handler) const {
    for (int32_t i = 0; i < count_; ++i) handler(elements_[static_cast<size_t>(i)]);
  }
  void Foreach(const IterationHandler2& handler) const {
    for (int32_t i = 0; i < count_; ++i) handler(elements_[static_cast<size_t>(i)], i);
  }
  void ForeachBreak(const IterationBreakHandler& handler) const {
    for (int32_t i = 0; i < count_; ++i) {
      if (handler(elements_[static_cast<size_t>(i)])) return;
    }
  }
  void ForeachBreak(const IterationBreakHandler2& handler) const {
    for (int32_t i = 0; i < count_; ++i) {
      if (handler(elements_[static_cast<size_t>(i)], i)) return;
    }
  }
  // Reverse passes skip positions that a handler's removals moved past Count.
  void ForeachReverse(const IterationHandler& handler) const {
    for (int32_t i = count_ - 1; i >= 0; --i) {
      if (i < count_) handler(elements_[static_cast<size_t>(i)]);
    }
  }
  void ForeachReverse(const IterationHandler2& handler) const {
    for (int32_t i = count_ - 1; i >= 0; --i) {
      if (i < count_) handler(elements_[static_cast<size_t>(i)], i);
    }
  }
  void ForeachBreakReverse(const IterationBreakHandler& handler) const {
    for (int32_t i = count_ - 1; i >= 0; --i) {
      if (i < count_ && handler(elements_[static_cast<size_t>(i)])) return;
    }
  }
  void ForeachBreakReverse(const IterationBreakHandler2& handler) const {
    for (int32_t i = count_ - 1; i >= 0; --i) {
      if (i < count_ && handler(elements_[static_cast<size_t>(i)], i)) return;
    }
  }

 private:
  bool InCapacity(int32_t index) const { return index >= 0 && index < Capacity(); }

  static bool Matches(const T& slot, const T& item) { return !IsNone(slot) && slot == item; }

  void Grow() { Resize(Capacity() > 0 ? Capacity() * 2 : kDefaultCapacity); }

  void Refuse(const char* operation, int32_t index) const {
    engine::Log::Error(std::string("CompactArray.") + operation + ": index " + std::to_string(index) +
                       " outside capacity " + std::to_string(Capacity()));
  }

  std::vector<T> elements_;
  int32_t count_ = 0;
  bool dirty_ = false;
};

}  // namespace Vantor
