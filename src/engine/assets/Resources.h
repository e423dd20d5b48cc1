#pragma once
// The package's built-in resources (at least the texture "default" and the font "Arial.ttf"), the global
// resolver that finds assets referenced by name outside their own bundle, and the release of assets
// nobody holds any more.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/assets/AsyncOperation.h"

namespace engine {

class AssetBundle;

class Resources {
 public:
  using Resolver = std::function<AssetPtr(std::string_view name, const AssetClass& type)>;

  // A built-in resource by file name ("Arial.ttf") or name without extension; null with a log line.
  static AssetPtr GetBuiltinResource(const AssetClass& type, std::string_view name);
  template <class T>
  static std::shared_ptr<T> GetBuiltinResource(std::string_view name) {
    return AssetCast<T>(GetBuiltinResource(T::StaticClass(), name));
  }
  // The same lookup, silent when nothing fits.
  static AssetPtr Load(std::string_view path, const AssetClass& type = Asset::StaticClass());
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return AssetCast<T>(Load(path, T::StaticClass()));
  }

  // Bundles whose entries are served as built-in resources, before the defaults made in code.
  static void AddBuiltinBundle(std::shared_ptr<AssetBundle> bundle);
  static void ClearBuiltinBundles();

  // The resource manager installs this; documents reach it for names their own bundle lacks.
  static void SetAssetResolver(Resolver resolver);
  // Origin bundle (when given and loaded), then the resolver, then the built-in resources; null when
  // none has it. Silent: the caller says what was missing.
  static AssetPtr ResolveReference(AssetBundle* origin, std::string_view name, const AssetClass& type);

  // Drops every cached asset that only its cache holds (repeatedly, so assets held only by dropped ones
  // go too). Done at once; the operation is finished when returned.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
};

}  // namespace engine
