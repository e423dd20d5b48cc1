#pragma once
// A cpp-httplib server on 127.0.0.1 at an ephemeral port, run on its own thread for one test, with a
// gate that lets handlers stall until the test releases them.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "support/ScratchDir.h"

namespace vtest {

// Generous bound on real-time waits: it only stops a broken test from hanging.
inline constexpr std::chrono::seconds kLoopbackDeadline{30};

// A point where handlers wait: each Release lets one waiting handler through, Open lets all through
// for good (the server opens it when it stops, so no handler outlives the test).
class Gate {
 public:
  void Pass();
  void Release(int count = 1);
  void Open();
  // True once `count` handlers have reached the gate; false after the deadline.
  bool WaitEntered(int count);
  int entered() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  int permits_ = 0;
  bool open_ = false;
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() = default;
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Add handlers here before Start.
  httplib::Server& server() { return server_; }
  Gate& gate() { return gate_; }

  // Binds to a free port and starts listening; false when either fails.
  bool Start();
  // Opens the gate, drops the web layer's kept-alive connections (the server would wait them out),
  // stops the server and joins its thread. Runs from the destructor too.
  void Stop();

  int port() const { return port_; }
  std::string Url(std::string_view path) const;

 private:
  httplib::Server server_;
  Gate gate_;
  std::thread thread_;
  int port_ = 0;
};

// Runs frames of dt seconds (none by default, so frame-clock limits stand still) until `done` holds
// while the server answers on its own thread; false after the real-time deadline.
bool FramesUntil(const std::function<bool()>& done, float dt = 0.0f);

}  // namespace vtest
