#pragma once
// Helpers for the connection tests: a probe that records what a client reports, and clients whose destruction
// can be awaited (a client dies only once every thread it started has let go of it).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "net/RealTimeClient.h"

inline void PrintTo(ConnectState state, std::ostream* os) { *os << "ConnectState(" << static_cast<int>(state) << ")"; }

namespace nettest {

// Generous bounds: they only stop a broken test from hanging, no test waits them out when it passes.
inline constexpr std::chrono::seconds kDeadline{60};

inline std::string Text(const RTCMessage& message) {
  const auto view = message.View();
  return std::string(view.begin(), view.end());
}

inline RTCMessage Message(std::string_view text) {
  return RTCMessage(std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::string LoopbackAddress(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

// Set when the client it watches is destroyed.
struct Gone {
  std::mutex mutex;
  std::condition_variable changed;
  bool gone = false;

  bool Wait() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kDeadline, [&] { return gone; });
  }
};

inline std::shared_ptr<RealTimeClient> MakeClient(const std::string& address,
                                                  std::shared_ptr<Gone> gone = nullptr) {
  return std::shared_ptr<RealTimeClient>(new RealTimeClient(address), [gone](RealTimeClient* client) {
    delete client;
    if (!gone) return;
    std::lock_guard lock(gone->mutex);
    gone->gone = true;
    gone->changed.notify_all();
  });
}

// Everything one client reported, in order, from whichever thread reported it.
class Probe {
 public:
  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ConnectState> states;
    std::vector<uint64_t> senders;  // generation of each state event's sender
    std::vector<std::string> messages;
    std::vector<std::string> reports;
    std::function<void(const RTCMessage&)> onMessage;  // optional, runs on the receive thread
  };

  explicit Probe(RealTimeClient& client) : client_(client), record_(std::make_shared<Record>()) {
    auto record = record_;
    stateId_ = client.ConnectionStateChangedEvent.Subscribe([record](RealTimeClient* sender, ConnectState state) {
      std::lock_guard lock(record->mutex);
      record->states.push_back(state);
      record->senders.push_back(sender->Generation());
      record->changed.notify_all();
    });
    dataId_ = client.DataReceivedEvent.Subscribe([record](const RTCMessage& message) {
      if (record->onMessage) record->onMessage(message);
      std::lock_guard lock(record->mutex);
      record->messages.push_back(Text(message));
      record->changed.notify_all();
    });
    reportId_ = client.ConnectGSMsEvent.Subscribe([record](const std::string& report) {
      std::lock_guard lock(record->mutex);
      record->reports.push_back(report);
      record->changed.notify_all();
    });
  }
  ~Probe() {
    client_.ConnectionStateChangedEvent.Unsubscribe(stateId_);
    client_.DataReceivedEvent.Unsubscribe(dataId_);
    client_.ConnectGSMsEvent.Unsubscribe(reportId_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // Set before Connect.
  void OnMessage(std::function<void(const RTCMessage&)> fn) { record_->onMessage = std::move(fn); }

  bool WaitFor(const std::function<bool(const Record&)>& condition) {
    std::unique_lock lock(record_->mutex);
    return record_->changed.wait_for(lock, kDeadline, [&] { return condition(*record_); });
  }
  bool WaitState(ConnectState state) {
    return WaitFor([state](const Record& r) { return !r.states.empty() && r.states.back() == state; });
  }
  bool WaitMessages(size_t count) {
    return WaitFor([count](const Record& r) { return r.messages.size() >= count; });
  }

  std::vector<ConnectState> States() { return Copy(&Record::states); }
  std::vector<uint64_t> Senders() { return Copy(&Record::senders); }
  std::vector<std::string> Messages() { return Copy(&Record::messages); }
  std::vector<std::string> Reports() { return Copy(&Record::reports); }

 private:
  template <class T>
  T Copy(T Record::*field) {
    std::lock_guard lock(record_->mutex);
    return (*record_).*field;
  }

  RealTimeClient& client_;
  std::shared_ptr<Record> record_;
  uint64_t stateId_ = 0;
  uint64_t dataId_ = 0;
  uint64_t reportId_ = 0;
};

}  // namespace nettest
