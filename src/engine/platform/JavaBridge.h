#pragma once
// The Java layer's static methods by class and method name, routed to registered handlers; answers from Java
// reach named scene objects in the frame loop.
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/platform/JavaValue.h"

namespace engine {

// A failed static Java call: no such class or method, a handler's own failure, or a result of the wrong type.
class JavaException : public std::runtime_error {
 public:
  JavaException(std::string className, std::string methodName, const std::string& message);
  const std::string& className() const { return className_; }
  const std::string& methodName() const { return methodName_; }

 private:
  std::string className_;
  std::string methodName_;
};

class JavaBridge {
 public:
  using Handler = std::function<JavaValue(const JavaArgs& args)>;
  using AnswerDelivery =
      std::function<void(const std::string& objectName, const std::string& methodName, const std::string& text)>;

  // Installs the handler of one static method, replacing any before it (defaults included). False, changing
  // nothing, for an empty name or handler.
  static bool Register(const std::string& className, const std::string& methodName, Handler handler);
  // False when nothing was registered for the pair.
  static bool Unregister(const std::string& className, const std::string& methodName);
  // Drops every handler and installs the desktop defaults again.
  static void ResetToDefaults();

  // Calls the handler, from any thread. Throws JavaException when no handler exists for the pair
  // ("java.lang.ClassNotFoundException" for an unknown class, "java.lang.NoSuchMethodError" for an unknown
  // method) or when the handler throws (its message kept).
  static JavaValue CallStatic(const std::string& className, const std::string& methodName, const JavaArgs& args = {});
  // The same, the result converted as JavaValue::As<T> does; a result that does not convert throws JavaException.
  template <typename T>
  static T CallStatic(const std::string& className, const std::string& methodName, const JavaArgs& args = {});

  // Queues an answer of the Java layer; it reaches the delivery function at the next drain of the main-thread
  // queue, never inside this call. Safe from any thread.
  static void PostAnswer(const std::string& objectName, const std::string& methodName, const std::string& text);
  // Where answers go (the core engine sends them to the named scene object); without one they are logged and
  // dropped.
  static void SetAnswerDelivery(AnswerDelivery delivery);

 private:
  [[noreturn]] static void ThrowWrongType(const std::string& className, const std::string& methodName,
                                          const JavaValue& result, const char* expected);
};

template <typename T>
T JavaBridge::CallStatic(const std::string& className, const std::string& methodName, const JavaArgs& args) {
  JavaValue result = CallStatic(className, methodName, args);
  if constexpr (std::is_void_v<T>) {
    return;
  } else if constexpr (std::is_same_v<T, JavaValue>) {
    return result;
  } else {
    std::optional<T> value = result.template As<T>();
    if (!value) {
      const char* expected = std::is_same_v<T, bool>      ? "bool"
                             : std::is_same_v<T, int32_t> ? "int"
                             : std::is_same_v<T, int64_t> ? "long"
                             : std::is_same_v<T, float>   ? "float"
                             : std::is_same_v<T, double>  ? "double"
                                                          : "string";
      ThrowWrongType(className, methodName, result, expected);
    }
    return *std::move(value);
  }
}

}  // namespace engine
