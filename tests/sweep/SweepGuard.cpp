/*
 * Times the outermost of nested Begin and End pairs, tracks how much live memory grows meanwhile,
 * and ends the process when either passes its limit. Install starts a detached thread that polls
 * the start time and, where the sanitizer runtime is linked in, hooks malloc and free; elsewhere
 * allocations go uncounted. The ways out of the process share one name buffer and one flag, so the
 * first to report prints the note and later ones add none. Begin and End must be paired and not
 * run on two threads at once, since the depth is a plain int.
 */
#include "sweep/SweepGuard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SWEEP_ASAN 1
#endif
#endif

// The sanitizer runtime's interface, when it is linked in.
extern "C" {
// Weak, so the program also links without the sanitizer; the addresses are then null, which
// Install tests before use.
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*)) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));
}

namespace sweep {
namespace {

using Clock = std::chrono::steady_clock;

Limits gLimits;
// What runs now; read without a lock only on the way out of the process.
char gWhat[2048] = "(setting up)";
std::atomic<int64_t> gStartNs{0};  // 0 while no call runs
int gDepth = 0;
std::atomic<bool> gCounting{false};
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gBaseline{0};
std::atomic<bool> gDying{false};

struct Slow {
  double seconds;
  std::string what;
};
std::vector<Slow> gSlowest;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Plain writes only: this runs inside allocation hooks and signal handlers.
void Say(const char* text) {
  const size_t n = std::strlen(text);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(2, text + done, n - done);
    if (w <= 0) return;
    done += static_cast<size_t>(w);
  }
}

// _exit skips exit handlers and static destructors, which must not run from inside an allocation
// hook or on the watchdog's thread.
[[noreturn]] void Die(const char* reason) {
  if (!gDying.exchange(true)) {
    Say("\nlua sweep: FAILED: ");
    Say(reason);
    Say(" in ");
    Say(gWhat);
    Say("\n");
  }
  ::_exit(70);
}

void OnMalloc(const volatile void*, size_t size) {
  // fetch_add returns the old total, so the size is added once more. The cap is on growth since
  // Begin: from a baseline of 100 MiB, the default 512 MiB trips above 612 MiB live.
  const int64_t live = gLive.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) + static_cast<int64_t>(size);
  if (gCounting.load(std::memory_order_relaxed) &&
      live - gBaseline.load(std::memory_order_relaxed) > static_cast<int64_t>(gLimits.bytesPerCall))
    Die("the call allocated more than its cap");
}

void OnFree(const volatile void* p) {
  if (p != nullptr)
    gLive.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

void OnDeath() {
  if (gDying.exchange(true)) return;
  Say("\nlua sweep: FAILED: the sanitizer stopped the process in ");
  Say(gWhat);
  Say("\n");
}

[[maybe_unused]] void OnSignal(int sig) {
  if (!gDying.exchange(true)) {
    Say("\nlua sweep: FAILED: ");
    Say(strsignal(sig));
    Say(" in ");
    Say(gWhat);
    Say("\n");
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void Watch() {
  const auto limitNs = static_cast<int64_t>(gLimits.secondsPerCall * 1e9);
  std::mutex m;
  std::condition_variable never;
  std::unique_lock<std::mutex> lock(m);
  while (true) {
    // A timed wait on a variable nobody signals: the watchdog's tick.
    never.wait_for(lock, std::chrono::milliseconds(20));
    const int64_t start = gStartNs.load(std::memory_order_acquire);
    // Zero means that nothing runs. The acquire load pairs with the release store in Begin, so the
    // name written before it is visible to Die.
    if (start != 0 && NowNs() - start > limitNs) Die("the call ran over its time limit");
  }
}

}  // namespace

void Install(const Limits& limits) {
  static std::once_flag once;
  std::call_once(once, [&] {
    // Set before the hooks and the thread exist, because they read it without a lock.
    gLimits = limits;
    if (__sanitizer_install_malloc_and_free_hooks != nullptr && __sanitizer_get_allocated_size != nullptr) {
      __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
      gCounting = true;
    }
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&OnDeath);
#ifndef SWEEP_ASAN
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(sig, &OnSignal);
#endif
    std::thread(&Watch).detach();
  });
}

bool CountsAllocations() { return gCounting.load(); }

void Begin(std::string_view what) {
  // A nested Begin only raises the depth; name, baseline and start time stay those of the
  // outermost call.
  if (gDepth++ > 0) return;
  const size_t n = std::min(what.size(), sizeof gWhat - 1);
  std::memcpy(gWhat, what.data(), n);
  gWhat[n] = '\0';
  gBaseline.store(gLive.load(std::memory_order_relaxed), std::memory_order_relaxed);
  gStartNs.store(NowNs(), std::memory_order_release);
}

void End() {
  if (--gDepth > 0) return;
  const int64_t start = gStartNs.exchange(0, std::memory_order_acq_rel);
  const double seconds = static_cast<double>(NowNs() - start) * 1e-9;
  constexpr size_t kKept = 10;
  // The list is sorted slowest first, so back() is the time to beat once ten entries are kept.
  if (gSlowest.size() < kKept || seconds > gSlowest.back().seconds) {
    gSlowest.push_back(Slow{seconds, gWhat});
    std::sort(gSlowest.begin(), gSlowest.end(), [](const Slow& a, const Slow& b) { return a.seconds > b.seconds; });
    if (gSlowest.size() > kKept) gSlowest.pop_back();
  }
}

std::string Last() { return gWhat; }

std::string Slowest(size_t count) {
  std::string out;
  for (size_t i = 0; i < gSlowest.size() && i < count; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%8.3f s  ", gSlowest[i].seconds);
    out += line + gSlowest[i].what + "\n";
  }
  return out;
}

}  // namespace sweep
