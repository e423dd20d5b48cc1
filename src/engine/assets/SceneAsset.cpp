/*
 * Builds a scene's objects from its stored document, handing over the bundle it came from.
 */
#include "engine/assets/SceneAsset.h"

#include "engine/assets/AssetBundle.h"

namespace engine {

SceneAsset::SceneAsset(ObjectDocument document, std::weak_ptr<AssetBundle> origin)
    : document_(std::move(document)), origin_(std::move(origin)) {}

std::vector<GameObject*> SceneAsset::Instantiate() const {
  // The lock keeps the bundle alive through the call; once the bundle is gone, null is passed
  // instead.
  std::shared_ptr<AssetBundle> origin = origin_.lock();
  return document_.Instantiate(ObjectDocument::Placement{}, origin.get());
}

}  // namespace engine
