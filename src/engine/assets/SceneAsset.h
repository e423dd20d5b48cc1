#pragma once
// A scene saved in a bundle: the same object document as a template, with any number of roots.
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/ObjectDocument.h"

namespace engine {

class AssetBundle;
class GameObject;

class SceneAsset : public Asset {
 public:
  VANTOR_ASSET_CLASS(SceneAsset, Asset)

  SceneAsset(ObjectDocument document, std::weak_ptr<AssetBundle> origin);

  // Builds the scene's objects as template instantiation does; answers the roots.
  std::vector<GameObject*> Instantiate() const;

  const ObjectDocument& document() const { return document_; }

 private:
  ObjectDocument document_;
  std::weak_ptr<AssetBundle> origin_;
};

}  // namespace engine
