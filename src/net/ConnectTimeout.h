#pragma once
// The frame time a connect has been pending: the owner adds each frame's delta while its client is connecting,
// so the limit runs on the engine clock (virtual in tests) rather than on a socket timer.
#include <atomic>

class ConnectTimeout {
 public:
  static constexpr float kSeconds = 15.0f;

  // Any thread: every state change of the client starts the count again.
  void Reset() { elapsed_.store(0.0f, std::memory_order_relaxed); }
  // Main thread, once per frame while the client is connecting: true once the pending time exceeds the limit.
  bool Advance(float deltaTime) {
    float current = elapsed_.load(std::memory_order_relaxed);
    // A Reset from another thread between the read and the write must not be overwritten by a stale sum.
    while (!elapsed_.compare_exchange_weak(current, current + deltaTime, std::memory_order_relaxed)) {
    }
    return current + deltaTime > kSeconds;
  }
  float Elapsed() const { return elapsed_.load(std::memory_order_relaxed); }

 private:
  std::atomic<float> elapsed_{0.0f};
};
