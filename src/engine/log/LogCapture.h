#pragma once
// Records every log entry while alive; tests read behaviour from the texts it caught.
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  // Entries whose message contains the text.
  size_t Count(std::string_view text) const;
  size_t Count(LogType type) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
  Log::SinkId id_;
};

}  // namespace engine
