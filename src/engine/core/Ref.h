/*
 * Stores a registry handle instead of a pointer and resolves it on each access, so callers must
 * test the result before using it. References compare and hash by handle, without a look-up.
 */
#pragma once
// Weak handle to an engine object: reads as none once the object is destroyed.
#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {
    if (object != nullptr && object->IsAlive()) handle_ = object->handle();
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return static_cast<T*>(ObjectRegistry::Resolve(handle_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool IsNull() const { return get() == nullptr; }
  void Reset() { handle_ = {}; }
  Handle handle() const { return handle_; }

  // References with different stale handles stay unequal here, though both equal nullptr in the
  // overload below.
  friend bool operator==(const Ref& a, const Ref& b) { return a.handle_ == b.handle_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  Handle handle_;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  // With a 64-bit size_t, index 1 and generation 2 give 0x100000002.
  size_t operator()(const engine::Ref<T>& r) const noexcept {
    return (static_cast<size_t>(r.handle().index) << 32) ^ r.handle().generation;
  }
};
