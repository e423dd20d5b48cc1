#pragma once
// General helpers: files, version texts, Java calls, argument lists, swaps.
#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace Vantor {

class Utils {
 public:
  // Creates or truncates the file and writes every byte; nothing for none.
  // File-system failures reach the caller as std::system_error.
  static void SaveByteArray(const std::vector<uint8_t>* bytes, const std::string& path);

  static std::optional<std::vector<int32_t>> GetVersionSegments(std::string_view text);
  static bool IsVersion(std::string_view text) { return GetVersionSegments(text).has_value(); }
  // Compares over the shorter segment list: 1.2 and 1.2.5 count as equal both ways.
  static bool IsLargerOrEqual(std::string_view a, std::string_view b);

  // Calls a static method of the Java layer; its failures (engine::JavaException) reach the caller.
  static void ExecutionAndroidApi(const std::string& className, const std::string& methodName,
                                  const engine::JavaArgs& args = {});
  template <class T>
  static T ExecutionAndroidApi(const std::string& className, const std::string& methodName,
                               const engine::JavaArgs& args = {}) {
    return engine::JavaBridge::CallStatic<T>(className, methodName, args);
  }

  static bool IsSame(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { return a == b; }
  // Copies only when the target does not exist; failures reach the caller as std::system_error.
  static void CopyFile(const std::string& source, const std::string& target);

  // The default for no list or an index outside it; T{} for an empty entry; an entry of another
  // type is a failure (std::bad_any_cast).
  template <class T>
  static T Fetch(const std::vector<std::any>* args, int index, T defaultValue) {
    if (args == nullptr || index < 0 || static_cast<size_t>(index) >= args->size()) return defaultValue;
    const std::any& entry = (*args)[static_cast<size_t>(index)];
    if (!entry.has_value()) return T{};
    return std::any_cast<T>(entry);
  }

  template <class T>
  static void Swap(T& a, T& b) {
    std::swap(a, b);
  }
  template <class T>
  static void Swap(std::vector<T>& list, size_t i, size_t j) {
    std::swap(list.at(i), list.at(j));
  }
};

}  // namespace Vantor
