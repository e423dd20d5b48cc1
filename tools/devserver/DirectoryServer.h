#pragma once
// The loopback server directory: answers GET <base>/ssoGetServerList from a JSON config on one port per
// directory URL, plays the faults the tests ask for and records the requests it saw.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FaultList.h"
#include "LoopbackServer.h"

namespace devserver {

// One directory request as it arrived.
struct DirectoryRequest {
  size_t url = 0;      // index of the directory URL (port) it reached
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> query;  // decoded keys and values, in the order sent
  std::string fault;   // the fault mode played, empty for a normal answer
  uint64_t sent = 0;   // body bytes the client took, counted for "oversize" and "endless"

  bool Has(std::string_view key) const;
  // The first value of the key, empty when it is missing.
  std::string Value(std::string_view key) const;
  std::vector<std::string> Keys() const;
};

// Replaces every "${NAME}" in the strings of a JSON value: names from `vars`, and "${BASE64:FILE}" with the
// Base64 of that file's bytes (relative to `baseDir`). Unknown names stay as they are; a file that cannot be
// read gives an empty text and a line on stderr.
nlohmann::json FillPlaceholders(const nlohmann::json& value, const std::map<std::string, std::string>& vars,
                                const std::string& baseDir);

// Query text after "?" into decoded pairs ("%xx" and "+" for a blank), in order.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query);

class DirectoryServer {
 public:
  // `config` is the config file's "directory" section:
  //   "path":   base path of the URLs, "/api2/" when absent
  //   "urls":   number of directory URLs, or an array with one object per URL: {"faults": [...]}
  //   "answer": the answer object; its strings may hold placeholders (FillPlaceholders)
  // Fault modes: "status" (HTTP "status", default 500), "close" (the connection closes before the body),
  // "stall" (held until the server stops, or "ms" milliseconds and then answered), "error" (succ false,
  // err "err" (default 214), plus the keys of "fields", such as "err_t" or "c_d_url"), "malformed" (a text
  // that is no JSON, or "body"), "oversize" (the answer with a first key "pad" of "bytes" filler
  // characters, default 64 MiB, and a Content-Length that says so), "endless" (the start of an answer
  // whose "pad" text never ends, without a length). Each takes "times" (default: every request).
  explicit DirectoryServer(const nlohmann::json& config, std::string baseDir = ".");
  ~DirectoryServer();
  DirectoryServer(const DirectoryServer&) = delete;
  DirectoryServer& operator=(const DirectoryServer&) = delete;

  // False with a reason when the config cannot be used.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void SetVariable(const std::string& name, std::string value);
  void SetAnswer(nlohmann::json answer);
  bool SetFaults(size_t url, const nlohmann::json& faults);

  // Binds every URL to a free port on 127.0.0.1 and serves them; false (nothing left running) on failure.
  bool Start();
  // Releases held requests, then stops and joins every port. Idempotent.
  void Stop();

  std::vector<uint16_t> Ports() const;
  // "http://127.0.0.1:PORT" + path, one per URL: the client's directory base URLs.
  std::vector<std::string> BaseUrls() const;
  // The answer as it is sent now, placeholders filled in.
  nlohmann::json Answer() const;

  std::vector<DirectoryRequest> Requests() const;
  void ClearRequests();

 private:
  void Handle(size_t url, const httplib::Request& req, httplib::Response& res);
  size_t Record(DirectoryRequest request);
  void AddSent(size_t request, uint64_t bytes);

  std::string baseDir_;
  std::string path_ = "/api2/";
  std::string error_;
  std::vector<std::unique_ptr<FaultList>> faults_;  // one per URL
  PortGroup ports_;
  StopSignal stop_;

  mutable std::mutex mutex_;  // guards what follows
  nlohmann::json answer_ = nlohmann::json::object();
  std::map<std::string, std::string> vars_;
  std::vector<DirectoryRequest> requests_;
};

}  // namespace devserver
