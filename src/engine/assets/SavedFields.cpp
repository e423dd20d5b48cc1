#include "engine/assets/SavedFields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/assets/AssetTypes.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

const nlohmann::json& EmptyObject() {
  static const nlohmann::json* empty = new nlohmann::json(nlohmann::json::object());
  return *empty;
}

// Reads [a, b, ...] of at least `minimum` numbers into out; false for anything else.
template <size_t N>
bool ReadNumbers(const nlohmann::json& v, float (&out)[N], size_t minimum) {
  if (!v.is_array() || v.size() < minimum || v.size() > N) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

}  // namespace

SavedFields::SavedFields(const nlohmann::json& fields, const SavedFieldsContext* context, std::string where)
    : fields_(fields.is_object() ? fields : EmptyObject()), context_(context), where_(std::move(where)) {}

const nlohmann::json* SavedFields::Find(std::string_view name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : &*it;
}

void SavedFields::WrongKind(std::string_view name, const char* expected) const {
  Log::Warning("Saved field '" + std::string(name) + "' of " + where_ + ": expected " + expected);
}

bool SavedFields::GetBool(std::string_view name, bool fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number_integer()) return v->get<int64_t>() != 0;
  WrongKind(name, "a boolean");
  return fallback;
}

int64_t SavedFields::GetInt64(std::string_view name, int64_t fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  if (v->is_number_integer()) {
    if (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
      return std::numeric_limits<int64_t>::max();
    return v->get<int64_t>();
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
  }
  WrongKind(name, "a number");
  return fallback;
}

int SavedFields::GetInt(std::string_view name, int fallback) const {
  if (Find(name) == nullptr) return fallback;
  const int64_t v = GetInt64(name, fallback);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

float SavedFields::GetFloat(std::string_view name, float fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  if (v->is_number()) return v->get<float>();
  WrongKind(name, "a number");
  return fallback;
}

std::string SavedFields::GetString(std::string_view name, std::string fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_null()) return std::string();
  WrongKind(name, "a string");
  return fallback;
}

Vector2 SavedFields::GetVector2(std::string_view name, Vector2 fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  float f[2] = {};
  if (ReadNumbers(*v, f, 2)) return Vector2(f[0], f[1]);
  WrongKind(name, "[x, y]");
  return fallback;
}

Vector3 SavedFields::GetVector3(std::string_view name, Vector3 fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  float f[3] = {};
  if (ReadNumbers(*v, f, 2)) return Vector3(f[0], f[1], f[2]);
  WrongKind(name, "[x, y, z]");
  return fallback;
}

Vector4 SavedFields::GetVector4(std::string_view name, Vector4 fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  float f[4] = {};
  if (ReadNumbers(*v, f, 2)) return Vector4(f[0], f[1], f[2], f[3]);
  WrongKind(name, "[x, y, z, w]");
  return fallback;
}

Quaternion SavedFields::GetQuaternion(std::string_view name, Quaternion fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  float f[4] = {};
  if (ReadNumbers(*v, f, 4)) return Quaternion(f[0], f[1], f[2], f[3]);
  WrongKind(name, "a quaternion [x, y, z, w]");
  return fallback;
}

Color SavedFields::GetColor(std::string_view name, Color fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  float f[4] = {0, 0, 0, 1};
  if (ReadNumbers(*v, f, 3)) return Color(f[0], f[1], f[2], f[3]);
  WrongKind(name, "a colour [r, g, b, a]");
  return fallback;
}

Rect SavedFields::GetRect(std::string_view name, Rect fallback) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return fallback;
  float f[4] = {};
  if (ReadNumbers(*v, f, 4)) return Rect(f[0], f[1], f[2], f[3]);
  WrongKind(name, "a rectangle [x, y, width, height]");
  return fallback;
}

std::vector<int> SavedFields::GetInts(std::string_view name) const {
  std::vector<int> out;
  const nlohmann::json* v = Find(name);
  if (v == nullptr || v->is_null()) return out;
  if (!v->is_array()) {
    WrongKind(name, "a list of integers");
    return out;
  }
  for (const nlohmann::json& e : *v) {
    if (!e.is_number()) {
      WrongKind(name, "integers in the list");
      continue;
    }
    const double d = e.get<double>();
    out.push_back(e.is_number_integer() ? static_cast<int>(std::clamp<int64_t>(e.get<int64_t>(), INT32_MIN, INT32_MAX))
                                        : Mathf::SaturatingToInt(static_cast<float>(d)));
  }
  return out;
}

std::vector<float> SavedFields::GetFloats(std::string_view name) const {
  std::vector<float> out;
  const nlohmann::json* v = Find(name);
  if (v == nullptr || v->is_null()) return out;
  if (!v->is_array()) {
    WrongKind(name, "a list of numbers");
    return out;
  }
  for (const nlohmann::json& e : *v) {
    if (e.is_number()) {
      out.push_back(e.get<float>());
    } else {
      WrongKind(name, "numbers in the list");
    }
  }
  return out;
}

std::vector<std::string> SavedFields::GetStrings(std::string_view name) const {
  std::vector<std::string> out;
  const nlohmann::json* v = Find(name);
  if (v == nullptr || v->is_null()) return out;
  if (!v->is_array()) {
    WrongKind(name, "a list of strings");
    return out;
  }
  for (const nlohmann::json& e : *v) {
    if (e.is_string()) {
      out.push_back(e.get<std::string>());
    } else if (e.is_null()) {
      out.emplace_back();
    } else {
      WrongKind(name, "strings in the list");
    }
  }
  return out;
}

std::vector<Vector3> SavedFields::GetVector3s(std::string_view name) const {
  std::vector<Vector3> out;
  const nlohmann::json* v = Find(name);
  if (v == nullptr || v->is_null()) return out;
  if (!v->is_array()) {
    WrongKind(name, "a list of [x, y, z]");
    return out;
  }
  for (const nlohmann::json& e : *v) {
    float f[3] = {};
    if (ReadNumbers(e, f, 2)) {
      out.emplace_back(f[0], f[1], f[2]);
    } else {
      WrongKind(name, "[x, y, z] in the list");
    }
  }
  return out;
}

SavedReference SavedFields::Resolve(const nlohmann::json& value, const AssetClass& assetType) const {
  SavedReference ref;
  if (value.is_null()) return ref;
  if (!value.is_object()) {
    Log::Warning("A reference in " + where_ + " is neither null nor {\"ref\": id} nor {\"asset\": name}");
    return ref;
  }
  if (auto it = value.find("ref"); it != value.end()) {
    if (!it->is_number_integer()) {
      Log::Warning("A reference in " + where_ + " has a \"ref\" that is not an integer id");
      return ref;
    }
    const int64_t id = it->get<int64_t>();
    ref.object = context_ ? context_->FindLocal(id) : nullptr;
    if (ref.object == nullptr)
      Log::Warning("A reference in " + where_ + " names the missing local id " + std::to_string(id));
    return ref;
  }
  if (auto it = value.find("asset"); it != value.end()) {
    if (!it->is_string()) {
      Log::Warning("A reference in " + where_ + " has an \"asset\" that is not a name");
      return ref;
    }
    const std::string name = it->get<std::string>();
    const AssetClass* type = &assetType;
    if (auto t = value.find("type"); t != value.end() && t->is_string()) {
      const std::string typeName = t->get<std::string>();
      const AssetClass* saved = AssetTypes::FindClass(typeName);
      if (saved == nullptr) {
        Log::Warning("A reference in " + where_ + " names the unknown asset class '" + typeName + "'");
      } else if (saved->IsA(assetType)) {
        type = saved;
      } else if (!assetType.IsA(*saved)) {
        Log::Warning("The asset '" + name + "' referenced in " + where_ + " is a " + typeName + ", not a " +
                     std::string(assetType.name));
        return ref;
      }
    }
    ref.asset = context_ ? context_->FindAsset(name, *type) : nullptr;
    if (ref.asset == nullptr) {
      Log::Warning("The asset '" + name + "' (" + std::string(type->name) + ") referenced in " + where_ +
                   " was not found");
    }
    return ref;
  }
  Log::Warning("A reference in " + where_ + " has neither \"ref\" nor \"asset\"");
  return ref;
}

SavedReference SavedFields::GetReference(std::string_view name, const AssetClass& assetType) const {
  const nlohmann::json* v = Find(name);
  if (v == nullptr) return {};
  return Resolve(*v, assetType);
}

std::vector<SavedReference> SavedFields::GetReferences(std::string_view name, const AssetClass& assetType) const {
  std::vector<SavedReference> out;
  const nlohmann::json* v = Find(name);
  if (v == nullptr || v->is_null()) return out;
  if (!v->is_array()) {
    WrongKind(name, "a list of references");
    return out;
  }
  out.reserve(v->size());
  for (const nlohmann::json& e : *v) out.push_back(Resolve(e, assetType));
  return out;
}

GameObject* SavedFields::ObjectOf(Object* object) {
  if (object == nullptr) return nullptr;
  if (auto* go = dynamic_cast<GameObject*>(object)) return go;
  if (auto* c = dynamic_cast<Component*>(object)) return c->gameObject();
  return nullptr;
}

GameObject* SavedFields::GetGameObject(std::string_view name) const { return ObjectOf(GetReference(name).object); }

AssetPtr SavedFields::GetAsset(std::string_view name, const AssetClass& type) const {
  SavedReference ref = GetReference(name, type);
  if (ref.asset != nullptr && !ref.asset->IsA(type)) return nullptr;
  return ref.asset;
}

SavedFields SavedFields::GetNested(std::string_view name) const {
  const nlohmann::json* v = Find(name);
  if (v != nullptr && !v->is_object() && !v->is_null()) WrongKind(name, "an object");
  return SavedFields(v != nullptr ? *v : EmptyObject(), context_, where_ + " / " + std::string(name));
}

std::vector<SavedFields> SavedFields::GetNestedList(std::string_view name) const {
  std::vector<SavedFields> out;
  const nlohmann::json* v = Find(name);
  if (v == nullptr || v->is_null()) return out;
  if (!v->is_array()) {
    WrongKind(name, "a list of objects");
    return out;
  }
  for (size_t i = 0; i < v->size(); ++i) {
    out.emplace_back((*v)[i], context_, where_ + " / " + std::string(name) + "[" + std::to_string(i) + "]");
  }
  return out;
}

}  // namespace engine
