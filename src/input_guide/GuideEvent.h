#pragma once
// A multicast list of callbacks for the guide engine's events. Every change copies the list and swaps it in
// with a compare-and-swap loop, so subscribing works from any thread; a raise runs over the list as it was
// when the raise began, so a handler may unsubscribe (itself or others) while it runs.
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace Guide {

template <class... Args>
class GuideEvent {
 public:
  using Handler = std::function<void(Args...)>;
  // Handlers are told apart by identity: the same shared handler is removed by the same pointer.
  using HandlerPtr = std::shared_ptr<const Handler>;

  GuideEvent() : list_(std::make_shared<const List>()) {}
  GuideEvent(const GuideEvent&) = delete;
  GuideEvent& operator=(const GuideEvent&) = delete;

  void Add(const HandlerPtr& handler) {
    if (handler == nullptr || !*handler) return;
    Replace([&](List& list) { list.push_back(handler); });
  }
  // Removes the last subscription of the handler (one handler may be subscribed several times); nothing
  // when it is not subscribed.
  void Remove(const HandlerPtr& handler) {
    if (handler == nullptr) return;
    Replace([&](List& list) {
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == handler) {
          list.erase(std::next(it).base());
          return;
        }
      }
    });
  }
  void Clear() { Replace([](List& list) { list.clear(); }); }
  // Takes the list and leaves the event empty in one step.
  std::shared_ptr<const std::vector<HandlerPtr>> TakeAll() {
    return list_.exchange(std::make_shared<const List>(), std::memory_order_acq_rel);
  }

  bool empty() const { return list_.load(std::memory_order_acquire)->empty(); }
  size_t size() const { return list_.load(std::memory_order_acquire)->size(); }

  void Raise(Args... args) const {
    const std::shared_ptr<const List> list = list_.load(std::memory_order_acquire);
    for (const HandlerPtr& h : *list) (*h)(args...);
  }

 private:
  using List = std::vector<HandlerPtr>;

  template <class Change>
  void Replace(Change change) {
    std::shared_ptr<const List> current = list_.load(std::memory_order_acquire);
    while (true) {
      auto next = std::make_shared<List>(*current);
      change(*next);
      std::shared_ptr<const List> replacement = std::move(next);
      if (list_.compare_exchange_weak(current, replacement, std::memory_order_acq_rel, std::memory_order_acquire))
        return;
    }
  }

  std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace Guide
