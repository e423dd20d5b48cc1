#pragma once
// The loopback content network: serves bundles, patches and "manifest2" from a folder on one port per
// content-network URL, plays the faults the tests ask for and records the requests it saw.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FaultList.h"
#include "LoopbackServer.h"

namespace devserver {

// One content request as it arrived.
struct ContentRequest {
  size_t url = 0;     // index of the content-network URL (port) it reached
  std::string path;   // the request path
  std::string name;   // the file asked for, after the platform folder: "login", "Patches/<hash>", "manifest2"
  int status = 0;     // status sent (a fault that breaks the body still sends 200 first)
  std::string fault;  // the fault mode played, empty for a normal answer
  uint64_t sent = 0;  // body bytes the client took, counted for "oversize" and "endless"
};

// True for a file name the content network serves: [A-Za-z0-9_.@-]+, not starting with ".".
bool IsServableName(std::string_view name);

class ContentServer {
 public:
  // `config` is the config file's "content" section:
  //   "root":     the folder served, relative to baseDir ("." when absent); it holds the bundles,
  //               "manifest2" and a folder "Patches" with the patches named by old hash
  //   "platform": the folder in the URL before every name, "android/" when absent
  //   "urls":     number of content-network URLs, or an array with one object per URL: {"faults": [...]}
  // Fault modes, each limited to one file by "path" (the name, such as "login" or "Patches/1A2B") and to
  // a number of requests by "times": "status" (HTTP "status", default 503), "close" (headers, then the
  // connection closes), "truncate" (the first "bytes" of the file, default half, then a close), "corrupt"
  // ("count" bytes from "offset" inverted, default one byte in the middle), "stall" ("bytes" sent, default
  // none, then held until the server stops or for "ms" milliseconds before the rest), "slow" ("rate"
  // bytes per second, default 16384), "oversize" (the file and "bytes" more, default 64 MiB, with a
  // Content-Length that says so), "endless" (the file, then more without end and without a length).
  explicit ContentServer(const nlohmann::json& config, std::string baseDir = ".");
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  bool SetFaults(size_t url, const nlohmann::json& faults);

  // Binds every URL to a free port on 127.0.0.1 and serves them; false (nothing left running) on failure.
  bool Start();
  // Releases held and slowed transfers, then stops and joins every port. Idempotent.
  void Stop();

  std::vector<uint16_t> Ports() const;
  // "http://127.0.0.1:PORT/", one per URL: the content-network base URLs of the directory answer.
  std::vector<std::string> BaseUrls() const;
  const std::string& root() const { return root_; }

  std::vector<ContentRequest> Requests() const;
  void ClearRequests();

 private:
  void Handle(size_t url, const httplib::Request& req, httplib::Response& res);
  size_t Record(ContentRequest request);
  void AddSent(size_t request, uint64_t bytes);

  std::string root_;
  std::string platform_ = "android/";
  std::string error_;
  std::vector<std::unique_ptr<FaultList>> faults_;  // one per URL
  PortGroup ports_;
  StopSignal stop_;

  mutable std::mutex mutex_;
  std::vector<ContentRequest> requests_;
};

}  // namespace devserver
