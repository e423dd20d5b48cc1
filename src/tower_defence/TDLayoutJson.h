#pragma once
// Readers for the serialised fields of the tower-defence data assets: a field of the wrong kind or out of
// range keeps the record's default.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace TDLayoutJson {

inline const nlohmann::json* Field(const nlohmann::json& j, std::string_view name) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(name);
  return it == j.end() ? nullptr : &*it;
}

// An integer in the 32-bit range; false for another kind or a wider value (unsigned ones must not wrap).
inline bool ToInt32(const nlohmann::json& v, int32_t& out) {
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
  } else if (!v.is_number_integer()) {
    return false;
  }
  const int64_t value = v.get<int64_t>();
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

inline void Read(const nlohmann::json& j, std::string_view name, int32_t& out) {
  const nlohmann::json* v = Field(j, name);
  if (v != nullptr) ToInt32(*v, out);
}

inline void Read(const nlohmann::json& j, std::string_view name, float& out) {
  const nlohmann::json* v = Field(j, name);
  if (v != nullptr && v->is_number()) out = v->get<float>();
}

inline void Read(const nlohmann::json& j, std::string_view name, std::string& out) {
  const nlohmann::json* v = Field(j, name);
  if (v != nullptr && v->is_string()) out = v->get<std::string>();
}

// Calls `each` for every element of an array field.
template <class F>
bool ReadArray(const nlohmann::json& j, std::string_view name, F each) {
  const nlohmann::json* v = Field(j, name);
  if (v == nullptr || !v->is_array()) return false;
  for (const nlohmann::json& e : *v) each(e);
  return true;
}

}  // namespace TDLayoutJson
