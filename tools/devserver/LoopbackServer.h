#pragma once
// The HTTP servers behind a devserver's URLs: one loopback port each, started and stopped together.
#include <httplib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "FaultList.h"

namespace devserver {

class PortGroup {
 public:
  using Route = std::function<void(httplib::Server& server, size_t url)>;

  PortGroup() = default;
  PortGroup(const PortGroup&) = delete;
  PortGroup& operator=(const PortGroup&) = delete;
  ~PortGroup() { Stop(); }

  // Binds `count` servers to free ports on 127.0.0.1, lets `route` install each one's handlers and
  // serves them; false with a reason, and nothing left running, when a port cannot be bound.
  bool Start(size_t count, const Route& route, std::string& error) {
    if (!servers_.empty()) {
      error = "already running";
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      auto server = std::make_unique<httplib::Server>();
      // One request per connection, so that stopping never waits for an idle kept-alive client, and a
      // small pool, as a client opens few connections at once.
      server->set_keep_alive_max_count(1);
      server->new_task_queue = [] { return new httplib::ThreadPool(8); };
      route(*server, i);
      int port = server->bind_to_any_port("127.0.0.1");
      if (port <= 0) {
        error = "cannot bind a loopback port";
        servers_.clear();
        ports_.clear();
        return false;
      }
      ports_.push_back(static_cast<uint16_t>(port));
      servers_.push_back(std::move(server));
    }
    for (auto& server : servers_) {
      httplib::Server* s = server.get();
      threads_.emplace_back([s] { s->listen_after_bind(); });
    }
    // stop() before the accept loop runs would be lost, so wait until every port serves.
    for (auto& server : servers_) {
      while (!server->is_running()) std::this_thread::yield();
    }
    return true;
  }

  // Stops and joins every server; whoever holds requests must release them first.
  void Stop() {
    for (auto& server : servers_) server->stop();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    servers_.clear();
    ports_.clear();
  }

  bool running() const { return !servers_.empty(); }
  std::vector<uint16_t> Ports() const { return ports_; }

 private:
  std::vector<std::unique_ptr<httplib::Server>> servers_;
  std::vector<std::thread> threads_;
  std::vector<uint16_t> ports_;
};

// Reads a section's "urls": a count, or an array with one object per URL that may hold "faults".
inline bool ReadUrls(const nlohmann::json& section, const std::vector<std::string>& modes,
                     std::vector<std::unique_ptr<FaultList>>& out, std::string& error) {
  nlohmann::json urls = section.value("urls", nlohmann::json(1));
  size_t count = 0;
  if (urls.is_number_integer() && urls.get<int64_t>() > 0) {
    count = urls.get<size_t>();
    urls = nlohmann::json::array();
  } else if (urls.is_array()) {
    count = urls.size();
  }
  if (count == 0 || count > 16) {
    error = "\"urls\" must be a count or a list of 1 to 16 URLs";
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    out.push_back(std::make_unique<FaultList>());
    if (i >= urls.size()) continue;
    if (!urls[i].is_object()) {
      error = "every entry of \"urls\" must be an object";
      return false;
    }
    if (!out.back()->Set(urls[i].value("faults", nlohmann::json()), modes, error)) return false;
  }
  return true;
}

}  // namespace devserver
