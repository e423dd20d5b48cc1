#include "ContentServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace devserver {
namespace {

const std::vector<std::string> kContentModes = {"status", "close",    "truncate", "corrupt",
                                                "stall",  "slow",     "oversize", "endless"};
constexpr std::string_view kPatchFolder = "Patches/";
constexpr auto kSlowStep = std::chrono::milliseconds(50);

// The name after the platform folder is a path inside the root only when it is one plain file name,
// at most below "Patches/".
bool IsServablePath(std::string_view name) {
  if (name.substr(0, kPatchFolder.size()) == kPatchFolder) name.remove_prefix(kPatchFolder.size());
  return IsServableName(name);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

size_t Clamp(int64_t value, size_t low, size_t high) {
  if (value < static_cast<int64_t>(low)) return low;
  if (static_cast<uint64_t>(value) > high) return high;
  return static_cast<size_t>(value);
}

}  // namespace

bool IsServableName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '@' || c == '-';
  });
}

ContentServer::ContentServer(const nlohmann::json& config, std::string baseDir) {
  if (!config.is_object()) {
    error_ = "the content section must be an object";
    return;
  }
  root_ = baseDir;
  if (config.contains("root")) {
    if (!config["root"].is_string()) {
      error_ = "content \"root\" must be a text";
      return;
    }
    std::string root = config["root"].get<std::string>();
    root_ = !root.empty() && root.front() == '/' ? root : baseDir + "/" + root;
  }
  if (config.contains("platform")) {
    if (!config["platform"].is_string()) {
      error_ = "content \"platform\" must be a text";
      return;
    }
    platform_ = config["platform"].get<std::string>();
    if (!platform_.empty() && platform_.back() != '/') platform_ += '/';
  }
  ReadUrls(config, kContentModes, faults_, error_);
}

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::SetFaults(size_t url, const nlohmann::json& faults) {
  if (url >= faults_.size()) return false;
  std::string error;
  return faults_[url]->Set(faults, kContentModes, error);
}

bool ContentServer::Start() {
  if (!ok() || ports_.running()) return false;
  stop_.Reset();
  std::string error;
  bool started = ports_.Start(
      faults_.size(),
      [this](httplib::Server& server, size_t url) {
        server.Get(".*", [this, url](const httplib::Request& req, httplib::Response& res) { Handle(url, req, res); });
      },
      error);
  if (!started) std::fprintf(stderr, "devserver: content: %s\n", error.c_str());
  return started;
}

void ContentServer::Stop() {
  stop_.Raise();
  ports_.Stop();
}

std::vector<uint16_t> ContentServer::Ports() const { return ports_.Ports(); }

std::vector<std::string> ContentServer::BaseUrls() const {
  std::vector<std::string> out;
  for (uint16_t port : ports_.Ports()) out.push_back("http://127.0.0.1:" + std::to_string(port) + "/");
  return out;
}

std::vector<ContentRequest> ContentServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void ContentServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

size_t ContentServer::Record(ContentRequest request) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(request));
  return requests_.size() - 1;
}

void ContentServer::AddSent(size_t request, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // ClearRequests may have dropped it meanwhile.
  if (request < requests_.size()) requests_[request].sent += bytes;
}

void ContentServer::Handle(size_t url, const httplib::Request& req, httplib::Response& res) {
  ContentRequest seen;
  seen.url = url;
  seen.path = req.path;
  const std::string prefix = "/" + platform_;
  std::optional<std::string> body;
  if (req.path.compare(0, prefix.size(), prefix) == 0) {
    seen.name = req.path.substr(prefix.size());
    if (IsServablePath(seen.name)) body = ReadFile(root_ + "/" + seen.name);
  }
  // Faults apply to files that exist, as a content network fails on the way, not in its folder.
  std::optional<FaultRule> fault = body ? faults_[url]->Take(seen.name) : std::nullopt;
  seen.fault = fault ? fault->mode : std::string();
  seen.status = !body ? 404 : fault && fault->mode == "status" ? static_cast<int>(fault->Int("status", 503)) : 200;
  const size_t index = Record(seen);

  if (!body) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  auto data = std::make_shared<std::string>(std::move(*body));
  const size_t size = data->size();
  if (!fault) {
    res.set_content(*data, "application/octet-stream");
    return;
  }

  // Bodies that break on the way go through a provider that promises the whole file first. An empty file
  // still promises one byte, or a close would look like a complete empty answer.
  const size_t promised = std::max<size_t>(size, 1);
  const std::string& mode = fault->mode;
  if (mode == "status") {
    res.status = seen.status;
    res.set_content("content fault", "text/plain");
  } else if (mode == "close") {
    res.set_content_provider(promised, "application/octet-stream",
                             [](size_t, size_t, httplib::DataSink&) { return false; });
  } else if (mode == "truncate") {
    const size_t keep = Clamp(fault->Int("bytes", static_cast<int64_t>(size / 2)), 0, promised - 1);
    res.set_content_provider(promised, "application/octet-stream",
                             [data, keep](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset < keep) return sink.write(data->data() + offset, keep - offset);
                               return false;
                             });
  } else if (mode == "corrupt") {
    if (data->empty()) {
      data->push_back('\xFF');
    } else {
      const size_t from = Clamp(fault->Int("offset", static_cast<int64_t>(size / 2)), 0, size - 1);
      const size_t count = Clamp(fault->Int("count", 1), 1, size - from);
      for (size_t i = from; i < from + count; ++i) (*data)[i] = static_cast<char>(~(*data)[i]);
    }
    res.set_content(*data, "application/octet-stream");
  } else if (mode == "stall" && size == 0) {
    if (stop_.WaitFor(std::chrono::milliseconds(fault->Int("ms", -1)))) {
      res.set_content_provider(1, "application/octet-stream", [](size_t, size_t, httplib::DataSink&) { return false; });
    } else {
      res.set_content("", "application/octet-stream");
    }
  } else if (mode == "stall") {
    const size_t first = Clamp(fault->Int("bytes", 0), 0, size);
    const auto hold = std::chrono::milliseconds(fault->Int("ms", -1));
    res.set_content_provider(promised, "application/octet-stream",
                             [this, data, first, hold](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset < first) return sink.write(data->data() + offset, first - offset);
                               if (stop_.WaitFor(hold)) return false;
                               return sink.write(data->data() + offset, data->size() - offset);
                             });
  } else if (mode == "oversize" || mode == "endless") {
    const int64_t extra = mode == "endless" ? -1 : std::max<int64_t>(0, fault->Int("bytes", int64_t{64} << 20));
    SetFilledBody(res, std::move(*data), extra, "", "application/octet-stream", stop_,
                  [this, index](uint64_t n) { AddSent(index, n); });
  } else if (mode == "slow" && size == 0) {
    res.set_content("", "application/octet-stream");
  } else if (mode == "slow") {
    const size_t rate = Clamp(fault->Int("rate", 16384), 1, SIZE_MAX);
    const size_t step = std::max<size_t>(1, rate * kSlowStep.count() / 1000);
    res.set_content_provider(promised, "application/octet-stream",
                             [this, data, step](size_t offset, size_t, httplib::DataSink& sink) {
                               if (stop_.WaitFor(kSlowStep)) return false;
                               return sink.write(data->data() + offset, std::min(step, data->size() - offset));
                             });
  }
}

}  // namespace devserver
