#pragma once
// Scene-object helpers the scripts call as methods of scene objects.
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "foundation/Callback.h"
#include "foundation/CoroutineBehaviour.h"

namespace Vantor {

class GameObjectExtension {
 public:
  // Direct children in child order.
  static std::vector<engine::GameObject*> GetAllChildren(engine::GameObject* object);
  static void RemoveAllChildren(engine::GameObject* object);

  // Destroys the object of every T on the object and its descendants (the object itself too).
  template <class T>
  static void RemoveChildrenWithComponent(engine::GameObject* object, bool includeInactive) {
    if (object == nullptr) return;
    // Collect first: destroying while walking would skip or revisit objects.
    std::vector<T*> found = object->GetComponentsInChildren<T>(includeInactive);
    std::vector<engine::GameObject*> doomed;
    for (T* c : found) doomed.push_back(c->gameObject());
    for (engine::GameObject* go : doomed) engine::Object::Destroy(go);
  }

  // The same for the component type registered under `typeName` (the form scripts call); an unknown type
  // removes nothing.
  static void RemoveChildrenWithComponent(engine::GameObject* object, std::string_view typeName,
                                          bool includeInactive);

  static void SetLayer(engine::GameObject* object, std::string_view layerName);
  static void SetLayerRecursively(engine::GameObject* object, int layer);
  static void SetLayerRecursively(engine::GameObject* object, int layer, int onlyFromLayer);

  static void StartCoroutineExt(engine::GameObject* object, engine::Routine routine);
  static void StartCoroutineExt(engine::GameObject* object, const EnumeratorDelegate& factory);

  template <class T>
  static T* EnsureComponent(engine::GameObject* object) {
    if (object == nullptr) return nullptr;
    if (T* existing = object->GetComponent<T>()) return existing;
    return object->AddComponent<T>();
  }
  // The same for the component type registered under `typeName`; null for none. An unknown type, or one
  // that cannot be added, is an std::invalid_argument (a Lua error for a script).
  static engine::Component* EnsureComponent(engine::GameObject* object, std::string_view typeName);
};

}  // namespace Vantor
