#pragma once
// One argument or result of a static Java call, or the value of a static field: none (null), bool, int, long,
// float, double, string, or an object the Java layer handed out.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

// A Java object (an activity, a context): only its class and an identity are known on this side, and it is
// passed back to Java as it is.
struct JavaObject {
  std::string className;
  uint64_t id = 0;
  bool operator==(const JavaObject&) const = default;
};

class JavaValue {
 public:
  enum class Type : uint8_t { None, Bool, Int, Long, Float, Double, String, Object };

  JavaValue() = default;
  JavaValue(std::nullptr_t) {}
  JavaValue(bool value) : value_(value) {}
  // Integers that fit Java's int are ints, all others longs.
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  JavaValue(I value) {
    if constexpr ((std::is_signed_v<I> && sizeof(I) <= 4) || sizeof(I) < 4) {
      value_ = static_cast<int32_t>(value);
    } else {
      value_ = static_cast<int64_t>(value);
    }
  }
  JavaValue(float value) : value_(value) {}
  JavaValue(double value) : value_(value) {}
  JavaValue(std::string value) : value_(std::move(value)) {}
  JavaValue(std::string_view value) : value_(std::string(value)) {}
  // A null pointer is Java's null string.
  JavaValue(const char* value) {
    if (value != nullptr) value_ = std::string(value);
  }
  JavaValue(JavaObject value) : value_(std::move(value)) {}

  Type type() const { return static_cast<Type>(value_.index()); }
  bool IsNone() const { return type() == Type::None; }

  // The value as T the way a Java result converts: exact type, int to long, float to double, and null to an
  // empty string; nullopt for anything else. T is one of bool, int32_t, int64_t, float, double, std::string,
  // JavaObject.
  template <typename T>
  std::optional<T> As() const;

  // "int 5", "string of 3 bytes", "none": for error messages.
  std::string Describe() const;
  static const char* TypeName(Type type);

  bool operator==(const JavaValue&) const = default;

 private:
  std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaObject> value_;
};

using JavaArgs = std::vector<JavaValue>;

template <typename T>
std::optional<T> JavaValue::As() const {
  if constexpr (std::is_same_v<T, bool>) {
    if (const bool* v = std::get_if<bool>(&value_)) return *v;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    if (const int32_t* v = std::get_if<int32_t>(&value_)) return *v;
  } else if constexpr (std::is_same_v<T, int64_t>) {
    if (const int64_t* v = std::get_if<int64_t>(&value_)) return *v;
    if (const int32_t* v = std::get_if<int32_t>(&value_)) return *v;
  } else if constexpr (std::is_same_v<T, float>) {
    if (const float* v = std::get_if<float>(&value_)) return *v;
  } else if constexpr (std::is_same_v<T, double>) {
    if (const double* v = std::get_if<double>(&value_)) return *v;
    if (const float* v = std::get_if<float>(&value_)) return static_cast<double>(*v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (const std::string* v = std::get_if<std::string>(&value_)) return *v;
    if (IsNone()) return std::string();
  } else if constexpr (std::is_same_v<T, JavaObject>) {
    if (const JavaObject* v = std::get_if<JavaObject>(&value_)) return *v;
  } else {
    static_assert(!sizeof(T), "JavaValue::As: unsupported type");
  }
  return std::nullopt;
}

}  // namespace engine
