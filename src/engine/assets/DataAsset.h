#pragma once
// A serialised data asset ("td_map_data.asset", "<model>.asset"): a JSON document, readable directly or
// as saved fields whose asset references resolve through the bundle it came from.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/SavedFields.h"

namespace engine {

class AssetBundle;

class DataAsset : public Asset {
 public:
  VANTOR_ASSET_CLASS(DataAsset, Asset)

  DataAsset(nlohmann::json data, std::weak_ptr<AssetBundle> origin);

  const nlohmann::json& data() const { return data_; }
  // The top level as saved fields (valid while this asset lives); {"ref": id} has nothing to point at here.
  SavedFields fields() const;

 private:
  class Context : public SavedFieldsContext {
   public:
    explicit Context(std::weak_ptr<AssetBundle> origin) : origin_(std::move(origin)) {}
    Object* FindLocal(int64_t) const override { return nullptr; }
    AssetPtr FindAsset(std::string_view name, const AssetClass& type) const override;

   private:
    std::weak_ptr<AssetBundle> origin_;
  };

  nlohmann::json data_;
  Context context_;
};

}  // namespace engine
