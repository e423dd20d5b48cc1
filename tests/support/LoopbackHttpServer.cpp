/*
 * Runs the test's HTTP server on its own thread while the test thread ticks the engine, with a
 * gate to hold handlers in between. Gate's state is guarded by one mutex, and its one condition
 * variable serves both stalled handlers and a test waiting for them.
 */
#include "support/LoopbackHttpServer.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/web/WebRequest.h"

namespace vtest {

void Gate::Pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counted and announced before the wait, so WaitEntered can see a handler that is still stalled.
  ++entered_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return open_ || permits_ > 0; });
  if (!open_) --permits_;
}

void Gate::Release(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Permits add up, so a Release made before a handler arrives is not lost.
  permits_ += count;
  changed_.notify_all();
}

void Gate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

bool Gate::WaitEntered(int count) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kLoopbackDeadline, [&] { return entered_ >= count; });
}

int Gate::entered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entered_;
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

bool LoopbackHttpServer::Start() {
  // Bound before the thread starts, so the port is known once Start returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() does nothing before the accept loop runs, so a quick test could leave it running.
  const auto deadline = std::chrono::steady_clock::now() + kLoopbackDeadline;
  while (!server_.is_running()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

void LoopbackHttpServer::Stop() {
  // Must come first: a handler stuck at the gate would keep the join below from ending.
  gate_.Open();
  engine::WebRequest::Shutdown();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool FramesUntil(const std::function<bool()>& done, float dt) {
  const auto deadline = std::chrono::steady_clock::now() + kLoopbackDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine::Engine::Instance().Tick(dt);
    std::this_thread::yield();
  }
  return true;
}

}  // namespace vtest
