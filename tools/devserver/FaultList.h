#pragma once
// The faults a devserver URL plays, in order, and the stop signal that releases held requests.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

// One fault: what to do ("mode"), for which request names ("path", all when absent) and how often
// ("times", every matching request when absent). The whole JSON object stays available for the
// mode's own settings ("status", "bytes", "ms", ...).
struct FaultRule {
  std::string mode;
  std::optional<std::string> path;
  int64_t remaining = -1;  // -1: no limit
  nlohmann::json settings;

  int64_t Int(const char* key, int64_t fallback) const {
    auto it = settings.find(key);
    return it != settings.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
  }
};

// The rules of one URL. A request takes the first rule that matches its name and still has uses.
class FaultList {
 public:
  // False with a reason for anything but an array of objects whose "mode" is one of `modes`.
  bool Set(const nlohmann::json& rules, const std::vector<std::string>& modes, std::string& error) {
    std::vector<FaultRule> parsed;
    if (!rules.is_null() && !rules.is_array()) {
      error = "faults must be an array";
      return false;
    }
    if (rules.is_array()) {
      for (const nlohmann::json& r : rules) {
        if (!r.is_object() || !r.contains("mode") || !r["mode"].is_string()) {
          error = "every fault needs a \"mode\" text: " + r.dump();
          return false;
        }
        FaultRule rule;
        rule.mode = r["mode"].get<std::string>();
        if (std::find(modes.begin(), modes.end(), rule.mode) == modes.end()) {
          error = "unknown fault mode \"" + rule.mode + "\"";
          return false;
        }
        if (r.contains("path")) {
          if (!r["path"].is_string()) {
            error = "a fault's \"path\" must be a text: " + r.dump();
            return false;
          }
          rule.path = r["path"].get<std::string>();
        }
        if (r.contains("times")) {
          if (!r["times"].is_number_integer() || r["times"].get<int64_t>() < 0) {
            error = "a fault's \"times\" must be a whole number of 0 or more: " + r.dump();
            return false;
          }
          rule.remaining = r["times"].get<int64_t>();
        }
        rule.settings = r;
        parsed.push_back(std::move(rule));
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    rules_ = std::move(parsed);
    return true;
  }

  // The rule this request plays, using up one of its times; none for a normal answer.
  std::optional<FaultRule> Take(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (FaultRule& rule : rules_) {
      if (rule.remaining == 0) continue;
      if (rule.path && *rule.path != name) continue;
      if (rule.remaining > 0) --rule.remaining;
      return rule;
    }
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::vector<FaultRule> rules_;
};

// Raised once when a server stops; held requests wait on it so that stopping never waits them out.
class StopSignal {
 public:
  void Raise() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = false;
  }
  bool Raised() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
  }
  // True when the signal came before the time ran out; a negative time waits for the signal alone.
  bool WaitFor(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (time.count() < 0) {
      changed_.wait(lock, [this] { return stopped_; });
      return true;
    }
    return changed_.wait_for(lock, time, [this] { return stopped_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

}  // namespace devserver
