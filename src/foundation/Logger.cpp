/*
 * Expands positional placeholders and forwards messages to the engine log at info, warning, error
 * or exception level. LogFormat runs its text through Format first, while the other methods pass
 * theirs on as given, braces included. Format is built in either configuration; the forwarding
 * methods exist only without VANTOR_LOGGER_OFF.
 */
#include "foundation/Logger.h"

#include "engine/log/Log.h"

std::string Logger::Format(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(format.size());
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Doubled braces are tested before placeholders, so "{0}: {{{1}}}" with "hp" and "5" becomes
    // "hp: {5}".
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out += '}';
      ++i;
      continue;
    }
    if (c == '{') {
      const size_t close = format.find('}', i);
      size_t index = 0;
      // Empty braces and an unclosed brace are not placeholders and are copied as text.
      bool number = close != std::string_view::npos && close > i + 1;
      for (size_t j = i + 1; number && j < close; ++j) {
        // The bound is tested before the next digit is added, so index cannot pass 10009 and never
        // overflows.
        if (format[j] < '0' || format[j] > '9' || index > 1000) {
          number = false;
        } else {
          index = index * 10 + static_cast<size_t>(format[j] - '0');
        }
      }
      if (number && index < args.size()) {
        out += *(args.begin() + index);
        // Stops on the closing brace; the loop's own increment then steps past it.
        i = close;
        continue;
      }
    }
    // A placeholder without a matching argument, such as "{2}" with two arguments, also ends up
    // here and stays in the text.
    out += c;
  }
  return out;
}

#if !defined(VANTOR_LOGGER_OFF)

void Logger::Log(std::string_view message) { engine::Log::Info(message); }
// The context object is not used, so null is fine.
void Logger::Log(std::string_view message, const engine::Object*) { engine::Log::Info(message); }
// Colour is a console nicety of the original; the text is what matters to readers of the log.
void Logger::LogRed(std::string_view message) { engine::Log::Info(message); }
void Logger::LogYellow(std::string_view message) { engine::Log::Info(message); }
void Logger::LogBlue(std::string_view message) { engine::Log::Info(message); }
void Logger::LogGreen(std::string_view message) { engine::Log::Info(message); }
void Logger::LogCyan(std::string_view message) { engine::Log::Info(message); }
void Logger::LogWarning(std::string_view message) { engine::Log::Warning(message); }
void Logger::LogWarning(std::string_view message, const engine::Object*) { engine::Log::Warning(message); }
void Logger::LogError(std::string_view message) { engine::Log::Error(message); }
void Logger::LogError(std::string_view message, const engine::Object*) { engine::Log::Error(message); }
void Logger::LogException(const std::exception& exception) { engine::Log::Exception(exception.what()); }
void Logger::LogFormat(std::string_view format, std::initializer_list<std::string_view> args) {
  engine::Log::Info(Format(format, args));
}

#endif
