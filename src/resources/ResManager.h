#pragma once
// The resource manager: the local resource folder, the local and in-package manifests, and (on the main
// object) the registry of bundle records and asset names that the bundle loader consults.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "resources/ABFetcher.h"
#include "resources/FullManifest.h"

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
  // persistent root and the image registry.
};
