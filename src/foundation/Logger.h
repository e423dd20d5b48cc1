/*
 * Declares static logging methods in one of two forms, chosen by VANTOR_LOGGER_OFF: empty inline
 * bodies, or declarations that Logger.cpp defines. The macro has to be set alike for all sources
 * of a program, because Logger.cpp leaves out the definitions when it is set. The class keeps no
 * state, so no set-up call comes before the first message.
 */
#pragma once
// The client's logging facade; every member compiles to nothing in release builds.
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {
// A forward declaration is enough because the context is only passed as a pointer.
class Object;
}

class Logger {
 public:
#if defined(VANTOR_LOGGER_OFF)
  // The bodies are empty, but a call still evaluates its arguments by the rules of the language,
  // so side effects and costly string building in them remain.
  static void Log(std::string_view) {}
  static void Log(std::string_view, const engine::Object*) {}
  static void LogRed(std::string_view) {}
  static void LogYellow(std::string_view) {}
  static void LogBlue(std::string_view) {}
  static void LogGreen(std::string_view) {}
  static void LogCyan(std::string_view) {}
  static void LogWarning(std::string_view) {}
  static void LogWarning(std::string_view, const engine::Object*) {}
  static void LogError(std::string_view) {}
  static void LogError(std::string_view, const engine::Object*) {}
  static void LogException(const std::exception&) {}
  static void LogFormat(std::string_view, std::initializer_list<std::string_view>) {}
#else
  static void Log(std::string_view message);
  static void Log(std::string_view message, const engine::Object* context);
  static void LogRed(std::string_view message);
  static void LogYellow(std::string_view message);
  static void LogBlue(std::string_view message);
  static void LogGreen(std::string_view message);
  static void LogCyan(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogWarning(std::string_view message, const engine::Object* context);
  static void LogError(std::string_view message);
  static void LogError(std::string_view message, const engine::Object* context);
  static void LogException(const std::exception& exception);
  // "{0}", "{1}", ... in the format take the arguments by position.
  static void LogFormat(std::string_view format, std::initializer_list<std::string_view> args);
#endif
  // The text LogFormat logs; kept in every build so its rule can be tested.
  static std::string Format(std::string_view format, std::initializer_list<std::string_view> args);
};
