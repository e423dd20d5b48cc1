#include "engine/platform/JavaValue.h"

namespace engine {

const char* JavaValue::TypeName(Type type) {
  switch (type) {
    case Type::None: return "none";
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::Long: return "long";
    case Type::Float: return "float";
    case Type::Double: return "double";
    case Type::String: return "string";
    case Type::Object: return "object";
  }
  return "none";
}

std::string JavaValue::Describe() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool v) const { return v ? "bool true" : "bool false"; }
    std::string operator()(int32_t v) const { return "int " + std::to_string(v); }
    std::string operator()(int64_t v) const { return "long " + std::to_string(v); }
    std::string operator()(float v) const { return "float " + std::to_string(v); }
    std::string operator()(double v) const { return "double " + std::to_string(v); }
    // Only the length: results such as tokens must not reach a log through an error message.
    std::string operator()(const std::string& v) const { return "string of " + std::to_string(v.size()) + " bytes"; }
    std::string operator()(const JavaObject& v) const { return "object of class " + v.className; }
  };
  return std::visit(Visitor{}, value_);
}

}  // namespace engine
