#pragma once
// The bundle loader: loads bundles from the local resource folder after their dependencies, keeps them
// until unloaded, serves assets by name from a cache (built-in resources as fallback), fills the shader
// cache and loads scenes that live in bundles. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/Asset.h"
#include "engine/routine/Routine.h"
#include "foundation/Callback.h"
#include "resources/ABFetcher.h"
#include "resources/ShadersCache.h"

namespace engine {
class AssetBundle;
class Behaviour;
}  // namespace engine

// Bundle names in the order they were first added; membership ignores ASCII letter case.
class BundleNameSet {
 public:
  // False when the name is in the set already.
  bool Add(const std::string& name);
  bool Contains(std::string_view name) const { return members_.count(name) > 0; }
  size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  const std::vector<std::string>& names() const { return names_; }
  auto begin() const { return names_.begin(); }
  auto end() const { return names_.end(); }

 private:
  std::vector<std::string> names_;
  std::unordered_set<std::string, engine::AsciiFoldHash, engine::AsciiFoldEqual> members_;
};

class BundleManager {
 public:
  // Scene entries are listed in the bundles' asset lists under this extension (the bundletool packs
  // ".unity" files as scenes).
  static constexpr std::string_view kSceneExtension = ".unity";

  // Created on first use, never replaced.
  static BundleManager& Instance();

  // "login", "global_p", "text", "shaders"; a new list each call.
  static std::vector<std::string> GetDefaultBundles();

  // Unloads every bundle, takes `fetcher` as the source of records, makes sure the default bundles and
  // their dependencies are present (copying them out of the package when records are missing) and
  // loads the bundle "shaders" into the shader cache. Run it on `host` and wait for it. The fetcher
  // must outlive its use here; its owner calls ReleaseFetcher before it goes.
  engine::Routine Initiate(engine::Behaviour* host, ABFetcher* fetcher);

  // Unloads every loaded bundle when asked (assets already taken stay alive); always empties the cache.
  void Clear(bool unloadBundles);
  engine::AssetPtr GetCachedAsset(std::string_view assetName) const;

  // None with the warning "No bundle: " when the fetcher has no record.
  std::shared_ptr<engine::AssetBundle> LoadBundle(std::string_view bundle);
  // Loads the record's bundle after its dependencies when not loaded yet; none on failure.
  std::shared_ptr<engine::AssetBundle> LoadBundle(const std::shared_ptr<AB>& record);
  // False when a dependency has no record, lies on a dependency loop, or any file fails to load. A file
  // that is missing or unreadable is reported to the fetcher (BundleFailed); dependencies loaded on the
  // way stay loaded.
  bool LoadBundleWithDependencies(const std::shared_ptr<AB>& record);
  void UnloadBundle(std::string_view bundle);
  // Unloads it when loaded (assets taken and cached stay alive).
  void UnloadBundle(const std::shared_ptr<AB>& record);
  bool IsLoaded(std::string_view bundle) const;
  // Names of the loaded bundles, in no particular order.
  std::vector<std::string> LoadedBundleNames() const;

  // Through the fetcher's asset index; an asset no bundle lists comes from the built-in resources under
  // its name without the last extension. None (logged) when nothing of that type loads.
  engine::AssetPtr GetAsset(std::string_view assetName, const engine::AssetClass& type);
  template <class T>
  std::shared_ptr<T> GetAsset(std::string_view assetName) {
    return engine::AssetCast<T>(GetAsset(assetName, T::StaticClass()));
  }
  // The cached asset of the indexer's name, else loaded from its bundle and cached under the name. A
  // cached asset of another type than asked for answers none (logged): the cache is keyed by name alone.
  engine::AssetPtr LoadAsset(const std::shared_ptr<AB::ABIndexer>& indexer, const engine::AssetClass& type);
  std::shared_ptr<AB> GetAB(std::string_view bundle) const;

  // Starts LoadSceneInBundle on `host`, which must survive scene loads (it runs the routine across one).
  // `completion` runs once the scene is loaded; `failed` runs instead when it could not be loaded, so the
  // caller can release its own scene-change state.
  engine::RoutineHandle LoadScene(engine::Behaviour* host, std::string scene, Vantor::Callback<> completion,
                                  Vantor::Callback<> failed = {});
  // The scene's bundle is loaded for the load and unloaded after it; a scene no bundle lists is loaded
  // from the package's built-in scenes.
  engine::Routine LoadSceneInBundle(engine::Behaviour* host, std::string scene, Vantor::Callback<> completion,
                                    Vantor::Callback<> failed = {});
  // The engine's asynchronous single-scene load, then the completion, then the release of unused assets.
  engine::Routine LoadLevelAsync(std::string scene, Vantor::Callback<> completion, Vantor::Callback<> failed = {});

  // The bundles and all their dependencies; none (logged) when a record is missing or a dependency loop
  // is met.
  static std::optional<BundleNameSet> GetRelatedBundles(ABFetcher* fetcher, const std::vector<std::string>& bundles);
  // Adds the record's bundle and, depth first, its dependencies; false (logged) as above. Both walks are
  // iterative and visit each record once.
  static bool CollectDependencies(ABFetcher* fetcher, const std::shared_ptr<AB>& record, BundleNameSet& set);

  Vantor::AssetsRes::ShadersCache& shaderCache() { return shaderCache_; }
  ABFetcher* fetcher() const { return fetcher_; }
  // Forgets the fetcher when it is this one (its owner is going away).
  void ReleaseFetcher(const ABFetcher* fetcher);
  // Unloads everything, empties both caches and forgets the fetcher (tests only).
  void ResetForTests();

 private:
  BundleManager() = default;

  Vantor::AssetsRes::ShadersCache shaderCache_;
  ABFetcher* fetcher_ = nullptr;
  uint64_t initiateRuns_ = 0;
  std::unordered_map<std::string, std::shared_ptr<engine::AssetBundle>, engine::AsciiFoldHash, engine::AsciiFoldEqual>
      loadedBundles_;
  std::unordered_map<std::string, engine::AssetPtr, engine::AsciiFoldHash, engine::AsciiFoldEqual> assetCache_;
};
