#pragma once
// An object template ("prefab"): a saved object tree that Instantiate turns into live scene objects.
#include <memory>
#include <optional>

#include "engine/assets/Asset.h"
#include "engine/assets/ObjectDocument.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class AssetBundle;
class GameObject;
class Transform;

class ObjectTemplate : public Asset {
 public:
  VANTOR_ASSET_CLASS(ObjectTemplate, Asset)

  ObjectTemplate(ObjectDocument document, std::weak_ptr<AssetBundle> origin);

  // Builds the objects (the root named "<root>(Clone)"), reads their saved fields, runs the after-load
  // hooks, then fires the creation and enable events top-down before returning the root. Under a
  // parent the saved local transform is kept; a position or rotation given is in world space.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  GameObject* Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) const;

  const ObjectDocument& document() const { return document_; }

 private:
  GameObject* Build(ObjectDocument::Placement placement) const;

  ObjectDocument document_;
  std::weak_ptr<AssetBundle> origin_;
};

// Instantiate(template, parent?, position?, rotation?); null (with a log line) for a null template.
GameObject* Instantiate(const std::shared_ptr<ObjectTemplate>& original, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<ObjectTemplate>& original, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);

}  // namespace engine
