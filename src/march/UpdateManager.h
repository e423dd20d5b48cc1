#pragma once
// The route ticker: runs registered callbacks at most eight times a second while the view square changes
// (every frame once it has stayed still for a tick interval), and tells its subscribers when the square of
// map cells in view has changed. Lives on its own object "UpdateManager", which survives scene loads.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace MarchSimulator {

class UpdateManager final : public engine::Behaviour {
 public:
  // A callback without arguments and without result, compared by target object and method: two delegates
  // made for the same method of the same object are equal, so a fresh one unregisters the first.
  class UpdateDelegate {
   public:
    UpdateDelegate() = default;
    // target->method(). When T is an engine object the call is skipped once the object is destroyed.
    template <class T>
    UpdateDelegate(T* target, void (T::*method)()) : target_(target), type_(&typeid(T)) {
      static_assert(sizeof(method) <= sizeof(method_), "member function pointer too large");
      std::memcpy(method_.data(), &method, sizeof(method));
      if constexpr (std::is_base_of_v<engine::Object, T>) guard_ = engine::Ref<engine::Object>(target);
      guarded_ = std::is_base_of_v<engine::Object, T>;
      // A plain function that reads the method back: no heap-held callable per registration.
      call_ = [](const UpdateDelegate& d) {
        void (T::*m)();
        std::memcpy(&m, d.method_.data(), sizeof(m));
        (static_cast<T*>(const_cast<void*>(d.target_))->*m)();
      };
    }
    // Any callable, identified by (target, key).
    UpdateDelegate(const void* target, uintptr_t key, std::function<void()> fn) : target_(target), fn_(std::move(fn)) {
      std::memcpy(method_.data(), &key, sizeof(key));
    }

    void operator()() const {
      if (guarded_ && guard_.IsNull()) return;
      if (call_) {
        call_(*this);
      } else if (fn_) {
        fn_();
      }
    }
    explicit operator bool() const { return call_ != nullptr || static_cast<bool>(fn_); }
    // What two equal delegates share.
    struct Key {
      const void* target;
      const std::type_info* type;
      std::array<unsigned char, 16> method;
      bool operator==(const Key&) const = default;
      struct Hash {
        size_t operator()(const Key& k) const;
      };
    };
    Key key() const { return Key{target_, type_, method_}; }
    friend bool operator==(const UpdateDelegate& a, const UpdateDelegate& b) { return a.key() == b.key(); }

   private:
    const void* target_ = nullptr;
    const std::type_info* type_ = nullptr;  // null for keyed callables
    std::array<unsigned char, 16> method_{};
    void (*call_)(const UpdateDelegate&) = nullptr;  // set for target and method
    std::function<void()> fn_;                       // set for keyed callables
    engine::Ref<engine::Object> guard_;
    bool guarded_ = false;
  };

  // A multicast list of delegates; adding and removing cost O(1) under a short lock, so subscription works
  // from any thread. A run (main thread) takes the entries present when it began, skips any removed
  // before their turn, and leaves entries added during it to the next run; callbacks may subscribe and
  // unsubscribe (themselves included) while it runs.
  class UpdateEvent {
   public:
    UpdateEvent();
    ~UpdateEvent();
    UpdateEvent(const UpdateEvent&) = delete;
    UpdateEvent& operator=(const UpdateEvent&) = delete;

    void Add(const UpdateDelegate& callback);
    // The last equal entry goes; nothing when the callback is not there.
    void Remove(const UpdateDelegate& callback);
    // Remove, then Add, in one step.
    void Replace(const UpdateDelegate& callback);
    bool empty() const;
    size_t size() const;
    void Invoke();

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

  static constexpr int TICKS_PER_SECOND = 8;
  static constexpr float TICK_INTERVAL = 1.0f / TICKS_PER_SECOND;

  // The single ticker; made (object "UpdateManager", kept across scene loads) when none exists or it was
  // destroyed.
  static UpdateManager* Instance();
  // The live ticker without making one (for owners that unregister while objects go away), or null.
  static UpdateManager* Existing() { return instance_.get(); }

  // Register once (a second registration of an equal delegate replaces the first); removing a missing one
  // does nothing.
  void RegistUpdate(const UpdateDelegate& callback);
  void RegistForceUpdate(const UpdateDelegate& callback);
  void UnRegistUpdate(const UpdateDelegate& callback);
  void UnRegistForceUpdate(const UpdateDelegate& callback);

  // Runs on a tick when the view square changed.
  UpdateEvent OnDrawerUpdate;
  // Runs on every tick.
  UpdateEvent OnForceUpdate;

  // The view square in map cells, set by the owner of the map view.
  int MinX() const { return minX_; }
  void SetMinX(int value) { minX_ = value; }
  int MinZ() const { return minZ_; }
  void SetMinZ(int value) { minZ_ = value; }
  int Size() const { return size_; }
  void SetSize(int value) { size_ = value; }
  // Derived on the last view-change tick: half the side, the centre, and the squared radius of the circle.
  float ViewSize() const { return viewSize_; }
  float ScreenX() const { return screenX_; }
  float ScreenZ() const { return screenZ_; }
  float MaxDistance() const { return maxDistance_; }
  // Seconds accumulated towards the next tick.
  float elapsed() const { return elapsed_; }

  // The tick step.
  void Update() override;

 private:
  float elapsed_ = 0;
  int minX_ = 0;
  int minZ_ = 0;
  int size_ = 0;
  float viewSize_ = 0;
  float screenX_ = 0;
  float screenZ_ = 0;
  float maxDistance_ = 0;
  int lastMinX_ = -1;
  int lastMinZ_ = -1;
  int lastSize_ = -1;

  static inline engine::Ref<UpdateManager> instance_;
};

}  // namespace MarchSimulator
