#pragma once
// The Java layer's static methods and static fields by class and name, routed to registered handlers; answers
// from Java reach named scene objects in the frame loop.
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
  // The engine's player class on the Java side; its static field "currentActivity" is the running activity.
  static constexpr const char* kPlayerClass = "com.vantorplay.engine.VantorPlayer";
  static constexpr const char* kCurrentActivityField = "currentActivity";

  using Handler = std::function<JavaValue(const JavaArgs& args)>;
  // Gives the field's value at the moment it is read.
  using FieldReader = std::function<JavaValue()>;
  using AnswerDelivery =
      std::function<void(const std::string& objectName, const std::string& methodName, const std::string& text)>;

  // Installs the handler of one static method, replacing any before it (defaults included). False, changing
  // nothing, for an empty name or handler.
  static bool Register(const std::string& className, const std::string& methodName, Handler handler);
  // False when nothing was registered for the pair.
  static bool Unregister(const std::string& className, const std::string& methodName);
  // Installs the reader of one static field (a fixed value or one read each time), replacing any before it.
  // Fields and methods are apart: a method of the same name is not a field. False for an empty name or reader.
  static bool RegisterStaticField(const std::string& className, const std::string& fieldName, FieldReader reader);
  static bool RegisterStaticField(const std::string& className, const std::string& fieldName, JavaValue value);
  static bool UnregisterStaticField(const std::string& className, const std::string& fieldName);
  // Drops every handler and field and installs the desktop defaults again.
  static void ResetToDefaults();

  // Calls the handler, from any thread. Throws JavaException when no handler exists for the pair
  // ("java.lang.ClassNotFoundException" for an unknown class, "java.lang.NoSuchMethodError" for an unknown
  // method) or when the handler throws (its message kept).
  static JavaValue CallStatic(const std::string& className, const std::string& methodName, const JavaArgs& args = {});
  // The same, the result converted as JavaValue::As<T> does; a result that does not convert throws JavaException.
  template <typename T>
  static T CallStatic(const std::string& className, const std::string& methodName, const JavaArgs& args = {});

  // Reads a static field, from any thread. Throws JavaException when the class is unknown
  // ("java.lang.ClassNotFoundException"), it has no such static field ("java.lang.NoSuchFieldError") or the
  // reader fails.
  static JavaValue GetStaticField(const std::string& className, const std::string& fieldName);
  // The same, converted as JavaValue::As<T> does; a value that does not convert throws JavaException.
  template <typename T>
  static T GetStaticField(const std::string& className, const std::string& fieldName);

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

namespace detail {
template <typename T>
constexpr const char* JavaTypeName() {
  return std::is_same_v<T, bool>         ? "bool"
         : std::is_same_v<T, int32_t>    ? "int"
         : std::is_same_v<T, int64_t>    ? "long"
         : std::is_same_v<T, float>      ? "float"
         : std::is_same_v<T, double>     ? "double"
         : std::is_same_v<T, JavaObject> ? "object"
                                         : "string";
}
}  // namespace detail

template <typename T>
T JavaBridge::GetStaticField(const std::string& className, const std::string& fieldName) {
  JavaValue value = GetStaticField(className, fieldName);
  std::optional<T> converted = value.template As<T>();
  if (!converted) ThrowWrongType(className, fieldName, value, detail::JavaTypeName<T>());
  return *std::move(converted);
}

template <typename T>
T JavaBridge::CallStatic(const std::string& className, const std::string& methodName, const JavaArgs& args) {
  JavaValue result = CallStatic(className, methodName, args);
  if constexpr (std::is_void_v<T>) {
    return;
  } else if constexpr (std::is_same_v<T, JavaValue>) {
    return result;
  } else {
    std::optional<T> value = result.template As<T>();
    if (!value) ThrowWrongType(className, methodName, result, detail::JavaTypeName<T>());
    return *std::move(value);
  }
}

}  // namespace engine
