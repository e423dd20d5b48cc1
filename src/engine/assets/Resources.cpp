#include "engine/assets/Resources.h"

#include <vector>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Font.h"
#include "engine/log/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

struct BuiltinState {
  std::vector<std::shared_ptr<AssetBundle>> bundles;
  std::vector<AssetPtr> defaults;  // made in code, kept for the run
  Resources::Resolver resolver;
};

BuiltinState& State() {
  static auto* state = new BuiltinState();
  return *state;
}

std::string_view ShortName(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

const std::vector<AssetPtr>& Defaults() {
  BuiltinState& s = State();
  if (s.defaults.empty()) {
    auto texture = std::make_shared<Texture2D>(2, 2);
    texture->SetName("default");
    std::vector<Color32> white(4, Color32(255, 255, 255, 255));
    texture->SetPixels32(white);
    texture->Apply();
    s.defaults.push_back(texture);
    s.defaults.push_back(std::make_shared<Font>("Arial"));
  }
  return s.defaults;
}

AssetPtr FindBuiltin(const AssetClass& type, std::string_view name) {
  BuiltinState& s = State();
  for (const auto& bundle : s.bundles) {
    if (bundle->isLoaded())
      if (AssetPtr asset = bundle->TryLoadAsset(name, type)) return asset;
  }
  for (const AssetPtr& asset : Defaults()) {
    if (!asset->IsA(type)) continue;
    if (AsciiEqualsFolded(asset->name(), name) || AsciiEqualsFolded(asset->name(), ShortName(name))) return asset;
  }
  return nullptr;
}

}  // namespace

AssetPtr Resources::GetBuiltinResource(const AssetClass& type, std::string_view name) {
  AssetPtr asset = FindBuiltin(type, name);
  if (asset == nullptr) {
    Log::Error("The built-in resource '" + std::string(name) + "' (" + std::string(type.name) + ") does not exist");
  }
  return asset;
}

AssetPtr Resources::Load(std::string_view path, const AssetClass& type) { return FindBuiltin(type, path); }

void Resources::AddBuiltinBundle(std::shared_ptr<AssetBundle> bundle) {
  if (bundle != nullptr) State().bundles.push_back(std::move(bundle));
}

void Resources::ClearBuiltinBundles() { State().bundles.clear(); }

void Resources::SetAssetResolver(Resolver resolver) { State().resolver = std::move(resolver); }

AssetPtr Resources::ResolveReference(AssetBundle* origin, std::string_view name, const AssetClass& type) {
  if (origin != nullptr && origin->isLoaded())
    if (AssetPtr asset = origin->TryLoadAsset(name, type)) return asset;
  if (const Resolver& resolver = State().resolver) {
    AssetPtr asset = resolver(name, type);
    if (asset != nullptr && asset->IsA(type)) return asset;
  }
  return FindBuiltin(type, name);
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  size_t released;
  do {
    released = 0;
    for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) released += bundle->ReleaseUnused();
  } while (released > 0);
  auto op = std::make_shared<AsyncOperation>();
  op->Finish();
  return op;
}

}  // namespace engine
