#pragma once
// The baked animations of one model ("<model>.asset"), found by name.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/DataAsset.h"
#include "visuals/MeshAnimationFrames.h"

class MeshAnimationFrameResource : public engine::Asset {
 public:
  VANTOR_ASSET_CLASS(MeshAnimationFrameResource, engine::Asset)

  // The bundle entry type of these assets.
  static constexpr std::string_view kAssetType = "meshanimation";

  std::string _modelName;
  std::vector<std::shared_ptr<MeshAnimationFrames>> _framData;

  bool HasAnimation(std::string_view name) const;
  // The animation of that name, or null.
  std::shared_ptr<MeshAnimationFrames> Item(std::string_view name) const;

  // Finds the mesh a reference names ("name" or {"asset": "name"}); null when there is none.
  using MeshResolver = std::function<std::shared_ptr<engine::Mesh>(const nlohmann::json& reference)>;

  // The document {"_modelName", "_framData": [{"_id", "_name", "_framePerSecond", "_frames": [mesh]}]},
  // where a mesh is a reference or inline {"vertices": [[x, y, z]], "uv": [[u, v]], "triangles": [i]}.
  // Null, with the reason in `error`, for a document of another shape or a mesh that cannot be had.
  static std::shared_ptr<MeshAnimationFrameResource> FromJson(const nlohmann::json& doc, const MeshResolver& resolve,
                                                              std::string& error);
  // The same document packed as a plain data asset (bundletool packs ".asset" files so); references
  // resolve through the data asset's bundle.
  static std::shared_ptr<MeshAnimationFrameResource> FromData(const engine::DataAsset& data, std::string& error);
  // Bundle entry loader of kAssetType.
  static engine::AssetLoadResult Load(std::span<const uint8_t> bytes, const engine::AssetLoadContext& context);
  // Registers the loader under kAssetType; safe to call repeatedly.
  static void RegisterAssetType();

 private:
  void BuildMap() const;

  // Built on first use from _framData in array order (names are expected to be unique).
  mutable std::map<std::string, std::shared_ptr<MeshAnimationFrames>, std::less<>> _dictFrameData;
  mutable bool mapBuilt_ = false;
};
