/*
 * Loads bundles after the bundles they depend on, keeps them in one map, and answers asset and
 * scene requests from them. Requests look up a record through the fetcher, walk its dependencies,
 * load the files from the local folder and then read from the loaded bundle. Initiate has to set
 * the fetcher first; until then lookups find no record and assets come from the built-in
 * resources. The two dependency walks share a pattern: a stack of frames, each with its next
 * dependency, and a set of the names on the current path that exposes loops.
 */
#include "resources/BundleManager.h"

#include <filesystem>
#include <system_error>

#include "bundle_update/DownLoadTask.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "foundation/Logger.h"
#include "resources/ABIndexer.h"
#include "resources/FullManifest.h"
#include "resources/NameRule.h"
#include "resources/ResManager.h"

namespace {

constexpr std::string_view kShadersBundle = "shaders";

bool FileExists(const std::string& path) {
  std::error_code ec;
  // With the error code overload a path that cannot be examined counts as missing instead of
  // throwing.
  return std::filesystem::is_regular_file(path, ec);
}

// Names on the walk's current path, for the cycle check in constant time per step.
using NameSet = std::unordered_set<std::string, engine::AsciiFoldHash, engine::AsciiFoldEqual>;

// "a -> b -> a": the part of the walk's path from `again` on, closed by it. Built only on refusal.
template <class Frames>
std::string LoopText(const Frames& stack, const std::string& again) {
  // With the path a, b, c and `again` = b the frames before b are skipped, giving "b -> c -> b".
  std::vector<std::string> loop;
  bool in = false;
  for (const auto& frame : stack) {
    in = in || engine::AsciiEqualsFolded(frame.record->bundle, again);
    if (in) loop.push_back(frame.record->bundle);
  }
  loop.push_back(again);
  return DescribeCycle(loop);
}

// The name as the built-in resources know it: without its last extension, unless that dot comes first.
std::string_view BuiltinName(std::string_view name) {
  const size_t dot = name.rfind('.');
  // "icon.png" becomes "icon" and "a.b.png" becomes "a.b", while ".hidden" stays whole.
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

bool BundleNameSet::Add(const std::string& name) {
  // The set decides first, so names_ gets no duplicate: after "login", adding "Login" returns
  // false and the first spelling stays.
  if (!members_.insert(name).second) return false;
  names_.push_back(name);
  return true;
}

BundleManager& BundleManager::Instance() {
  static auto* instance = new BundleManager();  // lives for the run, past static destruction
  return *instance;
}

std::vector<std::string> BundleManager::GetDefaultBundles() { return {"login", "global_p", "text", "shaders"}; }

engine::Routine BundleManager::Initiate(engine::Behaviour* host, ABFetcher* fetcher) {
  Logger::Log("BundleManager Initiate");
  Clear(true);
  fetcher_ = fetcher;
  // Each run takes a new number, so a run resuming from a wait can tell that a later one has
  // started, even with the same fetcher.
  const uint64_t run = ++initiateRuns_;
  // A later Initiate, or the fetcher's owner going away (ReleaseFetcher), ends this one.
  auto current = [this, run, fetcher] { return initiateRuns_ == run && fetcher_ == fetcher; };
  const engine::Ref<engine::Behaviour> hostRef(host);  // the copies run on it, one after the other
  const std::vector<std::string> defaults = GetDefaultBundles();
  // A null fetcher also lands in this branch, since GetRelatedBundles answers none for it; the
  // copying below is then skipped.
  if (!GetRelatedBundles(fetcher, defaults)) {
    Logger::LogWarning("Faled to load default bundles from in-storage.Switch to inpack.");
    std::shared_ptr<Vantor::AssetsRes::FullManifest> inpack = ResManager::GetInpackManifest();
    std::optional<BundleNameSet> related;
    if (inpack == nullptr) {
      Logger::LogError("No inpack manifest: the default bundles cannot be copied from the package");
    } else {
      related = GetRelatedBundles(inpack.get(), defaults);
    }
    if (related && fetcher != nullptr) {
      // All related records are forgotten before the first copy, so a run that ends midway leaves
      // no old record standing for a bundle that was not copied yet.
      for (const std::string& bundle : *related) fetcher->BundleFailed(bundle);
      for (const std::string& bundle : *related) {
        std::shared_ptr<AB> record = inpack->Get(bundle);
        if (record == nullptr) {
          Logger::LogError("Failed to get inpack bundle: " + bundle);
          continue;
        }
        // The callback checks `current` itself, because the copy can finish after another run has
        // begun or the fetcher was released. It holds the record by shared pointer, so the record
        // lasts as long as the callback.
        engine::Routine copy = DownLoadTask::RunInpack(record->bundle, [current, fetcher, record](const std::string&) {
          if (current()) fetcher->AddAB(record);
        });
        if (host != nullptr) {
          // Checked on each pass: the host may have been destroyed while the previous copy was
          // awaited.
          if (!hostRef) {
            Logger::LogWarning("BundleManager Initiate: the host of the copies is gone");
            co_return;
          }
          engine::RoutineHandle running = hostRef->StartCoroutine(std::move(copy));
          co_await running;
        } else {
          co_await std::move(copy);
        }
        // After a wait the fetcher may belong to nobody any more, so this must come before the
        // next use of it.
        if (!current()) {
          Logger::LogWarning("BundleManager Initiate superseded");
          co_return;
        }
      }
    }
  }
  Logger::Log("Load bundle for shaders");
  std::shared_ptr<AB> shaders = GetAB(kShadersBundle);
  // Without a record or a loadable file the shader cache is handed a null bundle.
  shaderCache_.LoadBundle(shaders != nullptr ? LoadBundle(shaders) : nullptr);
}

void BundleManager::Clear(bool unloadBundles) {
  if (unloadBundles) {
    for (auto& [name, bundle] : loadedBundles_) bundle->Unload(false);
    loadedBundles_.clear();
  }
  assetCache_.clear();
}

engine::AssetPtr BundleManager::GetCachedAsset(std::string_view assetName) const {
  auto it = assetCache_.find(assetName);
  return it == assetCache_.end() ? nullptr : it->second;
}

std::shared_ptr<engine::AssetBundle> BundleManager::LoadBundle(std::string_view bundle) {
  std::shared_ptr<AB> record = GetAB(bundle);
  if (record == nullptr) {
    Logger::LogWarning("No bundle: " + std::string(bundle));
    return nullptr;
  }
  return LoadBundle(record);
}

std::shared_ptr<engine::AssetBundle> BundleManager::LoadBundle(const std::shared_ptr<AB>& record) {
  if (record == nullptr) return nullptr;
  LoadBundleWithDependencies(record);
  // The walk enters a bundle in the map only after its dependencies have loaded, so a failure
  // anywhere leaves no entry here and the answer is null.
  auto it = loadedBundles_.find(std::string_view(record->bundle));
  return it == loadedBundles_.end() ? nullptr : it->second;
}

bool BundleManager::LoadBundleWithDependencies(const std::shared_ptr<AB>& record) {
  if (record == nullptr) return false;
  // Depth first with a stack of its own: a chain of records as long as a manifest can make it neither
  // exhausts the call stack nor costs more than one visit per record.
  struct Frame {
    std::shared_ptr<AB> record;
    size_t next = 0;  // the next dependency to look at
  };
  // If a depends on b and c, and b on c, the stack grows a, b, c; c loads first, then b, and a
  // finds c loaded already before it loads itself.
  std::vector<Frame> stack;
  NameSet onPath;
  enum class Entered { Loaded, Pushed, Refused };
  // The loaded test comes first, so a shared dependency ends here cheaply. The name test comes
  // before the push because the name is later turned into a file path by GetLocalPath.
  auto enter = [&](const std::shared_ptr<AB>& ab) {
    auto loaded = loadedBundles_.find(std::string_view(ab->bundle));
    if (loaded != loadedBundles_.end()) {
      if (loaded->second->isLoaded()) return Entered::Loaded;
      loadedBundles_.erase(loaded);  // unloaded behind our back: load it again
    }
    if (onPath.count(ab->bundle) > 0) {
      Logger::LogError("Refused to load bundles on a dependency cycle: " + LoopText(stack, ab->bundle));
      return Entered::Refused;
    }
    if (!Vantor::IsSafeResourceName(ab->bundle)) {
      Logger::LogError("Refused to load a bundle with an unsafe name: " + Vantor::PrintableName(ab->bundle));
      return Entered::Refused;
    }
    onPath.insert(ab->bundle);
    stack.push_back({ab, 0});
    return Entered::Pushed;
  };

  // When the bundle is loaded already nothing is pushed, the loop below does not run and the
  // result is true.
  if (enter(record) == Entered::Refused) return false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.record->dependencies.size()) {
      // The position advances before the dependency is entered, so the frame goes on with the
      // following one when it is on top again. The push in `enter` can move the frames and leave
      // `top` dangling, hence the `continue` after it; `dependency` lives in the record and not in
      // the frame.
      const std::string& dependency = top.record->dependencies[top.next++];
      std::shared_ptr<AB> dep = GetAB(dependency);
      if (dep == nullptr) {
        Logger::LogError("Dependency bundle not exist: " + dependency);
        return false;
      }
      if (enter(dep) == Entered::Refused) return false;
      continue;
    }
    // Every dependency is loaded: now the bundle itself. The record outlives this even when the
    // fetcher drops it.
    const std::shared_ptr<AB> ab = std::move(top.record);
    // `top` is gone from here on; the code below works with `ab` alone.
    stack.pop_back();
    onPath.erase(ab->bundle);
    const std::string file = ResManager::GetLocalPath(ab->bundle);
    if (FileExists(file)) {
      std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(file);
      if (bundle != nullptr) {
        loadedBundles_[ab->bundle] = std::move(bundle);
        continue;
      }
      Logger::LogError("Failed to load bundle " + ab->bundle + " from path: " + file);
    } else {
      Logger::LogError("Bundle does not exist: " + file);
    }
    // Only the bundle whose own file failed is reported. The bundles still on the stack, which
    // wait for it, keep their records.
    if (fetcher_ != nullptr) fetcher_->BundleFailed(ab->bundle);
    return false;
  }
  return true;
}

void BundleManager::UnloadBundle(std::string_view bundle) {
  std::shared_ptr<AB> record = GetAB(bundle);
  if (record != nullptr) UnloadBundle(record);
}

void BundleManager::UnloadBundle(const std::shared_ptr<AB>& record) {
  if (record == nullptr) return;
  auto it = loadedBundles_.find(std::string_view(record->bundle));
  if (it == loadedBundles_.end()) return;
  // The local pointer keeps the bundle alive through Unload once its entry is gone from the map.
  std::shared_ptr<engine::AssetBundle> bundle = std::move(it->second);
  loadedBundles_.erase(it);
  bundle->Unload(false);
}

bool BundleManager::IsLoaded(std::string_view bundle) const { return loadedBundles_.count(bundle) > 0; }

std::vector<std::string> BundleManager::LoadedBundleNames() const {
  std::vector<std::string> names;
  names.reserve(loadedBundles_.size());
  for (const auto& [name, bundle] : loadedBundles_) names.push_back(name);
  return names;
}

engine::AssetPtr BundleManager::GetAsset(std::string_view assetName, const engine::AssetClass& type) {
  std::shared_ptr<AB::ABIndexer> indexer = fetcher_ != nullptr ? fetcher_->GetABIndexer(assetName) : nullptr;
  // An asset that a bundle lists is not looked for among the built-in resources, even when loading
  // it from the bundle fails.
  if (indexer != nullptr) return LoadAsset(indexer, type);
  engine::AssetPtr asset = engine::Resources::Load(BuiltinName(assetName), type);
  if (asset == nullptr) Logger::LogWarning("Cannot load asset: " + std::string(assetName));
  return asset;
}

engine::AssetPtr BundleManager::LoadAsset(const std::shared_ptr<AB::ABIndexer>& indexer,
                                          const engine::AssetClass& type) {
  if (indexer == nullptr || indexer->ab == nullptr) return nullptr;
  // Looked up before the bundle is touched, so a cached asset is served even when its bundle has
  // been unloaded.
  if (auto cached = assetCache_.find(std::string_view(indexer->name)); cached != assetCache_.end()) {
    if (cached->second->IsA(type)) return cached->second;
    Logger::LogError("Asset " + indexer->name + " is cached as " + std::string(cached->second->assetClass().name) +
                     ", not as " + std::string(type.name));
    return nullptr;
  }
  // The reference stays valid when a failed load makes the fetcher forget the bundle, because the
  // indexer holds the record.
  const std::string& bundleName = indexer->ab->bundle;
  // The result is not needed: the lookup that follows shows whether the bundle itself is there.
  LoadBundleWithDependencies(indexer->ab);
  auto loaded = loadedBundles_.find(std::string_view(bundleName));
  if (loaded == loadedBundles_.end()) {
    Logger::LogError("Cannot find bundle: " + bundleName);
    return nullptr;
  }
  const std::string fullPath = indexer->Asset();
  engine::AssetPtr asset = loaded->second->LoadAsset(fullPath, type);
  if (asset == nullptr) {
    Logger::LogError("Failed to load asset " + fullPath + " from " + bundleName);
    return nullptr;
  }
  // Only a success is cached, so a failed asset is tried again at the next request.
  assetCache_[indexer->name] = asset;
  return asset;
}

std::shared_ptr<AB> BundleManager::GetAB(std::string_view bundle) const {
  return fetcher_ != nullptr ? fetcher_->GetAbByBundle(bundle) : nullptr;
}

engine::RoutineHandle BundleManager::LoadScene(engine::Behaviour* host, std::string scene,
                                               Vantor::Callback<> completion, Vantor::Callback<> failed) {
  if (host == nullptr) {
    Logger::LogError("Cannot load a scene without a host: " + scene);
    // Runs before LoadScene returns, and the handle returned is empty.
    if (failed) failed();
    return {};
  }
  return host->StartCoroutine(LoadSceneInBundle(host, std::move(scene), std::move(completion), std::move(failed)));
}

engine::Routine BundleManager::LoadSceneInBundle(engine::Behaviour* host, std::string scene,
                                                 Vantor::Callback<> completion, Vantor::Callback<> failed) {
  // Scene "Town" is looked up as "Town.unity", the form in which the asset lists carry it.
  const std::string assetName = scene + std::string(kSceneExtension);
  std::shared_ptr<AB::ABIndexer> indexer = fetcher_ != nullptr ? fetcher_->GetABIndexer(assetName) : nullptr;
  if (indexer == nullptr) {
    engine::Routine load = LoadLevelAsync(scene, std::move(completion), std::move(failed));
    if (host != nullptr) {
      engine::RoutineHandle running = host->StartCoroutine(std::move(load));
      co_await running;
    } else {
      co_await std::move(load);
    }
    co_return;
  }
  std::shared_ptr<AB> record = indexer->ab;
  if (LoadBundle(record) == nullptr) {
    Logger::LogError("Failed to load scene: " + scene);
    // The wait puts `failed` on a later frame than the attempt, so a caller of LoadScene has its
    // handle back before the callback runs.
    co_await engine::NextFrame{};
    if (failed) failed();
    co_return;
  }
  // The entry path rather than the short name: a built-in scene of the same name must not win.
  engine::Routine load = LoadLevelAsync(indexer->Asset(), std::move(completion), std::move(failed));
  if (host != nullptr) {
    engine::RoutineHandle running = host->StartCoroutine(std::move(load));
    co_await running;
  } else {
    co_await std::move(load);
  }
  // Reached after a failed load too, since LoadLevelAsync then simply ends. Only the scene's own
  // bundle is unloaded; its dependencies stay loaded.
  UnloadBundle(record);
}

engine::Routine BundleManager::LoadLevelAsync(std::string scene, Vantor::Callback<> completion,
                                              Vantor::Callback<> failed) {
  std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(scene);
  co_await load;
  if (load->failed()) {
    Logger::LogError("Failed to load scene: " + scene);
    // A failed load calls `failed` alone and skips the release of unused assets.
    if (failed) failed();
    co_return;
  }
  // Runs before the release below, so assets the callback takes into use are already referenced
  // when unused ones are dropped.
  if (completion) completion();
  std::shared_ptr<engine::AsyncOperation> release = engine::Resources::UnloadUnusedAssets();
  co_await release;
}

std::optional<BundleNameSet> BundleManager::GetRelatedBundles(ABFetcher* fetcher,
                                                              const std::vector<std::string>& bundles) {
  // One set serves all the requested bundles: if a depends on b and both are asked for, the walk
  // from a adds b and the later walk from b adds nothing. A failure gives up the whole set instead
  // of returning part of it.
  BundleNameSet set;
  if (fetcher == nullptr) {
    Logger::LogError("Failed to get related bundles: no bundle records");
    return std::nullopt;
  }
  for (const std::string& name : bundles) {
    std::shared_ptr<AB> record = fetcher->GetAbByBundle(name);
    if (record == nullptr) {
      Logger::LogError("Failed to get related bundle: " + name);
      return std::nullopt;
    }
    if (!CollectDependencies(fetcher, record, set)) return std::nullopt;
  }
  return set;
}

bool BundleManager::CollectDependencies(ABFetcher* fetcher, const std::shared_ptr<AB>& record, BundleNameSet& set) {
  if (fetcher == nullptr || record == nullptr) return false;
  // Depth first in the order the records list their dependencies, with a stack of its own: linear in
  // the records and their dependencies, however long a chain the manifest holds.
  struct Frame {
    std::shared_ptr<AB> record;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  NameSet onPath;
  auto enter = [&](const std::shared_ptr<AB>& ab) {
    // Must come before Add: a bundle on the path is in the set already, so with the tests swapped
    // a loop would pass as collected and go unnoticed.
    if (onPath.count(ab->bundle) > 0) {
      Logger::LogError("Refused bundles on a dependency cycle: " + LoopText(stack, ab->bundle));
      return false;
    }
    // A bundle is added when it is entered, so it precedes the dependencies first found through
    // it, unlike the load order. When the walk fails, the names added so far remain in `set`.
    if (!set.Add(ab->bundle)) return true;  // collected with its dependencies already
    onPath.insert(ab->bundle);
    stack.push_back({ab, 0});
    return true;
  };

  if (!enter(record)) return false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.record->dependencies.size()) {
      // Uses `top`, so it has to precede the pop. Off the path, the bundle may be met again
      // through another record without counting as a loop.
      onPath.erase(top.record->bundle);
      stack.pop_back();
      continue;
    }
    const std::string& dependency = top.record->dependencies[top.next++];
    std::shared_ptr<AB> dep = fetcher->GetAbByBundle(dependency);
    if (dep == nullptr) {
      Logger::LogError("Failed to get dependency bundle: " + dependency);
      return false;
    }
    if (!enter(dep)) return false;
  }
  return true;
}

void BundleManager::ReleaseFetcher(const ABFetcher* fetcher) {
  // The comparison keeps an old owner from removing a newer fetcher. Clearing it also makes a
  // waiting Initiate stop at its next check.
  if (fetcher_ == fetcher) fetcher_ = nullptr;
}

void BundleManager::ResetForTests() {
  Clear(true);
  // Clear leaves the shader cache alone, so it is emptied separately.
  shaderCache_.Clear();
  fetcher_ = nullptr;
}
