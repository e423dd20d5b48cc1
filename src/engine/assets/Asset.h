#pragma once
// Base of every shared engine resource (meshes, materials, textures, bundle assets): an Object held by
// std::shared_ptr, so whoever took one keeps it alive after its bundle or cache let go of it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

// Run-time class of an asset, with its base, so a request for a Texture accepts a Texture2D.
struct AssetClass {
  std::string_view name;
  const AssetClass* base = nullptr;

  bool IsA(const AssetClass& other) const {
    for (const AssetClass* c = this; c != nullptr; c = c->base)
      if (c == &other) return true;
    return false;
  }
};

// Declares the class record of an asset type: VANTOR_ASSET_CLASS(Texture2D, Texture).
#define VANTOR_ASSET_CLASS(Type, Base)                                \
  static const ::engine::AssetClass& StaticClass() {                  \
    static const ::engine::AssetClass c{#Type, &Base::StaticClass()}; \
    return c;                                                         \
  }                                                                   \
  const ::engine::AssetClass& assetClass() const override { return StaticClass(); }

class Asset : public Object, public std::enable_shared_from_this<Asset> {
 public:
  Asset() = default;
  explicit Asset(std::string name) : Object(std::move(name)) {}
  ~Asset() override = default;

  static const AssetClass& StaticClass() {
    static const AssetClass c{"Asset", nullptr};
    return c;
  }
  virtual const AssetClass& assetClass() const { return StaticClass(); }
  bool IsA(const AssetClass& type) const { return assetClass().IsA(type); }
};

using AssetPtr = std::shared_ptr<Asset>;

// The asset as a T, or null when it is none or of another class.
template <class T>
std::shared_ptr<T> AssetCast(const AssetPtr& asset) {
  if (asset == nullptr || !asset->IsA(T::StaticClass())) return nullptr;
  return std::static_pointer_cast<T>(asset);
}

}  // namespace engine
