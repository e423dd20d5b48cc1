/*
 * Sends a message to stderr, if the console settings let it through, and then to the registered
 * sinks. Write does both on the caller's thread, copying the wrapper and the sink list under
 * `mutex` and running them after it is released. Settings and sinks live in one state object
 * shared by all threads.
 */
#include "engine/log/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace engine {
namespace {

struct SinkEntry {
  Log::SinkId id;
  // Shared, so the copy Write takes keeps the function alive if the entry is removed meanwhile.
  std::shared_ptr<Log::Sink> sink;
};

struct LogState {
  std::mutex mutex;
  std::shared_mutex calls;  // held shared while sinks run, so RemoveSink can wait for them
  std::vector<SinkEntry> sinks;
  Log::SinkId nextId = 1;
  std::atomic<bool> console{true};
  std::atomic<int> consoleMinimum{static_cast<int>(LogType::Log)};
  std::shared_ptr<const Log::ConsoleWrapper> consoleWrapper;  // under `mutex`
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: threads may log during exit
  return *state;
}

// Ranks types for the console threshold. Error, Assert and Exception tie at 2, so a minimum of
// Assert still prints an Error, while a minimum of Warning (1) drops Log (0).
int Severity(LogType type) {
  switch (type) {
    case LogType::Log: return 0;
    case LogType::Warning: return 1;
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception: return 2;
  }
  return 0;
}

thread_local int tInSink = 0;

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Log: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
    case LogType::Assert: return "Assert";
  }
  return "Log";
}

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  LogState& state = State();
  if (state.console.load(std::memory_order_relaxed) &&
      Severity(type) >= Severity(static_cast<LogType>(state.consoleMinimum.load(std::memory_order_relaxed)))) {
    std::shared_ptr<const ConsoleWrapper> wrapper;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      wrapper = state.consoleWrapper;
    }
    // Captures the view, not a copy of the text, so a wrapper has to run `print` before it
    // returns. The explicit length is needed because a view need not end in NUL.
    const auto print = [type, message] {
      std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()), message.data());
    };
    if (wrapper != nullptr) {
      (*wrapper)(print);
    } else {
      print();
    }
  }
  // A sink that logs again would recurse without end; its own messages reach the console only.
  if (tInSink > 0) return;
  std::vector<std::shared_ptr<Sink>> sinks;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.sinks.empty()) return;
    sinks.reserve(state.sinks.size());
    for (const SinkEntry& e : state.sinks) sinks.push_back(e.sink);
  }
  LogEntry entry{type, std::string(message), std::string(stackTrace)};
  // Held shared, so several threads can be in the same sink at once; a sink has to cope with that.
  std::shared_lock<std::shared_mutex> calls(state.calls);
  ++tInSink;
  for (const auto& sink : sinks) (*sink)(entry);
  --tInSink;
}

Log::SinkId Log::AddSink(Sink sink) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  SinkId id = state.nextId++;
  state.sinks.push_back({id, std::make_shared<Sink>(std::move(sink))});
  return id;
}

void Log::RemoveSink(SinkId id) {
  // A call from inside a sink skips the wait below: its thread already holds `calls` shared and
  // would wait for itself.
  LogState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    std::erase_if(state.sinks, [id](const SinkEntry& e) { return e.id == id; });
  }
  // Wait until no other thread is still inside a sink, so the caller may free what it captured.
  if (tInSink == 0) std::unique_lock<std::shared_mutex> wait(state.calls);
}

void Log::SetConsoleEnabled(bool enabled) { State().console.store(enabled); }

void Log::SetConsoleMinimum(LogType minimum) { State().consoleMinimum.store(static_cast<int>(minimum)); }

void Log::SetConsoleWrapper(ConsoleWrapper wrapper) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // An empty wrapper is stored as null, which Write takes as a plain print.
  state.consoleWrapper = wrapper ? std::make_shared<const ConsoleWrapper>(std::move(wrapper)) : nullptr;
}

}  // namespace engine
