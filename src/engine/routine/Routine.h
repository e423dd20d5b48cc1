#pragma once
// Resumable routines as C++20 coroutines, run by the frame loop.
//
//   Routine Blink() {
//     while (true) { Toggle(); co_await WaitForSeconds{0.5f}; }
//   }
//   behaviour->StartCoroutine(Blink());
//
// A routine may await NextFrame{}, EndOfFrame{}, WaitForSeconds{s}, WaitForSecondsRealtime{s},
// WaitUntil{pred}, WaitWhile{pred}, a nested Routine (runs inline, resumes when it ends), a RoutineHandle
// of another running routine, or any object with a `finished` member (bool or std::atomic<bool>),
// passed by reference or pointer and polled once per frame.
#include <atomic>
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Behaviour;
struct RoutineTask;

// The wait types have constructors on purpose: g++ 12 destroys an aggregate temporary in a co_await
// operand twice (once at a wrong address), which frees what its members own.
struct NextFrame {};
struct EndOfFrame {};
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
};
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
};
struct WaitUntil {
  template <class F>
  explicit WaitUntil(F&& p) : predicate(std::forward<F>(p)) {}
  std::function<bool()> predicate;
};
struct WaitWhile {
  template <class F>
  explicit WaitWhile(F&& p) : predicate(std::forward<F>(p)) {}
  std::function<bool()> predicate;
};

// Completion state of a started routine, shared with whoever keeps a handle to it.
struct RoutineState {
  bool done = false;
};

// A started routine: tells whether it has ended; can be awaited or stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool valid() const { return state_ != nullptr; }
  // True once the routine ended, was stopped, or never started.
  bool done() const { return state_ == nullptr || state_->done; }
  const std::shared_ptr<RoutineState>& state() const { return state_; }

 private:
  std::shared_ptr<RoutineState> state_;
};

template <class W>
concept HasFinishedFlag = requires(const W& w) {
  { static_cast<bool>(w.finished) };
};

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Seconds, Realtime, Predicate, Flag, Other };

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  // Suspends the routine with a wait recorded on its task.
  struct WaitAwaiter {
    WaitKind kind;
    double until = 0;
    std::function<bool()> predicate;
    const void* flag = nullptr;
    bool (*poll)(const void*) = nullptr;
    static WaitAwaiter Make(WaitKind k, double t = 0, std::function<bool()> p = {}, const void* f = nullptr,
                            bool (*fp)(const void*) = nullptr) {
      WaitAwaiter w{k, t, std::move(p), f, fp};
      return w;
    }
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct NestedAwaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
    ~NestedAwaiter();
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    WaitAwaiter await_transform(NextFrame) { return WaitAwaiter::Make(WaitKind::NextFrame); }
    WaitAwaiter await_transform(EndOfFrame) { return WaitAwaiter::Make(WaitKind::EndOfFrame); }
    WaitAwaiter await_transform(WaitForSeconds w);
    WaitAwaiter await_transform(WaitForSecondsRealtime w);
    WaitAwaiter await_transform(WaitUntil&& w) { return WaitAwaiter::Make(WaitKind::Predicate, 0, std::move(w.predicate)); }
    WaitAwaiter await_transform(WaitWhile&& w) {
      return WaitAwaiter::Make(WaitKind::Predicate, 0, [p = std::move(w.predicate)] { return !p(); });
    }
    WaitAwaiter await_transform(const RoutineHandle& h) {
      return WaitAwaiter::Make(WaitKind::Predicate, 0, [s = h.state()] { return s == nullptr || s->done; });
    }
    NestedAwaiter await_transform(Routine&& nested) { return {nested.Release()}; }

    template <HasFinishedFlag W>
    WaitAwaiter await_transform(W& waitObject) {
      return WaitAwaiter::Make(WaitKind::Flag, 0, {}, &waitObject, &PollFlag<W>);
    }
    template <HasFinishedFlag W>
    WaitAwaiter await_transform(W* waitObject) {
      return WaitAwaiter::Make(WaitKind::Flag, 0, {}, waitObject, &PollFlag<W>);
    }
    template <HasFinishedFlag W>
    WaitAwaiter await_transform(const std::shared_ptr<W>& waitObject) {
      // The routine keeps the wait object alive while it waits on it.
      return WaitAwaiter::Make(WaitKind::Predicate, 0, [w = waitObject] { return ReadFlag(*w); });
    }

   private:
    template <class W>
    static bool ReadFlag(const W& w) {
      if constexpr (requires { w.finished.load(std::memory_order_acquire); }) {
        return w.finished.load(std::memory_order_acquire);
      } else {
        return static_cast<bool>(w.finished);
      }
    }
    template <class W>
    static bool PollFlag(const void* p) {
      return ReadFlag(*static_cast<const W*>(p));
    }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.Release()) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// A routine factory, as the client's callback types describe one.
using RoutineFactory = std::function<Routine()>;

}  // namespace engine
