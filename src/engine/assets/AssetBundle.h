#pragma once
// A loaded resource bundle: typed assets loaded on demand from its entries, by full entry path or, as
// bundles always allowed, by file name with or without extension (ASCII letter case ignored). A bundle
// stays loaded (and listed) until Unload; assets it handed out stay alive with their holders after that.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/BundleFile.h"
#include "engine/core/Object.h"

namespace engine {

class AssetBundle;
struct AssetTypeInfo;

// Wait object of LoadFromFileAsync: finished at the start of the next frame.
class AssetBundleCreateRequest : public AsyncOperation {
 public:
  // The loaded bundle, or null while loading or when the load failed (see error()).
  const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }

 private:
  friend class AssetBundle;
  std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundle : public Object, public std::enable_shared_from_this<AssetBundle> {
 public:
  // Null (with a log line naming the reason) when the file cannot be read as a bundle, or when a bundle
  // of the same name (the file name) is loaded already.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
  // `name` identifies the bundle among the loaded ones (empty: an anonymous bundle).
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes, std::string name = {});
  // Loads in the frame loop; await the request's `finished` from a routine.
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);

  // Loaded bundles in load order; by name without regard to letter case.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  static std::shared_ptr<AssetBundle> FindLoaded(std::string_view name);

  ~AssetBundle() override;

  bool isLoaded() const { return file_.has_value(); }
  // Full entry paths in bundle order.
  std::vector<std::string> GetAllAssetNames() const;
  // Entry paths of the scenes.
  std::vector<std::string> GetAllScenePaths() const;
  bool Contains(std::string_view name) const;

  // The asset of that name whose type makes `type` (or a subclass); the same object on every call while
  // it is cached. Null with a log line when nothing fits or the entry cannot be loaded.
  AssetPtr LoadAsset(std::string_view name, const AssetClass& type = Asset::StaticClass());
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name) {
    return AssetCast<T>(LoadAsset(name, T::StaticClass()));
  }
  // As LoadAsset, but silent when no entry fits (reference resolution); load errors are still logged.
  AssetPtr TryLoadAsset(std::string_view name, const AssetClass& type);
  // Every entry whose type makes `type`, in bundle order; entries that fail to load are left out.
  std::vector<AssetPtr> LoadAllAssets(const AssetClass& type = Asset::StaticClass());

  // The scene entry of that name (entry path, file name or file name without extension), or null.
  const BundleEntry* FindScene(std::string_view name) const;
  // The entry LoadAsset would load, or null.
  const BundleEntry* FindEntry(std::string_view name, const AssetClass& type) const;

  // Closes the bundle and forgets its assets. With unloadAllLoadedObjects, the assets loaded from it are
  // also destroyed (their handles read as none); whoever holds one keeps a valid object either way.
  void Unload(bool unloadAllLoadedObjects);

  // Drops cached assets nobody else holds; answers how many went.
  size_t ReleaseUnused();
  size_t cachedCount() const;

 private:
  AssetBundle(BundleFile file, std::string name);
  static std::shared_ptr<AssetBundle> Register(BundleFile file, std::string name, bool checkName);
  void BuildIndex();
  // Entry indices that answer to `name`, best match first.
  void Candidates(std::string_view name, std::vector<uint32_t>& out) const;
  bool Makes(uint32_t entry, const AssetClass& type) const;
  AssetPtr LoadEntry(uint32_t entry);

  std::optional<BundleFile> file_;
  std::vector<AssetPtr> cache_;   // per entry
  std::vector<uint8_t> loading_;  // per entry: a load is under way (catches cycles)
  using Index = std::unordered_map<std::string, std::vector<uint32_t>, AsciiFoldHash, AsciiFoldEqual>;
  Index byFileName_;   // "Button.prefab"
  Index byShortName_;  // "Button"
};

}  // namespace engine
