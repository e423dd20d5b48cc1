#pragma once
// The engine log: every message goes to the registered sinks on the thread that logged it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType : uint8_t { Log, Warning, Error, Exception, Assert };

const char* LogTypeName(LogType type);

struct LogEntry {
  LogType type = LogType::Log;
  std::string message;
  std::string stackTrace;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;
  using SinkId = uint64_t;

  static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});
  static void Info(std::string_view message) { Write(LogType::Log, message); }
  static void Warning(std::string_view message) { Write(LogType::Warning, message); }
  static void Error(std::string_view message) { Write(LogType::Error, message); }
  static void Exception(std::string_view message) { Write(LogType::Exception, message); }

  // Sinks run synchronously on the logging thread (the engine's threaded log callback);
  // a sink that must reach the main thread posts there itself.
  static SinkId AddSink(Sink sink);
  static void RemoveSink(SinkId id);

  // The terminal sink is on by default; tests and the player may turn it off or filter it.
  static void SetConsoleEnabled(bool enabled);
  static void SetConsoleMinimum(LogType minimum);
  // Runs around each line the terminal sink prints, on the logging thread, and must call `print` once (the
  // player clears its live progress line there). Empty: lines are printed directly.
  using ConsoleWrapper = std::function<void(const std::function<void()>& print)>;
  static void SetConsoleWrapper(ConsoleWrapper wrapper);
};

}  // namespace engine
