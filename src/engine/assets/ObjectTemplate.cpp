#include "engine/assets/ObjectTemplate.h"

#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

ObjectTemplate::ObjectTemplate(ObjectDocument document, std::weak_ptr<AssetBundle> origin)
    : document_(std::move(document)), origin_(std::move(origin)) {}

GameObject* ObjectTemplate::Build(ObjectDocument::Placement placement) const {
  placement.rootSuffix = "(Clone)";
  std::shared_ptr<AssetBundle> origin = origin_.lock();
  std::vector<GameObject*> roots = document_.Instantiate(placement, origin.get());
  return roots.empty() ? nullptr : roots.front();
}

GameObject* ObjectTemplate::Instantiate(Transform* parent) const {
  ObjectDocument::Placement placement;
  placement.parent = parent;
  return Build(std::move(placement));
}

GameObject* ObjectTemplate::Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent) const {
  ObjectDocument::Placement placement;
  placement.parent = parent;
  placement.position = position;
  placement.rotation = rotation;
  return Build(std::move(placement));
}

GameObject* Instantiate(const std::shared_ptr<ObjectTemplate>& original, Transform* parent) {
  if (original == nullptr) {
    Log::Error("Instantiate: the template is null");
    return nullptr;
  }
  return original->Instantiate(parent);
}

GameObject* Instantiate(const std::shared_ptr<ObjectTemplate>& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
  if (original == nullptr) {
    Log::Error("Instantiate: the template is null");
    return nullptr;
  }
  return original->Instantiate(position, rotation, parent);
}

}  // namespace engine
