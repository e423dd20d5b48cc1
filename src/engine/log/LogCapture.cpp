/*
 * Collects log entries through a sink registered for the object's lifetime; one mutex guards the
 * list because sinks run on whichever thread logs.
 */
#include "engine/log/LogCapture.h"

namespace engine {

LogCapture::LogCapture() {
  // The sink captures this, so the object must stay at one address until the destructor removes
  // it.
  id_ = Log::AddSink([this](const LogEntry& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(e);
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogEntry> LogCapture::Entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

size_t LogCapture::Count(std::string_view text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const LogEntry& e : entries_) n += e.message.find(text) != std::string::npos;
  return n;
}

size_t LogCapture::Count(LogType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const LogEntry& e : entries_) n += e.type == type;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace engine
