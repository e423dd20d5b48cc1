/*
 * Opens resource bundles, lists the loaded ones for the whole process and turns their entries into
 * cached assets. LoadFromFile and LoadFromMemory end in Register once the file is read, and the
 * constructor then indexes the entries. A request by name runs through Candidates, Makes and
 * LoadEntry, which hands the bytes to the loader registered in AssetTypes. Loaders may ask for
 * further assets, so LoadEntry can be entered again for the same bundle. cache_ and loading_ run
 * parallel to the entries and Unload empties them with file_, so entry indices are usable only
 * while isLoaded() holds.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <exception>

#include "engine/assets/AssetTypes.h"
#include "engine/log/Log.h"
#include "engine/threading/MainThreadQueue.h"

namespace engine {
namespace {

// Allocated once and never freed, so static destruction at exit does not tear down bundles that
// are still listed.
std::vector<std::shared_ptr<AssetBundle>>& Loaded() {
  static auto* loaded = new std::vector<std::shared_ptr<AssetBundle>>();
  return *loaded;
}

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file name cut before its last ".", unless that dot is the first character.
std::string_view ShortNameOf(std::string_view path) {
  const std::string_view file = FileNameOf(path);
  const size_t dot = file.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

AssetBundle::AssetBundle(BundleFile file, std::string name) : Object(std::move(name)), file_(std::move(file)) {
  BuildIndex();
}

AssetBundle::~AssetBundle() = default;

// With checkName, a clash with a loaded bundle (letter case ignored) gives null and the opened
// file is dropped. Anonymous bundles skip the check, so several may be listed as "<memory>".
std::shared_ptr<AssetBundle> AssetBundle::Register(BundleFile file, std::string name, bool checkName) {
  if (checkName && FindLoaded(name) != nullptr) {
    Log::Error("The AssetBundle '" + name + "' can't be loaded because a bundle of that name is already loaded");
    return nullptr;
  }
  std::shared_ptr<AssetBundle> bundle(new AssetBundle(std::move(file), std::move(name)));
  Loaded().push_back(bundle);
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
  BundleResult<BundleFile> file = BundleFile::Open(path);
  if (!file) {
    Log::Error("Failed to load AssetBundle from '" + path + "': " + file.error().message);
    return nullptr;
  }
  return Register(std::move(file).value(), std::string(FileNameOf(path)), true);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string name) {
  const std::string source = name.empty() ? std::string("<memory>") : name;
  BundleResult<BundleFile> file = BundleFile::FromMemory(std::move(bytes), source);
  if (!file) {
    Log::Error("Failed to load AssetBundle '" + source + "' from memory: " + file.error().message);
    return nullptr;
  }
  // Taken before the call below, where name may be moved from.
  const bool named = !name.empty();
  return Register(std::move(file).value(), named ? std::move(name) : source, named);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
  auto request = std::make_shared<AssetBundleCreateRequest>();
  // The task holds the request, so the load still runs if the caller drops it. bundle_ is set
  // before Finish, so code that sees `finished` after a successful load also finds the bundle.
  MainThreadQueue::Instance().Post([request, path] {
    request->bundle_ = LoadFromFile(path);
    if (request->bundle_ == nullptr) {
      request->Fail("Failed to load AssetBundle from '" + path + "'");
    } else {
      request->Finish();
    }
  });
  return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return Loaded(); }

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(std::string_view name) {
  for (const auto& bundle : Loaded()) {
    if (AsciiEqualsFolded(bundle->name(), name)) return bundle;
  }
  return nullptr;
}

void AssetBundle::BuildIndex() {
  const auto& entries = file_->Entries();
  cache_.assign(entries.size(), nullptr);
  loading_.assign(entries.size(), 0);
  for (uint32_t i = 0; i < entries.size(); ++i) {
    // Entry "ui/Button.prefab" is listed under "Button.prefab" here and under "Button" below.
    // Entries from different directories may share a key, hence a list of indices in bundle order.
    byFileName_[std::string(FileNameOf(entries[i].path))].push_back(i);
    byShortName_[std::string(ShortNameOf(entries[i].path))].push_back(i);
  }
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  if (!file_) return names;
  for (const BundleEntry& e : file_->Entries()) names.push_back(e.path);
  return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> names;
  if (!file_) return names;
  for (const BundleEntry& e : file_->Entries()) {
    if (AsciiEqualsFolded(e.type, "scene")) names.push_back(e.path);
  }
  return names;
}

// Order of preference is full path, file name, short name. With entries 0 "ui/Button.prefab" and 1
// "Button", the name "Button" gives 1 first, then 0; the repeated hits on 1 are dropped by add.
void AssetBundle::Candidates(std::string_view name, std::vector<uint32_t>& out) const {
  out.clear();
  if (!file_) return;
  auto add = [&out](uint32_t i) {
    if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  };
  // The subtraction yields an index only because Find points into the storage of Entries().
  if (const BundleEntry* e = file_->Find(name)) add(static_cast<uint32_t>(e - file_->Entries().data()));
  if (auto it = byFileName_.find(name); it != byFileName_.end())
    for (uint32_t i : it->second) add(i);
  if (auto it = byShortName_.find(name); it != byShortName_.end())
    for (uint32_t i : it->second) add(i);
}

// An entry whose type has no registered loader makes nothing, not even a plain Asset. The bundle
// must be loaded, as file_ is read unchecked.
bool AssetBundle::Makes(uint32_t entry, const AssetClass& type) const {
  const AssetTypeInfo* info = AssetTypes::Find(file_->Entries()[entry].type);
  return info != nullptr && info->produces->IsA(type);
}

// Looks at names only, so LoadAsset can still give null for a name found here.
bool AssetBundle::Contains(std::string_view name) const {
  std::vector<uint32_t> found;
  Candidates(name, found);
  return !found.empty();
}

// The result points into file_ and must not be used after Unload.
const BundleEntry* AssetBundle::FindEntry(std::string_view name, const AssetClass& type) const {
  std::vector<uint32_t> found;
  Candidates(name, found);
  for (uint32_t i : found) {
    if (Makes(i, type)) return &file_->Entries()[i];
  }
  return nullptr;
}

const BundleEntry* AssetBundle::FindScene(std::string_view name) const {
  std::vector<uint32_t> found;
  Candidates(name, found);
  for (uint32_t i : found) {
    if (AsciiEqualsFolded(file_->Entries()[i].type, "scene")) return &file_->Entries()[i];
  }
  return nullptr;
}

AssetPtr AssetBundle::LoadEntry(uint32_t index) {
  if (cache_[index] != nullptr) return cache_[index];
  // Copies: a loader's own lookups may unload this bundle.
  const std::string path = file_->Entries()[index].path;
  const std::string type = file_->Entries()[index].type;
  auto fail = [&](const std::string& why) -> AssetPtr {
    Log::Error("Failed to load asset '" + path + "' from bundle '" + name() + "': " + why);
    return nullptr;
  };
  const AssetTypeInfo* info = AssetTypes::Find(type);
  if (info == nullptr) return fail("no loader for type '" + type + "'");
  // If A's loader asks for B and B's asks for A, the inner request for A stops here with null
  // instead of recursing without end.
  if (loading_[index]) return fail("it refers to itself");
  BundleResult<std::vector<uint8_t>> bytes = file_->Read(file_->Entries()[index]);
  if (!bytes) return fail(bytes.error().message);

  AssetLoadContext context{path, ShortNameOf(path), this};
  AssetLoadResult result;
  // Set only after the early returns above, which would otherwise leave the entry marked as
  // loading.
  loading_[index] = 1;
  try {
    result = info->load(bytes.value(), context);
  } catch (const std::exception& e) {
    result = AssetLoadResult::Fail(e.what());
  }
  // Unload has emptied loading_ and cache_ by then, so indexing them below would run past their
  // end.
  if (!isLoaded()) return result.asset;  // unloaded meanwhile: hand it out uncached
  loading_[index] = 0;
  // A failure is not cached, so the next request runs the loader again.
  if (result.asset == nullptr) return fail(result.error.empty() ? "the loader made nothing" : result.error);
  if (result.asset->name().empty()) result.asset->SetName(std::string(ShortNameOf(path)));
  cache_[index] = result.asset;
  return result.asset;
}

AssetPtr AssetBundle::TryLoadAsset(std::string_view name, const AssetClass& type) {
  if (!file_) return nullptr;
  std::vector<uint32_t> found;
  Candidates(name, found);
  // The first candidate of a fitting type decides: if its load fails, the result is null and later
  // candidates are not tried.
  for (uint32_t i : found) {
    if (Makes(i, type)) return LoadEntry(i);
  }
  return nullptr;
}

AssetPtr AssetBundle::LoadAsset(std::string_view name, const AssetClass& type) {
  if (!file_) {
    Log::Error("LoadAsset '" + std::string(name) + "' from the unloaded bundle '" + this->name() + "'");
    return nullptr;
  }
  std::vector<uint32_t> found;
  Candidates(name, found);
  for (uint32_t i : found) {
    if (Makes(i, type)) return LoadEntry(i);
  }
  // Three separate reasons for the log: no such name, a best match without a loader, or entries
  // that make another class.
  if (found.empty()) {
    Log::Error("Asset '" + std::string(name) + "' is not in bundle '" + this->name() + "'");
  } else if (AssetTypes::Find(file_->Entries()[found.front()].type) == nullptr) {
    Log::Error("Failed to load asset '" + file_->Entries()[found.front()].path + "' from bundle '" + this->name() +
               "': no loader for type '" + file_->Entries()[found.front()].type + "'");
  } else {
    Log::Error("Asset '" + std::string(name) + "' in bundle '" + this->name() + "' is not a " + std::string(type.name));
  }
  return nullptr;
}

std::vector<AssetPtr> AssetBundle::LoadAllAssets(const AssetClass& type) {
  std::vector<AssetPtr> out;
  if (!file_) return out;
  for (uint32_t i = 0; i < file_->Entries().size(); ++i) {
    if (!Makes(i, type)) continue;
    if (AssetPtr asset = LoadEntry(i)) out.push_back(std::move(asset));
  }
  return out;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (!file_) return;
  if (unloadAllLoadedObjects) {
    // Must come before cache_.clear(), which may drop the last reference to an asset.
    for (const AssetPtr& asset : cache_)
      if (asset != nullptr) Object::Destroy(asset.get());
  }
  cache_.clear();
  loading_.clear();
  byFileName_.clear();
  byShortName_.clear();
  file_.reset();
  std::vector<std::shared_ptr<AssetBundle>>& loaded = Loaded();
  // Left to the end because dropping the list's reference may destroy this bundle; no member may
  // be touched after this block.
  auto it = std::find_if(loaded.begin(), loaded.end(), [this](const auto& b) { return b.get() == this; });
  if (it != loaded.end()) {
    std::shared_ptr<AssetBundle> keep = *it;  // the caller may hold no other reference
    loaded.erase(it);
  }
}

size_t AssetBundle::ReleaseUnused() {
  size_t released = 0;
  for (AssetPtr& asset : cache_) {
    // A count of 1 is the cache's own reference. If cached asset 5 holds cached asset 2, asset 2
    // still counts 2 when visited and goes only on the next call, once 5 is released.
    if (asset != nullptr && asset.use_count() == 1) {
      asset.reset();
      ++released;
    }
  }
  return released;
}

size_t AssetBundle::cachedCount() const {
  return static_cast<size_t>(
      std::count_if(cache_.begin(), cache_.end(), [](const AssetPtr& a) { return a != nullptr; }));
}

}  // namespace engine
