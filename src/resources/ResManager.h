#pragma once
// The resource manager: the local resource folder, the local and in-package manifests, and (on the main
// object) the registry of bundle records and asset names that the bundle loader consults.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "foundation/Callback.h"
#include "resources/ABFetcher.h"
#include "resources/ABIndexer.h"
#include "resources/FullManifest.h"
#include "resources/ImageRes.h"
#include "resources/TexInfo.h"

class DownloadBehaviour;
namespace engine {
class Font;
class GameObject;
class ObjectTemplate;
class Shader;
class Texture2D;
class UIAtlasComponent;
}  // namespace engine

class ResManager : public engine::Behaviour, public ABFetcher {
 public:
  static constexpr std::string_view ImagePrefix = "I:";
  static constexpr std::string_view PatchPrefix = "P:";
  static constexpr std::string_view HotRes = "Assets/HotRes/";
  static constexpr std::string_view SimpleManifestName = "manifest2";
  static constexpr std::string_view ManifestName = "manifest_";
  static constexpr std::string_view InpackManifestName = "manifest_in";
  static constexpr std::string_view GameRoot = "Game";
  static constexpr std::string_view EmojiAtlas = "EmojiAtlas.png";
  static constexpr std::string_view DefaultTexture = "default";

  // ---- Paths and manifests: class-wide, main thread. Every getter sets the paths up first (InitPaths),
  // so the first scene may use them before the component exists.

  // Once per run: picks the local resource folder for the platform (on Android the persistent-data path
  // + "/") and creates it, sets the in-package base "jar:file://" + data path + "!/assets/", points the
  // manifests' local-path lookup here and reads the local manifest.
  static void InitPaths();
  // Local folder + name. Callers pass names that passed the name rule, or the client's own file names.
  static std::string GetLocalPath(std::string_view name);
  static std::string GetLocalManifestPath();
  static std::string GetInpackUrl(std::string_view name);
  static std::string GetInpackManifestUrl();
  // The current content-network base + relative path.
  static std::string GetCdnUrl(std::string_view relativePath);

  static std::shared_ptr<Vantor::AssetsRes::FullManifest> GetLocalManifest();
  static void SetInpackManifest(std::shared_ptr<Vantor::AssetsRes::FullManifest> manifest);
  // None until the first scene sets it.
  static std::shared_ptr<Vantor::AssetsRes::FullManifest> GetInpackManifest();
  // The in-package manifest holds that bundle with the same hash.
  static bool IsCachedInpack(std::string_view bundle, const std::optional<std::string>& hash);
  // For a remote manifest item or a record: anything with `bundle` and `hash`.
  template <class Item>
  static bool IsCachedInpack(const Item& item) {
    return IsCachedInpack(item.bundle, item.hash);
  }
  // The in-package record's hash; none without manifest or record.
  static std::optional<std::string> GetInpackHash(std::string_view bundle);
  // Reads "manifest_" and drops records whose bundle file is missing; a missing or unreadable file
  // gives an empty manifest.
  static void LoadLocalManifest();

  // Forgets paths and manifests, so the next use sets them up again (tests only).
  static void ResetForTests();

  // ---- The component on "Main": waking, the bundle update, the ABFetcher registry, scene changes, the
  // persistent root and the image registry. Main thread only.

  // The component, from its waking until it is destroyed; null otherwise.
  static ResManager* Instance();
  // Registers the type as "ResManager" with the component type registry; safe to call repeatedly.
  static void Register();

  ResManager() = default;
  ~ResManager() override;

  // Waking: Instance, the screen kept awake, the object kept across scene loads, the downloader found,
  // the paths set up, then DownloadBundles.
  void Awake() override;
  void OnDestroy() override;

  // Clears the downloader and the registries and runs the bundle update behind the opening screen; its
  // completion starts OnInitiated with the update's image list. Also restarts the update after a restart
  // of the game.
  void DownloadBundles();
  // The download scheduler on the same object, or null.
  DownloadBehaviour* GetDownloader() const;
  // The start-up after the update: bundle manager, images, the Lua host once it can load, the network
  // object, the root script "Game", then the screen's own sleep setting.
  engine::Routine OnInitiated(std::optional<std::vector<TexInfo>> images);

  // ABFetcher: the registry the bundle loader consults once the update has run (names ignore ASCII case).
  std::shared_ptr<AB> GetAbByBundle(std::string_view bundle) override;
  std::shared_ptr<AB::ABIndexer> GetABIndexer(std::string_view assetName) override;
  // Stores the record, replacing one of that bundle (whose asset names go first). A bundle whose name
  // begins with "lua" goes to the Lua host and adds no asset names; any other indexes its assets (the
  // newest bundle takes a name) and retries the images waiting for a bundle. A record whose name is unfit
  // for a path is logged and skipped.
  void AddAB(std::shared_ptr<AB> record) override;
  // The bundle's file failed to load: forgets the record and the asset names that still point to it, and
  // removes it from "manifest_" on disk so the next start fetches it again.
  void BundleFailed(std::string_view bundle) override;

  bool HasBundle(std::string_view bundle);
  // Forgets the record and those of its asset names that still point to it (a name another bundle took
  // over stays).
  void RemoveAB(std::string_view bundle);
  // Through the bundle loader (built-in resources for names no bundle lists); none when missing.
  engine::AssetPtr GetAsset(std::string_view name, const engine::AssetClass& type);
  template <class T>
  std::shared_ptr<T> GetAsset(std::string_view name) {
    return engine::AssetCast<T>(GetAsset(name, T::StaticClass()));
  }
  // The texture, else the built-in texture "default" (or none).
  std::shared_ptr<engine::Texture2D> GetTexture(std::string_view name);
  // Empties the asset cache; bundles stay loaded.
  void ClearAllCachedAsset();
  // The shader of that exact name, else "Mobile/Diffuse" (with the shader cache's warnings).
  static std::shared_ptr<engine::Shader> GetShader(std::string_view name);
  static std::shared_ptr<engine::Shader> FindShader(std::string_view name, std::string_view fallback);
  // The shader's instance id, or -1.
  int GetShaderId(std::string_view name);

  // One scene change at a time: refused (logged, completion never called) while another runs. The
  // completion runs once the scene is loaded; a change that fails ends the change too, without it.
  void LoadScene(std::string scene, Vantor::Callback<> completion = {});
  bool IsSceneLoading() const { return sceneLoading; }

  // Makes the object a child of the persistent root "DontDestroyGo", creating that root first when it is
  // missing or destroyed. Nothing for a missing object.
  void AddDontDestroyGo(engine::GameObject* object);
  // Destroys the persistent root with its children and forgets it.
  void DestroyDontDestroyGo();
  // The persistent root, or null.
  engine::GameObject* GetDontDestroyRoot() const;

  // The label font: the one set while it exists, else the built-in "Arial.ttf", which is then kept.
  std::shared_ptr<engine::Font> PreferredFont();
  // Stores the font and clears the loaded shell string table.
  void SetPreferredFont(std::shared_ptr<engine::Font> font);
  // Debug dump as one warning: "Res " + type + count, then one object name per line; `type` is a
  // component type name or "GameObject".
  void LogLoadedObjectsOfType(std::string_view type);

  // ---- Image registry (names are exact).
  // Empties the registry and the waiting list, then registers each entry in order.
  void RegisterImages(const std::optional<std::vector<TexInfo>>& list);
  // Registers the image (and an atlas's sprites), or keeps it waiting while its bundle is not registered.
  void RegisterTexInfo(const TexInfo& entry);
  // Gives every waiting image another chance.
  void RetryPendingImages();
  // A name registered already is logged and replaced.
  void AddImageRes(const std::string& name, std::shared_ptr<ImageRes> entry);
  std::shared_ptr<ImageRes> GetImageRes(std::string_view name) const;
  bool HasImage(std::string_view name) const;
  // The sprite-atlas component of the object template named by the image's PrefabName; none (logged)
  // when the image, the template or its atlas component is missing. The answer is valid until the next
  // DownloadBundles.
  engine::UIAtlasComponent* GetAtlas(std::string_view imageName);
  size_t ImageCount() const { return imageRegistry.size(); }
  // Entries waiting for their bundle; none while the list is absent.
  const std::optional<std::vector<TexInfo>>& PendingImages() const { return pendingImages; }

  // ---- Hooks to the subsystems that start after this one.
  // Replaces the bundle update that DownloadBundles runs once the registries are cleared (the built-in one
  // takes the bundle-update component of this object, attaches the opening screen of "Openning" and
  // downloads). A replacement starts OnInitiated with its image list when it is done; none restores the
  // built-in update.
  using UpdateStarter = std::function<void(ResManager&)>;
  static void SetUpdateStarter(UpdateStarter starter);
  // Gives the object "Network" (already under the persistent root) its network processor. Without one the
  // object stays bare and a line says so.
  using NetworkStarter = std::function<void(engine::GameObject* network)>;
  static void SetNetworkStarter(NetworkStarter starter);
  // Run before every scene change (the sound service drops its loops and finished one-shots) and after it
  // (the sprite factory releases its emptied material groups).
  static void SetSceneLoadHooks(std::function<void()> beforeLoad, std::function<void()> afterLoad);

 private:
  using ABMap = std::unordered_map<std::string, std::shared_ptr<AB>, engine::AsciiFoldHash, engine::AsciiFoldEqual>;
  using AssetIndex =
      std::unordered_map<std::string, std::shared_ptr<AB::ABIndexer>, engine::AsciiFoldHash, engine::AsciiFoldEqual>;
  struct ExactHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using ImageMap = std::unordered_map<std::string, std::shared_ptr<ImageRes>, ExactHash, std::equal_to<>>;
  // An atlas template copied once, inactive, under the shelf object; a changed template is copied anew.
  struct AtlasCopy {
    std::weak_ptr<engine::ObjectTemplate> source;
    engine::Ref<engine::GameObject> root;
  };

  void EraseIndexOf(const std::shared_ptr<AB>& record);
  void ClearAtlasCopies();
  engine::UIAtlasComponent* AtlasOf(const std::string& prefabName);

  engine::Ref<engine::GameObject> dontDestroyRoot;
  engine::Ref<DownloadBehaviour> downloader;
  AssetIndex assetIndex;
  ABMap bundleMap;
  ImageMap imageRegistry;
  std::optional<std::vector<TexInfo>> pendingImages;
  bool sceneLoading = false;
  std::shared_ptr<engine::Font> preferredFont;
  engine::Ref<engine::GameObject> atlasShelf;
  std::unordered_map<std::string, AtlasCopy> atlasCopies;
};
