#pragma once
// A list of callbacks that may be subscribed, unsubscribed and raised from any thread. The list is replaced whole on
// every change, so a raise runs over a snapshot and no lock is held while a handler runs.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Logger.h"

template <class... Args>
class MulticastEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint64_t;

  MulticastEvent() : list_(std::make_shared<const List>()) {}
  MulticastEvent(const MulticastEvent&) = delete;
  MulticastEvent& operator=(const MulticastEvent&) = delete;

  // Answers the id that unsubscribes the handler; 0 (nothing subscribed) for an empty handler.
  Id Subscribe(Handler handler) {
    if (!handler) return 0;
    const Id id = nextId_.fetch_add(1, std::memory_order_relaxed);
    Replace([&](List& list) { list.push_back(Entry{id, handler}); });
    return id;
  }

  void Unsubscribe(Id id) {
    if (id == 0) return;
    Replace([&](List& list) { std::erase_if(list, [id](const Entry& e) { return e.id == id; }); });
  }

  bool HasSubscribers() const { return !Snapshot()->empty(); }

  // Calls the handlers subscribed at the moment of the call, in subscription order, on this thread. A handler
  // that throws is logged and the others still run.
  void Raise(Args... args) const {
    const std::shared_ptr<const List> list = Snapshot();
    for (const Entry& entry : *list) {
      try {
        entry.fn(args...);
      } catch (const std::exception& e) {
        Logger::LogError(std::string("Event handler failed: ") + e.what());
      } catch (...) {
        Logger::LogError("Event handler failed");
      }
    }
  }

 private:
  struct Entry {
    Id id;
    Handler fn;
  };
  using List = std::vector<Entry>;

  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard lock(mutex_);
    return list_;
  }

  // Copy, change, swap in. The lock guards only the pointer (std::atomic<std::shared_ptr> would do, but this
  // library's version of it is not clean under ThreadSanitizer).
  template <class Change>
  void Replace(Change change) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    change(*next);
    list_ = std::move(next);
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
  std::atomic<Id> nextId_{1};
};
