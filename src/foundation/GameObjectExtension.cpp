#include "foundation/GameObjectExtension.h"

#include "engine/core/LayerMask.h"

namespace Vantor {

std::vector<engine::GameObject*> GameObjectExtension::GetAllChildren(engine::GameObject* object) {
  std::vector<engine::GameObject*> out;
  if (object == nullptr) return out;
  for (engine::Transform* child : object->transform()->children()) out.push_back(child->gameObject());
  return out;
}

void GameObjectExtension::RemoveAllChildren(engine::GameObject* object) {
  for (engine::GameObject* child : GetAllChildren(object)) engine::Object::Destroy(child);
}

void GameObjectExtension::SetLayer(engine::GameObject* object, std::string_view layerName) {
  if (object != nullptr) object->SetLayer(engine::LayerMask::NameToLayer(layerName));
}

void GameObjectExtension::SetLayerRecursively(engine::GameObject* object, int layer) {
  if (object == nullptr) return;
  object->SetLayer(layer);
  for (engine::Transform* child : object->transform()->children()) SetLayerRecursively(child->gameObject(), layer);
}

void GameObjectExtension::SetLayerRecursively(engine::GameObject* object, int layer, int onlyFromLayer) {
  if (object == nullptr) return;
  if (object->layer() == onlyFromLayer) object->SetLayer(layer);
  for (engine::Transform* child : object->transform()->children()) {
    SetLayerRecursively(child->gameObject(), layer, onlyFromLayer);
  }
}

void GameObjectExtension::StartCoroutineExt(engine::GameObject* object, engine::Routine routine) {
  if (object == nullptr) return;
  object->AddComponent<CoroutineBehaviour>()->Run(std::move(routine));
}

void GameObjectExtension::StartCoroutineExt(engine::GameObject* object, const EnumeratorDelegate& factory) {
  if (object == nullptr) return;
  object->AddComponent<CoroutineBehaviour>()->Run(factory);
}

}  // namespace Vantor
