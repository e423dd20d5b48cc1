#pragma once
// The saved fields of one component (or of a data asset) as read from a template or scene document,
// with the references in them resolved: objects and components of the same document by local id
// ({"ref": 3}), assets by name and type ({"asset": "grass.png", "type": "Texture2D"}), null for none.
// A field that is missing or of the wrong kind answers the fallback; the wrong kind is logged.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class Component;
class GameObject;
class Transform;

// A resolved reference: a scene object or component of the same document, or an asset, or none.
struct SavedReference {
  Object* object = nullptr;
  AssetPtr asset;

  Object* get() const { return asset ? asset.get() : object; }
  explicit operator bool() const { return get() != nullptr; }
};

// What a document offers its fields: its objects by local id and the assets it can reach.
class SavedFieldsContext {
 public:
  virtual ~SavedFieldsContext() = default;
  // The object or component of that local id, or null.
  virtual Object* FindLocal(int64_t id) const = 0;
  // The asset of that name and class through the document's bundle, then the global resolver; or null.
  virtual AssetPtr FindAsset(std::string_view name, const AssetClass& type) const = 0;
};

class SavedFields {
 public:
  // `fields` must outlive this view; `where` names the owner in log lines ("MeshRenderer on 'Root' in 'x.prefab'").
  SavedFields(const nlohmann::json& fields, const SavedFieldsContext* context, std::string where);

  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The raw value, or null when absent.
  const nlohmann::json* Find(std::string_view name) const;
  const nlohmann::json& json() const { return fields_; }
  const std::string& where() const { return where_; }

  bool GetBool(std::string_view name, bool fallback = false) const;
  int GetInt(std::string_view name, int fallback = 0) const;
  int64_t GetInt64(std::string_view name, int64_t fallback = 0) const;
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  std::string GetString(std::string_view name, std::string fallback = {}) const;
  // [x, y], [x, y, z], [x, y, z, w]; a colour is [r, g, b] or [r, g, b, a]; a rectangle [x, y, width, height];
  // a rotation is a quaternion [x, y, z, w].
  Vector2 GetVector2(std::string_view name, Vector2 fallback = {}) const;
  Vector3 GetVector3(std::string_view name, Vector3 fallback = {}) const;
  Vector4 GetVector4(std::string_view name, Vector4 fallback = {}) const;
  Quaternion GetQuaternion(std::string_view name, Quaternion fallback = Quaternion::identity) const;
  Color GetColor(std::string_view name, Color fallback = Color::white) const;
  Rect GetRect(std::string_view name, Rect fallback = {}) const;

  // Lists; an entry of the wrong kind is logged and left out.
  std::vector<int> GetInts(std::string_view name) const;
  std::vector<float> GetFloats(std::string_view name) const;
  std::vector<std::string> GetStrings(std::string_view name) const;
  std::vector<Vector3> GetVector3s(std::string_view name) const;

  SavedReference GetReference(std::string_view name, const AssetClass& assetType = Asset::StaticClass()) const;
  // A list of references; unresolved entries stay in place as none, so indices keep their meaning.
  std::vector<SavedReference> GetReferences(std::string_view name,
                                            const AssetClass& assetType = Asset::StaticClass()) const;
  // An object reference, or the object of a component reference.
  GameObject* GetGameObject(std::string_view name) const;
  // A component reference of type T, or the first T on a referenced object.
  template <class T>
  T* GetComponent(std::string_view name) const {
    return ComponentOf<T>(GetReference(name).object);
  }
  AssetPtr GetAsset(std::string_view name, const AssetClass& type) const;
  template <class T>
  std::shared_ptr<T> GetAsset(std::string_view name) const {
    return AssetCast<T>(GetAsset(name, T::StaticClass()));
  }

  // A nested object (a saved struct) read with the same document; empty when absent.
  SavedFields GetNested(std::string_view name) const;
  std::vector<SavedFields> GetNestedList(std::string_view name) const;

  // Resolves one value in reference form (for fields a component walks itself).
  SavedReference Resolve(const nlohmann::json& value, const AssetClass& assetType = Asset::StaticClass()) const;

  template <class T>
  static T* ComponentOf(Object* object);

 private:
  void WrongKind(std::string_view name, const char* expected) const;
  static GameObject* ObjectOf(Object* object);

  const nlohmann::json& fields_;
  const SavedFieldsContext* context_;
  std::string where_;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class T>
T* SavedFields::ComponentOf(Object* object) {
  if (object == nullptr) return nullptr;
  if (T* direct = dynamic_cast<T*>(object)) return direct;
  if (auto* go = dynamic_cast<GameObject*>(object)) return go->GetComponent<T>();
  if (auto* c = dynamic_cast<Component*>(object)) return c->gameObject() ? c->gameObject()->GetComponent<T>() : nullptr;
  return nullptr;
}

}  // namespace engine
