/*
 * Keeps the shaders of one bundle in a map keyed by shader name and answers lookups from it.
 * `LoadBundle` fills the map; `Get` and `GetShaderId` go through `Find`, which tries the map first
 * and the engine's own lookup second, so a bundled shader hides an engine shader of the same name.
 */
#include "resources/ShadersCache.h"

#include "engine/assets/AssetBundle.h"
#include "engine/render/Shader.h"
#include "foundation/Logger.h"

namespace Vantor::AssetsRes {

void ShadersCache::LoadBundle(const std::shared_ptr<engine::AssetBundle>& bundle) {
  shaders.clear();
  if (bundle == nullptr) {
    Logger::LogError("No bundle of shaders!");
    return;
  }
  for (const std::string& entry : bundle->GetAllAssetNames()) {
    // Other entries of the bundle (materials, textures) are simply not shaders.
    auto shader = engine::AssetCast<engine::Shader>(bundle->TryLoadAsset(entry, engine::Shader::StaticClass()));
    if (shader != nullptr) shaders[shader->name()] = shader;
  }
}

std::shared_ptr<engine::Shader> ShadersCache::Find(std::string_view name) const {
  // Hash and comparison are transparent, so a string_view is looked up without building a
  // std::string.
  auto it = shaders.find(name);
  if (it != shaders.end()) return it->second;
  return engine::Shader::Find(name);
}

std::shared_ptr<engine::Shader> ShadersCache::Get(std::string_view name, std::optional<std::string_view> fallback) {
  std::shared_ptr<engine::Shader> shader = Find(name);
  if (shader == nullptr && fallback) {
    shader = Find(*fallback);
    // A miss logs one warning: this one when the fallback was found, the one below when nothing
    // was.
    if (shader != nullptr)
      Logger::LogWarning("Fallback shader from " + std::string(name) + " to " + std::string(*fallback));
  }
  if (shader == nullptr) Logger::LogWarning("No shader for " + std::string(name));
  return shader;
}

int ShadersCache::GetShaderId(std::string_view name) {
  std::shared_ptr<engine::Shader> shader = Get(name);
  return shader == nullptr ? -1 : shader->GetInstanceID();
}

}  // namespace Vantor::AssetsRes
