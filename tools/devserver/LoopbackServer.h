#pragma once
// The HTTP servers behind a devserver's URLs: one loopback port each, started and stopped together.
#include <httplib.h>

#include <algorithm>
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

// An answer body that goes on past what was asked for: `head`, then `extra` filler bytes ('x') and
// `tail`, with a Content-Length that says so; or, when `extra` is negative, filler without end (chunked,
// no tail) until the client goes away or `stop` is raised. `sent` counts the body bytes the client took.
inline void SetFilledBody(httplib::Response& res, std::string head, int64_t extra, std::string tail,
                          const char* type, StopSignal& stop, std::function<void(uint64_t)> sent) {
  static const std::string kFiller(64 << 10, 'x');
  struct Parts {
    std::string head;
    uint64_t extra;
    std::string tail;
  };
  auto parts = std::make_shared<Parts>(
      Parts{std::move(head), extra < 0 ? UINT64_MAX : static_cast<uint64_t>(extra), std::move(tail)});
  auto provide = [parts, &stop, sent](size_t offset, size_t limit, httplib::DataSink& sink) {
    if (stop.Raised()) return false;
    const uint64_t headEnd = parts->head.size();
    const uint64_t fillEnd = parts->extra == UINT64_MAX ? UINT64_MAX : headEnd + parts->extra;
    const char* data;
    uint64_t n;
    if (offset < headEnd) {
      data = parts->head.data() + offset;
      n = headEnd - offset;
    } else if (offset < fillEnd) {
      data = kFiller.data();
      n = std::min<uint64_t>(kFiller.size(), fillEnd - offset);
    } else {
      data = parts->tail.data() + (offset - fillEnd);
      n = parts->tail.size() - (offset - fillEnd);
    }
    n = std::min<uint64_t>(n, limit);
    if (!sink.write(data, static_cast<size_t>(n))) return false;
    sent(n);
    return true;
  };
  if (extra >= 0) {
    const size_t length = parts->head.size() + static_cast<size_t>(extra) + parts->tail.size();
    res.set_content_provider(length, type, provide);
  } else {
    res.set_chunked_content_provider(type, [provide](size_t offset, httplib::DataSink& sink) {
      return provide(offset, SIZE_MAX, sink);
    });
  }
}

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
