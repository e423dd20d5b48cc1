/*
 * Locates local, packaged and remote resources, drives the bundle update at startup, and then
 * serves bundles, assets, images, scenes and fonts to the game. The path and manifest half is
 * process-wide state that sets itself up on first use; the component half starts in Awake, which
 * runs the update and continues in OnInitiated once the image list arrives. Bundle records enter
 * through AddAB, which indexes their assets and retries images that were waiting for them. Loading
 * itself is delegated to BundleManager, which gets this object as its fetcher and must be told to
 * release it before it dies.
 */
#include "resources/ResManager.h"

#include <filesystem>
#include <system_error>

#include "bundle_update/DownloadBehaviour.h"
#include "bundle_update/DownloadOpenningBundles.h"
#include "bundle_update/MyDownloadingUI.h"
#include "bundle_update/StagedFile.h"
#include "engine/assets/Font.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/web/WebIoThread.h"
#include "engine/ui/UIAtlasComponent.h"
#include "foundation/Logger.h"
#include "foundation/UnicodeParser.h"
#include "resources/BundleManager.h"
#include "resources/NameRule.h"
#include "script_host/Lua.h"
#include "script_host/LuaManager.h"
#include "startup/BaseDefine.h"
#include "startup/LocalizationManager.h"

using Vantor::AssetsRes::FullManifest;

namespace {

// State shared by the static path and manifest methods. A set localFolder also marks the set-up as
// done, so InitPaths tests nothing else.
struct PathState {
  std::optional<std::string> localFolder;  // ends in "/"; absent until InitPaths
  std::string inpackBase;
  std::shared_ptr<FullManifest> localManifest;
  std::shared_ptr<FullManifest> inpackManifest;
};

PathState& Paths() {
  static auto* state = new PathState();
  return *state;
}

// A process killed mid-write leaves its staging and partial-download files behind; none of this process's
// own exist yet when the folder is first used, so every one found is a leftover.
void RemoveLeftovers(const std::string& folder) {
  // The error_code overloads keep file system errors from throwing; a failed listing just ends the
  // clean-up, and a file that cannot be removed is skipped.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!Vantor::StagedFile::IsStagingName(name) && !engine::WebIoThread::IsPartialDownloadName(name) &&
        !engine::AtomicFile::IsTemporaryName(name))
      continue;
    std::error_code removeError;
    // Only regular files go; a directory with a matching name stays.
    if (it->is_regular_file(removeError)) std::filesystem::remove(it->path(), removeError);
  }
}

std::string LocalFolderFor(engine::RuntimePlatform platform) {
  switch (platform) {
    case engine::RuntimePlatform::Android:
    case engine::RuntimePlatform::IPhonePlayer:
      return engine::Application::persistentDataPath() + "/";
    case engine::RuntimePlatform::LinuxPlayer:
      break;
  }
  return engine::Application::dataPath() + "/";
}

}  // namespace

// Runs once, on the first use of a path or manifest method, and later calls return at once. The
// order inside matters: leftovers are removed before the folder is published, and the manifest is
// loaded last because reading and validating it needs both the folder and the path source.
void ResManager::InitPaths() {
  PathState& s = Paths();
  if (s.localFolder) return;
  std::string folder = LocalFolderFor(engine::Application::platform());
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) Logger::LogError("Cannot create the local resource folder " + folder + ": " + ec.message());
  }
  RemoveLeftovers(folder);
  // Must be set before the manifest is loaded: LoadLocalManifest asks GetLocalPath, which calls
  // InitPaths again, and only the set folder makes that inner call return instead of recursing.
  s.localFolder = std::move(folder);
  s.inpackBase = "jar:file://" + engine::Application::dataPath() + "!/assets/";
  FullManifest::SetLocalPathSource([](std::string_view name) { return GetLocalPath(name); });
  LoadLocalManifest();
}

std::string ResManager::GetLocalPath(std::string_view name) {
  InitPaths();
  return *Paths().localFolder + std::string(name);
}

std::string ResManager::GetLocalManifestPath() { return GetLocalPath(ManifestName); }

std::string ResManager::GetInpackUrl(std::string_view name) {
  InitPaths();
  return Paths().inpackBase + std::string(name);
}

std::string ResManager::GetInpackManifestUrl() { return GetInpackUrl(InpackManifestName); }

std::string ResManager::GetCdnUrl(std::string_view relativePath) {
  InitPaths();
  return BaseDefine::SERVER_CDN_URL() + std::string(relativePath);
}

std::shared_ptr<FullManifest> ResManager::GetLocalManifest() {
  InitPaths();
  return Paths().localManifest;
}

void ResManager::SetInpackManifest(std::shared_ptr<FullManifest> manifest) {
  InitPaths();
  Paths().inpackManifest = std::move(manifest);
}

std::shared_ptr<FullManifest> ResManager::GetInpackManifest() {
  InitPaths();
  return Paths().inpackManifest;
}

// False while no packaged manifest has been set, so callers need not check for one first.
bool ResManager::IsCachedInpack(std::string_view bundle, const std::optional<std::string>& hash) {
  std::shared_ptr<FullManifest> inpack = GetInpackManifest();
  return inpack != nullptr && inpack->IsCached(bundle, hash);
}

std::optional<std::string> ResManager::GetInpackHash(std::string_view bundle) {
  std::shared_ptr<FullManifest> inpack = GetInpackManifest();
  if (inpack == nullptr) return std::nullopt;
  return inpack->GetHash(bundle);
}

// Reads the saved manifest again and replaces the one in memory. Holders of the earlier shared
// pointer keep the old object, so they must call GetLocalManifest again to see the new one.
void ResManager::LoadLocalManifest() {
  if (!Paths().localFolder) {
    // InitPaths ends by calling this method with the folder set, so returning here avoids reading
    // the file twice.
    InitPaths();  // which reads the manifest
    return;
  }
  const std::string path = GetLocalManifestPath();
  std::shared_ptr<FullManifest> manifest;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) manifest = FullManifest::Read(path);
  if (manifest != nullptr) {
    // Drops records whose bundle file is no longer in the folder, so that a deleted bundle does
    // not count as cached.
    manifest->Validate();
  } else {
    // Reached for a missing file as well as an unreadable one. An empty manifest takes its place,
    // so the stored pointer is not null after loading.
    Logger::Log("No manifest found: " + path);
    manifest = std::make_shared<FullManifest>();
  }
  Paths().localManifest = std::move(manifest);
}

// Fetchers are released while the manifests still exist, since they are identified by raw pointer.
// Afterwards the next path call runs InitPaths from the start.
void ResManager::ResetForTests() {
  PathState& s = Paths();
  if (s.localManifest) BundleManager::Instance().ReleaseFetcher(s.localManifest.get());
  if (s.inpackManifest) BundleManager::Instance().ReleaseFetcher(s.inpackManifest.get());
  s = PathState();
  FullManifest::SetLocalPathSource(nullptr);
}

// ---- The component.

namespace {

constexpr std::string_view kDefaultShader = "Mobile/Diffuse";
constexpr std::string_view kBuiltinFont = "Arial.ttf";

// Process-wide links between the component and the rest of the program. The starters and scene
// hooks may be installed before the manager exists, and they stay installed when it is destroyed;
// only the instance reference is reset then.
struct ComponentHooks {
  engine::Ref<ResManager> instance;
  ResManager::UpdateStarter updateStarter;
  ResManager::NetworkStarter networkStarter;
  std::function<void()> beforeSceneLoad;
  std::function<void()> afterSceneLoad;
};

ComponentHooks& Hooks() {
  static auto* hooks = new ComponentHooks();
  return *hooks;
}

// Script bundles are told apart by their name as written: "lua..." but not "Lua...".
bool IsScriptBundle(std::string_view bundle) { return bundle.starts_with("lua"); }

// Walks the tree depth first, a parent before its children. For "GameObject" it adds one name per
// object; for another type it adds one per matching component, so an object with two matches
// appears twice.
void CollectNames(engine::GameObject* go, std::string_view type, std::vector<std::string>& out) {
  if (go == nullptr) return;
  if (type == "GameObject") {
    out.push_back(go->name());
  } else {
    for (engine::Component* c : go->components())
      if (engine::ComponentRegistry::IsA(c, type)) out.push_back(c->name());
  }
  for (engine::Transform* child : go->transform()->children()) CollectNames(child->gameObject(), type, out);
}

}  // namespace

// Null before Awake and after the current manager's OnDestroy, so callers must check it.
ResManager* ResManager::Instance() { return Hooks().instance.get(); }

void ResManager::Register() {
  if (!engine::ComponentRegistry::Has("ResManager")) engine::ComponentRegistry::Register<ResManager>("ResManager");
}

void ResManager::SetUpdateStarter(UpdateStarter starter) { Hooks().updateStarter = std::move(starter); }

void ResManager::SetNetworkStarter(NetworkStarter starter) { Hooks().networkStarter = std::move(starter); }

void ResManager::SetSceneLoadHooks(std::function<void()> beforeLoad, std::function<void()> afterLoad) {
  Hooks().beforeSceneLoad = std::move(beforeLoad);
  Hooks().afterSceneLoad = std::move(afterLoad);
}

ResManager::~ResManager() {
  // A component torn down without its destroy event still must not be left as the loader's fetcher.
  BundleManager::Instance().ReleaseFetcher(this);
}

// Publishes this manager and installs the image and asset lookups before starting the update. Both
// lookups go through Instance() instead of capturing this, so they answer null rather than reach a
// manager that is gone.
void ResManager::Awake() {
  Hooks().instance = this;
  // The screen stays on during the update; OnInitiated hands the setting back to the system as its
  // last step.
  engine::Application::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Object::DontDestroyOnLoad(gameObject());
  downloader = GetComponent<DownloadBehaviour>();
  ImageRes::SetLookup([](std::string_view name) -> std::shared_ptr<ImageRes> {
    ResManager* self = Instance();
    return self != nullptr ? self->GetImageRes(name) : nullptr;
  });
  engine::Resources::SetAssetResolver([](std::string_view name, const engine::AssetClass& type) -> engine::AssetPtr {
    ResManager* self = Instance();
    std::shared_ptr<AB::ABIndexer> indexer = self != nullptr ? self->GetABIndexer(name) : nullptr;
    return indexer != nullptr ? BundleManager::Instance().LoadAsset(indexer, type) : nullptr;
  });
  InitPaths();
  DownloadBundles();
}

void ResManager::OnDestroy() {
  BundleManager::Instance().ReleaseFetcher(this);
  ClearAtlasCopies();
  // Only the manager that is still the current one takes the lookups down; otherwise destroying an
  // old one would cut off its successor.
  if (Hooks().instance.get() == this) {
    Hooks().instance.Reset();
    ImageRes::SetLookup(nullptr);
    engine::Resources::SetAssetResolver(nullptr);
  }
}

DownloadBehaviour* ResManager::GetDownloader() const { return downloader.get(); }

// Starts the bundle update from an empty state, at startup or again later. The old records, asset
// index, images and atlas copies are dropped first so that nothing from an earlier run mixes with
// the new one.
void ResManager::DownloadBundles() {
  if (DownloadBehaviour* d = downloader.get()) d->Clear();
  assetIndex.clear();
  bundleMap.clear();
  imageRegistry.clear();
  pendingImages.reset();
  ClearAtlasCopies();
  // An installed starter replaces the whole default update, including the screen, and gets this
  // manager to continue with.
  if (Hooks().updateStarter) {
    Hooks().updateStarter(*this);
    return;
  }
  DownloadOpenningBundles* update = GetComponent<DownloadOpenningBundles>();
  if (update == nullptr) update = gameObject()->AddComponent<DownloadOpenningBundles>();
  engine::GameObject* openning = engine::GameObject::Find("Openning");
  MyDownloadingUI* screen = openning != nullptr ? openning->GetComponent<MyDownloadingUI>() : nullptr;
  if (screen != nullptr) {
    // Attached before Download starts, so the screen is connected from the beginning of the
    // update. A missing screen is only logged and the update runs without one.
    screen->Attach(update);
  } else {
    Logger::LogWarning("No opening screen on \"Openning\" to show the bundle update");
  }
  // The update may finish after this manager is destroyed; the reference then yields null and the
  // result is dropped.
  const engine::Ref<ResManager> self(this);
  update->Download([self](std::optional<std::vector<TexInfo>> images) {
    if (ResManager* manager = self.get()) manager->StartCoroutine(manager->OnInitiated(std::move(images)));
  });
}

// Second half of startup, run as a coroutine. The image list is taken by value because the
// coroutine outlives the callback that passes it.
engine::Routine ResManager::OnInitiated(std::optional<std::vector<TexInfo>> images) {
  Logger::Log("ResManager OnInitiated");
  // Must finish before images are registered, because registering an atlas loads its prefab
  // through BundleManager.
  co_await BundleManager::Instance().Initiate(this, this);
  RegisterImages(images);
  while (!LuaManager::Instance().CanLoad()) co_await engine::WaitForSeconds(0.1f);
  LuaManager::Instance().Initiate();

  engine::GameObject* network = engine::GameObject::Create("Network");
  AddDontDestroyGo(network);
  if (Hooks().networkStarter) {
    Hooks().networkStarter(network);
  } else {
    Logger::LogWarning("No network processor is installed: \"Network\" stays without one");
  }

  // Normally the root exists since "Network" was moved under it; this creates it again if it has
  // gone by now, because the scripts are attached to it next.
  if (!dontDestroyRoot) AddDontDestroyGo(nullptr);
  Lua::AttachLua(GameRoot, dontDestroyRoot.get());
  engine::Application::SetSleepTimeout(engine::SleepTimeout::SystemSetting);
}

std::shared_ptr<AB> ResManager::GetAbByBundle(std::string_view bundle) {
  auto it = bundleMap.find(bundle);
  return it == bundleMap.end() ? nullptr : it->second;
}

std::shared_ptr<AB::ABIndexer> ResManager::GetABIndexer(std::string_view assetName) {
  auto it = assetIndex.find(assetName);
  return it == assetIndex.end() ? nullptr : it->second;
}

// Makes a bundle's record and its assets findable. A null record is ignored and an unsafe name is
// logged and refused before anything changes. A record for a known bundle replaces the old one.
void ResManager::AddAB(std::shared_ptr<AB> record) {
  if (record == nullptr) return;
  if (!Vantor::IsSafeResourceName(record->bundle)) {
    Logger::LogError("Refused a bundle record with an unsafe name: " + Vantor::PrintableName(record->bundle));
    return;
  }
  const std::string bundle = record->bundle;
  if (bundleMap.count(bundle) > 0) {
    Logger::LogWarning("The bundle is already exist. Overwrite it: " + bundle);
    // The old record's assets leave the index first; otherwise names that the new record no longer
    // lists would still lead to the old one.
    RemoveAB(bundle);
  }
  bundleMap[bundle] = record;
  // Script bundles go straight to the Lua side: their assets are not indexed here and waiting
  // images are not retried.
  if (IsScriptBundle(bundle)) {
    LuaManager::Instance().LoadLuaBundle(bundle);
    return;
  }
  for (const std::string& path : record->assets) {
    auto indexer = std::make_shared<AB::ABIndexer>(path, record);
    auto [it, added] = assetIndex.try_emplace(indexer->name, indexer);
    if (!added) {
      Logger::LogError("Asset name conflicts: " + indexer->name + ". The bundles: " + it->second->ab->bundle +
                       " and " + bundle);
      // On a name conflict the later bundle wins. If "a" and then "b" list the same asset name, it
      // resolves to "b", and removing "a" afterwards leaves that entry alone.
      it->second = indexer;
    }
  }
  // The new assets may include images that were registered before their bundle arrived.
  RetryPendingImages();
}

void ResManager::EraseIndexOf(const std::shared_ptr<AB>& record) {
  for (const std::string& path : record->assets) {
    // Builds a temporary indexer so that the lookup name is derived from the path exactly as AddAB
    // derived it.
    const AB::ABIndexer probe(path, record);
    auto it = assetIndex.find(probe.name);
    // A name another bundle took over stays with that bundle.
    if (it != assetIndex.end() && it->second->ab != nullptr &&
        engine::AsciiEqualsFolded(it->second->ab->bundle, record->bundle))
      assetIndex.erase(it);
  }
}

void ResManager::RemoveAB(std::string_view bundle) {
  auto it = bundleMap.find(bundle);
  if (it == bundleMap.end()) return;
  // Taken out of the map before the erase, because the asset paths in the record are still needed
  // to clean the index.
  std::shared_ptr<AB> record = std::move(it->second);
  bundleMap.erase(it);
  EraseIndexOf(record);
}

// Forgets a bad bundle both in memory and in the saved manifest. Writing the file at once means
// that the next start no longer finds the bundle listed there as present.
void ResManager::BundleFailed(std::string_view bundle) {
  Logger::LogWarning("Delete bundle in manifest: " + std::string(bundle));
  RemoveAB(bundle);
  std::shared_ptr<Vantor::AssetsRes::FullManifest> manifest = GetLocalManifest();
  if (manifest != nullptr) {
    manifest->Remove(bundle);
    manifest->WriteTo(GetLocalManifestPath());
  }
}

bool ResManager::HasBundle(std::string_view bundle) { return GetAbByBundle(bundle) != nullptr; }

engine::AssetPtr ResManager::GetAsset(std::string_view name, const engine::AssetClass& type) {
  return BundleManager::Instance().GetAsset(name, type);
}

// Falls back to the built-in default texture when the named one cannot be loaded.
std::shared_ptr<engine::Texture2D> ResManager::GetTexture(std::string_view name) {
  if (auto texture = GetAsset<engine::Texture2D>(name)) return texture;
  return engine::Resources::GetBuiltinResource<engine::Texture2D>(DefaultTexture);
}

void ResManager::ClearAllCachedAsset() { BundleManager::Instance().Clear(false); }

std::shared_ptr<engine::Shader> ResManager::GetShader(std::string_view name) { return FindShader(name, kDefaultShader); }

std::shared_ptr<engine::Shader> ResManager::FindShader(std::string_view name, std::string_view fallback) {
  return BundleManager::Instance().shaderCache().Get(name, fallback);
}

int ResManager::GetShaderId(std::string_view name) { return BundleManager::Instance().shaderCache().GetShaderId(name); }

// Loads one scene at a time; a request made during a change is logged and dropped, and its
// completion is not called. Cached assets are cleared before the new scene loads.
void ResManager::LoadScene(std::string scene, Vantor::Callback<> completion) {
  if (sceneLoading) {
    Logger::LogError("Cannot load a scene while another scene is loading: " + scene);
    return;
  }
  // Set before the hook runs, so a scene request made from inside the hook is refused too.
  sceneLoading = true;
  if (Hooks().beforeSceneLoad) Hooks().beforeSceneLoad();
  ClearAllCachedAsset();
  const engine::Ref<ResManager> self(this);
  auto done = [self, completion = std::move(completion)] {
    // Cleared before the completion runs, so the completion may itself start the next scene. The
    // completion, the hook and the script collection run even when the manager is gone.
    if (self) self->sceneLoading = false;
    if (completion) completion();
    if (Hooks().afterSceneLoad) Hooks().afterSceneLoad();
    LuaManager::Instance().LuaGC();
  };
  // A change that fails must not leave every later change refused.
  auto failed = [self] {
    if (self) self->sceneLoading = false;
  };
  const engine::RoutineHandle running = BundleManager::Instance().LoadScene(this, std::move(scene), done, failed);
  // An invalid handle means that no load is running, so the flag must not stay set.
  if (!running.valid()) sceneLoading = false;
}

// Moves an object under a root that survives scene changes, creating the root on first need.
// Passing null only makes sure that the root exists.
void ResManager::AddDontDestroyGo(engine::GameObject* object) {
  if (!dontDestroyRoot) {
    engine::GameObject* root = engine::GameObject::Create("DontDestroyGo");
    engine::Object::DontDestroyOnLoad(root);
    dontDestroyRoot = root;
  }
  // Dead objects are skipped, and the root must not become its own parent.
  if (object != nullptr && object->IsAlive() && object != dontDestroyRoot.get())
    object->transform()->SetParent(dontDestroyRoot->transform());
}

void ResManager::DestroyDontDestroyGo() {
  if (engine::GameObject* root = dontDestroyRoot.get()) engine::Object::Destroy(root);
  // Reset at once, so that the next AddDontDestroyGo builds a new root instead of using the
  // destroyed one.
  dontDestroyRoot.Reset();
}

engine::GameObject* ResManager::GetDontDestroyRoot() const { return dontDestroyRoot.get(); }

// Replaces a missing or destroyed font with the built-in one, so setting null amounts to going
// back to the default.
std::shared_ptr<engine::Font> ResManager::PreferredFont() {
  if (preferredFont == nullptr || !preferredFont->IsAlive())
    preferredFont = engine::Resources::GetBuiltinResource<engine::Font>(kBuiltinFont);
  return preferredFont;
}

void ResManager::SetPreferredFont(std::shared_ptr<engine::Font> font) {
  preferredFont = std::move(font);
  LocalizationManager::Clear();
}

void ResManager::LogLoadedObjectsOfType(std::string_view type) {
  std::vector<std::string> names;
  for (engine::GameObject* root : engine::Engine::Instance().roots()) CollectNames(root, type, names);
  // The count directly follows the type: 12 game objects give the heading "Res GameObject12", then
  // one name per line.
  std::string text = "Res " + std::string(type) + std::to_string(names.size()) + "\n";
  for (const std::string& name : names) text += name + "\n";
  Logger::LogWarning(text);
}

// ---- The image registry.

void ResManager::RegisterImages(const std::optional<std::vector<TexInfo>>& list) {
  // Replaces the whole registry. The waiting list starts empty as well, so entries left from an
  // earlier list are not retried; without a list the registry stays empty.
  imageRegistry.clear();
  pendingImages.emplace();
  if (!list) return;
  for (const TexInfo& entry : *list) RegisterTexInfo(entry);
}

// Registers an image and, for an atlas, its sprites. An image that is not built in and whose asset
// is not indexed yet is put on the waiting list, to be tried again when AddAB brings a bundle.
void ResManager::RegisterTexInfo(const TexInfo& entry) {
  if (!entry.isResInside && GetABIndexer(entry.resName) == nullptr) {
    if (!pendingImages) pendingImages.emplace();
    pendingImages->push_back(entry);
    return;
  }
  // Must come before GetAtlas, which finds the atlas prefab through this registry entry.
  AddImageRes(entry.resName, std::make_shared<ImageRes>(entry.resName, entry.width, entry.height,
                                                        entry.isTransparent, entry.isResInside));
  if (!entry.isAtlas) return;
  engine::UIAtlasComponent* atlas = GetAtlas(entry.resName);
  if (atlas == nullptr || atlas->atlas() == nullptr) {
    // The whole image stays registered even though its sprites cannot be added.
    Logger::LogError("No atlas found: " + entry.resName);
    return;
  }
  // The atlas texture's size; the entry's own size stands in when the texture is missing.
  const int32_t width = atlas->texture() != nullptr ? atlas->textureWidth() : entry.width;
  const int32_t height = atlas->texture() != nullptr ? atlas->textureHeight() : entry.height;
  const std::shared_ptr<const engine::UIAtlas> data = atlas->atlas();
  for (const engine::UISpriteData& sprite : data->sprites) {
    // Sprites are registered under their own names but carry the atlas image as resName, so they
    // share its texture id.
    AddImageRes(sprite.name, std::make_shared<ImageRes>(entry.resName, width, height, entry.isTransparent,
                                                        entry.isResInside, sprite));
  }
  if (entry.resName == EmojiAtlas) Vantor::Emoji::UnicodeParser::Initiate(*data);
}

void ResManager::RetryPendingImages() {
  if (!pendingImages || pendingImages->empty()) return;
  // The list is moved out first because RegisterTexInfo appends entries that still lack their
  // asset to pendingImages; adding to the list being walked would invalidate the loop.
  std::vector<TexInfo> waiting = std::move(*pendingImages);
  pendingImages.emplace();
  for (const TexInfo& entry : waiting) RegisterTexInfo(entry);
}

void ResManager::AddImageRes(const std::string& name, std::shared_ptr<ImageRes> entry) {
  if (entry == nullptr) return;
  auto it = imageRegistry.find(std::string_view(name));
  if (it != imageRegistry.end()) {
    // A duplicate name is logged with both resource names, and then the later entry replaces the
    // earlier one.
    Logger::LogError("Failed to add: " + name + " atlas: " + entry->resName);
    Logger::LogError("The same atlas: " + it->second->resName);
    it->second = std::move(entry);
    return;
  }
  imageRegistry.emplace(name, std::move(entry));
}

std::shared_ptr<ImageRes> ResManager::GetImageRes(std::string_view name) const {
  auto it = imageRegistry.find(name);
  return it == imageRegistry.end() ? nullptr : it->second;
}

bool ResManager::HasImage(std::string_view name) const { return imageRegistry.find(name) != imageRegistry.end(); }

// Accepts an image or a sprite name, since a sprite's entry points to its atlas image: a sprite of
// "common.png" leads to "common.prefab". Returns null, with the reason logged, when a step fails.
engine::UIAtlasComponent* ResManager::GetAtlas(std::string_view imageName) {
  std::shared_ptr<ImageRes> entry = GetImageRes(imageName);
  if (entry == nullptr) {
    Logger::LogError("No image found for altas: " + std::string(imageName));
    return nullptr;
  }
  const std::optional<std::string>& prefab = entry->PrefabName();
  if (!prefab) {
    Logger::LogError("No atlas object for the image " + entry->resName + ": its name has no \".\"");
    return nullptr;
  }
  return AtlasOf(*prefab);
}

// Returns the atlas component of a template's shared copy. The pointer belongs to that copy, so it
// should not be kept across ClearAtlasCopies or a reload of the template.
engine::UIAtlasComponent* ResManager::AtlasOf(const std::string& prefabName) {
  std::shared_ptr<engine::ObjectTemplate> source = GetAsset<engine::ObjectTemplate>(prefabName);
  if (source == nullptr) {
    Logger::LogError("No atlas object found: " + prefabName);
    return nullptr;
  }
  // Templates are documents here: the atlas component lives on a copy, made once per template and kept
  // inactive where no scene load reaches it.
  AtlasCopy& copy = atlasCopies[prefabName];
  // A copy is rebuilt when it was destroyed or when the loader now returns a different template
  // object. The source is held weakly, so this cache does not keep an unloaded template alive.
  if (!copy.root || copy.source.lock() != source) {
    if (engine::GameObject* old = copy.root.get()) engine::Object::Destroy(old);
    if (!atlasShelf) {
      engine::GameObject* shelf = engine::GameObject::Create("AtlasTemplates");
      shelf->SetActive(false);
      shelf->transform()->SetParent(transform(), false);
      atlasShelf = shelf;
    }
    copy.source = source;
    copy.root = source->Instantiate(atlasShelf->transform());
  }
  engine::GameObject* root = copy.root.get();
  engine::UIAtlasComponent* atlas = root != nullptr ? root->GetComponent<engine::UIAtlasComponent>() : nullptr;
  if (atlas == nullptr) Logger::LogError("No atlas component on the atlas object: " + prefabName);
  return atlas;
}

// Destroys the copies but keeps the shelf, which AtlasOf uses again for the next ones.
void ResManager::ClearAtlasCopies() {
  for (auto& [name, copy] : atlasCopies)
    if (engine::GameObject* root = copy.root.get()) engine::Object::Destroy(root);
  atlasCopies.clear();
}
