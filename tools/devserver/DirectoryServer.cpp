#include "DirectoryServer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "bundle_update/Base64.h"

namespace devserver {
namespace {

constexpr std::string_view kAction = "ssoGetServerList";
constexpr std::string_view kBase64Prefix = "BASE64:";
const std::vector<std::string> kDirectoryModes = {"status", "close",    "stall",  "error",
                                                  "malformed", "oversize", "endless"};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;  // a stray "%" is kept as it came
    }
  }
  return out;
}

// The server's routes are regular expressions; the configured path is meant literally.
std::string EscapeRegex(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string Base64OfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "devserver: cannot read %s for a BASE64 placeholder\n", path.c_str());
    return {};
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Vantor::Base64::Encode(bytes);
}

std::string FillText(const std::string& text, const std::map<std::string, std::string>& vars,
                     const std::string& baseDir) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t open = text.find("${", pos);
    size_t close = open == std::string::npos ? std::string::npos : text.find('}', open + 2);
    if (close == std::string::npos) {
      out.append(text, pos, std::string::npos);
      return out;
    }
    out.append(text, pos, open - pos);
    std::string name = text.substr(open + 2, close - open - 2);
    if (auto it = vars.find(name); it != vars.end()) {
      out += it->second;
    } else if (name.compare(0, kBase64Prefix.size(), kBase64Prefix) == 0) {
      std::string file = name.substr(kBase64Prefix.size());
      if (!file.empty() && file.front() != '/') file = baseDir + "/" + file;
      out += Base64OfFile(file);
    } else {
      out.append(text, open, close - open + 1);
    }
    pos = close + 1;
  }
}

}  // namespace

bool DirectoryRequest::Has(std::string_view key) const {
  for (const auto& [k, v] : query) {
    if (k == key) return true;
  }
  return false;
}

std::string DirectoryRequest::Value(std::string_view key) const {
  for (const auto& [k, v] : query) {
    if (k == key) return v;
  }
  return {};
}

std::vector<std::string> DirectoryRequest::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [k, v] : query) keys.push_back(k);
  return keys;
}

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    std::string_view part = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    if (!part.empty()) {
      size_t eq = part.find('=');
      if (eq == std::string_view::npos) {
        out.emplace_back(Decode(part), std::string());
      } else {
        out.emplace_back(Decode(part.substr(0, eq)), Decode(part.substr(eq + 1)));
      }
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return out;
}

nlohmann::json FillPlaceholders(const nlohmann::json& value, const std::map<std::string, std::string>& vars,
                                const std::string& baseDir) {
  if (value.is_string()) return FillText(value.get<std::string>(), vars, baseDir);
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = FillPlaceholders(it.value(), vars, baseDir);
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const nlohmann::json& v : value) out.push_back(FillPlaceholders(v, vars, baseDir));
    return out;
  }
  return value;
}

DirectoryServer::DirectoryServer(const nlohmann::json& config, std::string baseDir) : baseDir_(std::move(baseDir)) {
  if (!config.is_object()) {
    error_ = "the directory section must be an object";
    return;
  }
  if (config.contains("path")) {
    if (!config["path"].is_string()) {
      error_ = "directory \"path\" must be a text";
      return;
    }
    path_ = config["path"].get<std::string>();
    if (path_.empty() || path_.front() != '/') path_ = "/" + path_;
    if (path_.back() != '/') path_ += '/';
  }
  if (!ReadUrls(config, kDirectoryModes, faults_, error_)) return;
  if (config.contains("answer")) {
    if (!config["answer"].is_object()) {
      error_ = "directory \"answer\" must be an object";
      return;
    }
    answer_ = config["answer"];
  }
}

DirectoryServer::~DirectoryServer() { Stop(); }

void DirectoryServer::SetVariable(const std::string& name, std::string value) {
  std::lock_guard<std::mutex> lock(mutex_);
  vars_[name] = std::move(value);
}

void DirectoryServer::SetAnswer(nlohmann::json answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = std::move(answer);
}

bool DirectoryServer::SetFaults(size_t url, const nlohmann::json& faults) {
  if (url >= faults_.size()) return false;
  std::string error;
  return faults_[url]->Set(faults, kDirectoryModes, error);
}

nlohmann::json DirectoryServer::Answer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FillPlaceholders(answer_, vars_, baseDir_);
}

bool DirectoryServer::Start() {
  if (!ok() || ports_.running()) return false;
  stop_.Reset();
  std::string error;
  bool started = ports_.Start(
      faults_.size(),
      [this](httplib::Server& server, size_t url) {
        server.Get(EscapeRegex(path_ + std::string(kAction)),
                   [this, url](const httplib::Request& req, httplib::Response& res) { Handle(url, req, res); });
      },
      error);
  if (!started) std::fprintf(stderr, "devserver: directory: %s\n", error.c_str());
  return started;
}

void DirectoryServer::Stop() {
  stop_.Raise();
  ports_.Stop();
}

std::vector<uint16_t> DirectoryServer::Ports() const { return ports_.Ports(); }

std::vector<std::string> DirectoryServer::BaseUrls() const {
  std::vector<std::string> out;
  for (uint16_t port : ports_.Ports()) out.push_back("http://127.0.0.1:" + std::to_string(port) + path_);
  return out;
}

std::vector<DirectoryRequest> DirectoryServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void DirectoryServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

size_t DirectoryServer::Record(DirectoryRequest request) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(request));
  return requests_.size() - 1;
}

void DirectoryServer::AddSent(size_t request, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (request < requests_.size()) requests_[request].sent += bytes;
}

void DirectoryServer::Handle(size_t url, const httplib::Request& req, httplib::Response& res) {
  DirectoryRequest seen;
  seen.url = url;
  seen.target = req.target;
  if (size_t q = req.target.find('?'); q != std::string::npos) seen.query = ParseQuery(req.target.substr(q + 1));

  std::optional<FaultRule> fault = faults_[url]->Take(std::string(kAction));
  seen.fault = fault ? fault->mode : std::string();
  const size_t index = Record(seen);

  const std::string answer = Answer().dump();
  // Headers that promise the whole answer, then a closed connection: the client sees a broken transfer.
  auto closeConnection = [&res](size_t length) {
    res.set_content_provider(length, "application/octet-stream",
                             [](size_t, size_t, httplib::DataSink&) { return false; });
  };
  if (!fault) {
    res.set_content(answer, "application/json");
    return;
  }
  const std::string& mode = fault->mode;
  if (mode == "status") {
    res.status = static_cast<int>(fault->Int("status", 500));
    res.set_content("directory fault", "text/plain");
  } else if (mode == "close") {
    closeConnection(answer.size());
  } else if (mode == "stall") {
    int64_t ms = fault->Int("ms", -1);
    if (stop_.WaitFor(std::chrono::milliseconds(ms))) {
      closeConnection(answer.size());
    } else {
      res.set_content(answer, "application/json");
    }
  } else if (mode == "error") {
    nlohmann::json body = {{"succ", false}, {"err", fault->Int("err", 214)}};
    if (auto it = fault->settings.find("fields"); it != fault->settings.end() && it->is_object()) {
      std::map<std::string, std::string> vars;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        vars = vars_;
      }
      nlohmann::json fields = FillPlaceholders(*it, vars, baseDir_);
      for (auto f = fields.begin(); f != fields.end(); ++f) body[f.key()] = f.value();
    }
    res.set_content(body.dump(), "application/json");
  } else if (mode == "oversize" || mode == "endless") {
    // {"pad":"xxx…", then the answer's own keys: a whole JSON object when it ends.
    const int64_t pad = mode == "endless" ? -1 : std::max<int64_t>(0, fault->Int("bytes", int64_t{64} << 20));
    std::string tail = "\"" + std::string(answer.size() > 2 ? "," : "") + answer.substr(1);
    SetFilledBody(res, "{\"pad\":\"", pad, std::move(tail), "application/json", stop_,
                  [this, index](uint64_t n) { AddSent(index, n); });
  } else if (mode == "malformed") {
    auto it = fault->settings.find("body");
    std::string text = it != fault->settings.end() && it->is_string() ? it->get<std::string>()
                                                                       : answer.substr(0, answer.size() / 2);
    if (text.empty()) text = "{\"succ\":";
    res.set_content(text, "application/json");
  }
}

}  // namespace devserver
