/*
 * Fills the decoration registry from three bundles and fetches the shared templates and materials
 * when the component wakes. LoadDecoInfos puts the same entry object into a per-bundle list and
 * into the name map that GetDecoInfo searches. SwitchTheme later changes textures on the shared
 * materials, so it affects whatever is drawn with them and needs Awake to have run.
 */
#include "tower_defence/TDResManager.h"

#include <algorithm>

#include "engine/render/Texture2D.h"
#include "foundation/Logger.h"
#include "resources/BundleManager.h"
#include "resources/ResManager.h"

std::shared_ptr<TDDecoInfo> TDResManager::GetDecoInfo(std::string_view name) const {
  auto it = DecoInfoMap.find(std::string(name));
  if (it == DecoInfoMap.end()) {
    Logger::LogError("No tower-defence decoration template: " + std::string(name));
    return nullptr;
  }
  return it->second;
}

// For example, "a/b/TD_Gun" with ".prefab" gives "TD_Gun.prefab".
std::string TDResManager::AssetNameOf(std::string_view path, std::string_view postfix) {
  const size_t slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (!postfix.empty()) name += postfix;
  return name;
}

void TDResManager::SwitchTheme(int theme) {
  ResManager* res = ResManager::Instance();
  const std::string n = std::to_string(theme);
  struct Slot {
    std::string texture;
    engine::Material* material;
    const char* property;
  };
  // Theme 2 asks for "tex_deco_2.png" and so on. The ground material takes three textures, under
  // three different properties.
  const Slot slots[] = {
      {"tex_deco_" + n + ".png", mat_tdDeco1.get(), "_MainTex"},
      {"tex_td_dec_" + n + ".png", mat_tdDeco2.get(), "_MainTex"},
      {"tex_levels_" + n + ".png", mat_towerDoor.get(), "_MainTex"},
      {"tex_td_zy_" + n + ".png", mat_tdRoad.get(), "_MainTex"},
      {"tex_td_r_" + n + ".png", mat_tdGround.get(), "_MainTex"},
      {"tex_td_g_" + n + ".png", mat_tdGround.get(), "_GrassTex"},
      {"tex_td_b_" + n + ".png", mat_tdGround.get(), "_DetailTex"},
  };
  for (const Slot& s : slots) {
    std::shared_ptr<engine::Texture2D> texture = res != nullptr ? res->GetTexture(s.texture) : nullptr;
    // A texture that was not found is still set, as null, so the previous theme's texture does not
    // stay on the material. A missing material is skipped.
    if (s.material != nullptr) s.material->SetTexture(s.property, texture);
  }
}

void TDResManager::LoadDecoInfos(std::string_view bundle, std::vector<std::shared_ptr<TDDecoInfo>>& list) {
  BundleManager& bundles = BundleManager::Instance();
  std::shared_ptr<AB> record = bundles.GetAB(bundle);
  if (record == nullptr) return;
  // Sorts the bundle record's own list in place, which makes the order of the entries depend on
  // the paths alone.
  std::sort(record->assets.begin(), record->assets.end());
  for (const std::string& path : record->assets) {
    const std::string name = AssetNameOf(path, record->postfix.value_or(""));
    auto prefab = engine::AssetCast<engine::ObjectTemplate>(bundles.GetAsset(name, engine::Asset::StaticClass()));
    if (prefab == nullptr) {
      // Nothing to place from it; the original would fail on the first use of the entry instead.
      Logger::LogError("Tower-defence decoration is not an object template: " + name);
      continue;
    }
    auto info = std::make_shared<TDDecoInfo>(prefab, prefab->name());
    // The first entry of a name keeps its place in the map. A later duplicate is logged but still
    // joins its list, so it can be reached there and not by name.
    if (!DecoInfoMap.try_emplace(info->name, info).second)
      Logger::LogError(Logger::Format("{0}\n{1}", {"An entry with the same name is already registered.", info->name}));
    list.push_back(info);
  }
}

void TDResManager::Awake() {
  instance_ = this;
  // The order matters for duplicate names across bundles: decorations win over levels, and levels
  // over roads.
  LoadDecoInfos(Deco_P, decoInfos);
  LoadDecoInfos(Level_P, levelInfos);
  LoadDecoInfos(Road_P, roadInfos);
  BundleManager& bundles = BundleManager::Instance();
  moveAgentTemplate = bundles.GetAsset<engine::ObjectTemplate>("TD_MoveAgent.prefab");
  pathLineTemplate = bundles.GetAsset<engine::ObjectTemplate>("TDPathLine.prefab");
  mat_tdGround = bundles.GetAsset<engine::Material>("mat_tdGround.mat");
  mat_tdDeco1 = bundles.GetAsset<engine::Material>("mat_tdDeco1.mat");
  mat_tdDeco2 = bundles.GetAsset<engine::Material>("mat_tdDeco2.mat");
  mat_towerDoor = bundles.GetAsset<engine::Material>("mat_towerDoor.mat");
  mat_towerHill = bundles.GetAsset<engine::Material>("mat_towerHill.mat");
  mat_towerHill2 = bundles.GetAsset<engine::Material>("mat_towerHill2.mat");
  mat_tdRoad = bundles.GetAsset<engine::Material>("mat_tdRoad.mat");
}

void TDResManager::OnDestroy() {
  // If another manager woke after this one, the instance already points to that one and must stay.
  if (instance_.get() == this) instance_ = nullptr;
}
