/*
 * Drives handlers from one Update and keeps loaded models by name. Registration goes through the
 * current instance and replaces its handler list, while Update walks the list it took at the
 * start. The rate settings are static and shared by all instances; the handlers, the gathered time
 * and the model cache belong to one instance.
 */
#include "visuals/MeshFramePlayerManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "foundation/Logger.h"
#include "resources/BundleManager.h"
#include "resources/ResManager.h"

void MeshFramePlayerManager::UpdateHandler::operator()(float elapsed) const {
  if (native_ && *native_) (*native_)(elapsed);
  if (script_.valid()) script_.Call({engine::LuaValue(static_cast<double>(elapsed))});
}

MeshFramePlayerManager::MeshFramePlayerManager() { instance_ = this; }

// If a second manager was constructed meanwhile, instance_ already points to it and must survive
// the end of the first.
MeshFramePlayerManager::~MeshFramePlayerManager() {
  if (instance_ == this) instance_ = nullptr;
}

void MeshFramePlayerManager::SetFrameRate(int rate) {
  if (rate <= 0 || rate >= 60) {
    Logger::Log("[MeshFramePlayerManager]Trying to set invalid frame rate : " + std::to_string(rate) + ", skipped.");
    return;
  }
  if (rate == frameRate_) {
    Logger::LogWarning("[MeshFramePlayerManager]No need to update frame rate.");
    return;
  }
  // Rate and interval change together, as Update reads only the interval: 25 per second gives 0.04
  // s.
  frameRate_ = rate;
  frameInterval_ = 1.0f / static_cast<float>(rate);
}

void MeshFramePlayerManager::ResetSettings() {
  limitFrameRate_ = false;
  frameRate_ = 20;
  frameInterval_ = 1.0f / 20.0f;
}

std::shared_ptr<MeshAnimationFrameResource> MeshFramePlayerManager::LoadModelData(std::string_view modelName) {
  if (auto it = models.find(modelName); it != models.end()) return it->second;
  const std::string assetName = std::string(modelName) + ".asset";
  // The resource manager's lookup is the bundle manager's; before "Main" wakes we ask that directly.
  // Any class: bundletool packs ".asset" files as data assets, which carry the same document.
  const engine::AssetClass& type = engine::Asset::StaticClass();
  engine::AssetPtr asset = ResManager::Instance() ? ResManager::Instance()->GetAsset(assetName, type)
                                                  : BundleManager::Instance().GetAsset(assetName, type);
  // The asset is either a frame resource already or a data asset that FromData converts. Only a
  // failed conversion is logged here; for a model that is not found the caller gets null and does
  // the reporting.
  auto model = engine::AssetCast<MeshAnimationFrameResource>(asset);
  if (!model) {
    if (auto data = engine::AssetCast<engine::DataAsset>(asset)) {
      std::string error;
      model = MeshAnimationFrameResource::FromData(*data, error);
      if (!model) engine::Log::Warning("The model " + assetName + " is no mesh animation: " + error);
    }
  }
  // Caching the converted model lets all players of one name share it and skips a second
  // conversion.
  if (model) models.emplace(std::string(modelName), model);
  return model;
}

// Registering the same handler twice makes two entries, so it is called twice per tick and needs
// two removals.
void MeshFramePlayerManager::RegistUpdate(const UpdateHandler& handler) {
  MeshFramePlayerManager* m = instance_;
  if (m == nullptr) return;
  auto next = std::make_shared<std::vector<UpdateHandler>>();
  if (m->OnPlayerUpdate) *next = *m->OnPlayerUpdate;
  next->push_back(handler);
  m->OnPlayerUpdate = std::move(next);
}

void MeshFramePlayerManager::UnRegistUpdate(const UpdateHandler& handler) {
  MeshFramePlayerManager* m = instance_;
  if (m == nullptr || !m->OnPlayerUpdate) return;
  auto next = std::make_shared<std::vector<UpdateHandler>>(*m->OnPlayerUpdate);
  // One registration goes per removal, the last one first, as a multicast list removes.
  for (size_t i = next->size(); i-- > 0;) {
    if ((*next)[i] == handler) {
      next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  m->OnPlayerUpdate = std::move(next);
}

void MeshFramePlayerManager::Start() { engine::Object::DontDestroyOnLoad(gameObject()); }

void MeshFramePlayerManager::Update() {
  // With no handlers, no time is gathered either.
  if (!OnPlayerUpdate || OnPlayerUpdate->empty()) return;
  // This reference keeps the old list alive when a handler registers or unregisters during the
  // loop. A handler removed in that way may still be called once in this tick.
  const std::shared_ptr<const std::vector<UpdateHandler>> handlers = OnPlayerUpdate;
  const float dt = engine::Time::deltaTime();
  if (!limitFrameRate_) {
    for (const UpdateHandler& h : *handlers) h(dt);
    return;
  }
  elapsed += dt;
  if (elapsed >= frameInterval_) {
    // At 20 per second and frames of 0.016 s, the fourth frame reaches 0.064 s and passes all of
    // it on. Clearing to zero therefore loses no time, though calls come somewhat less often than
    // the set rate.
    const float step = elapsed;
    elapsed = 0.0f;
    for (const UpdateHandler& h : *handlers) h(step);
  }
}
