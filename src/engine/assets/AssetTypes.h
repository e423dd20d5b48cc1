#pragma once
// Asset types registered by name (the type an entry carries in its bundle), each with the class it makes
// and its loader; and the asset classes known by name (for typed references in documents).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class AssetBundle;

// What a loader knows about the entry it loads.
struct AssetLoadContext {
  std::string_view entryPath;     // full path inside the bundle
  std::string_view assetName;     // file name without directory and extension
  AssetBundle* bundle = nullptr;  // the bundle the entry came from (null for built-in resources)

  // An asset the entry refers to: through its bundle first, then the global resolver and the built-ins.
  AssetPtr FindAsset(std::string_view name, const AssetClass& type) const;
};

// A loaded asset, or the reason it could not be made.
struct AssetLoadResult {
  AssetPtr asset;
  std::string error;

  static AssetLoadResult Fail(std::string why) { return {nullptr, std::move(why)}; }
};

using AssetLoader = std::function<AssetLoadResult(std::span<const uint8_t> bytes, const AssetLoadContext& context)>;

struct AssetTypeInfo {
  std::string name;
  const AssetClass* produces = nullptr;
  AssetLoader load;
};

class AssetTypes {
 public:
  // Type names are compared without regard to ASCII letter case. A second registration of a name
  // replaces the first. The built-in types (text, bytes, texture, material, shader, template, scene,
  // font, atlas, data) are registered before the first lookup.
  static void Register(std::string typeName, const AssetClass& produces, AssetLoader loader);
  static const AssetTypeInfo* Find(std::string_view typeName);

  // Asset classes by exact name ("Texture2D", "Material"); the classes of registered types and their
  // bases are known, others are added with RegisterClass.
  static void RegisterClass(const AssetClass& assetClass);
  static const AssetClass* FindClass(std::string_view className);
};

// Fills the registry with the built-in types (defined beside their loaders).
void RegisterBuiltinAssetTypes();

}  // namespace engine
