#pragma once
// The tower-defence registry: the decoration templates of three bundles by name, the mover and path-line
// templates and the mode's shared materials. Filled once, when the component wakes.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "tower_defence/TDDecoInfo.h"

class TDResManager : public engine::Behaviour {
 public:
  static constexpr std::string_view Deco_P = "td_decos_p";
  static constexpr std::string_view Level_P = "td_levels_p";
  static constexpr std::string_view Road_P = "td_roads_p";
  static constexpr std::string_view Tower_P = "td_tower_p";
  static constexpr std::string_view Mat_P = "td_mat_p";
  static constexpr std::string_view Texture_P = "td_tex_p";
  enum class TowerType : int { eGun = 0, eRocket = 1 };
  static inline const std::array<std::string, 2> TowerNames = {"TD_Gun", "TD_Rocket"};

  // The last one that woke; null once it is destroyed.
  static TDResManager* Instance() { return instance_.get(); }

  std::unordered_map<std::string, std::shared_ptr<TDDecoInfo>> DecoInfoMap;
  std::vector<std::shared_ptr<TDDecoInfo>> decoInfos, levelInfos, roadInfos, towerInfos;

  std::shared_ptr<engine::Material> mat_tdGround, mat_tdDeco1, mat_tdDeco2, mat_tdRoad, mat_towerDoor, mat_towerHill,
      mat_towerHill2;
  // "TD_MoveAgent.prefab" (its root carries the mover component) and "TDPathLine.prefab".
  std::shared_ptr<engine::ObjectTemplate> moveAgentTemplate;
  std::shared_ptr<engine::ObjectTemplate> pathLineTemplate;

  // The entry of that template name; none (logged) when the registry lacks it.
  std::shared_ptr<TDDecoInfo> GetDecoInfo(std::string_view name) const;
  // Loads the theme's textures into the shared materials.
  void SwitchTheme(int theme);
  // The part after the last "/" (all of it without one), then the postfix.
  static std::string AssetNameOf(std::string_view path, std::string_view postfix);

  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadDecoInfos(std::string_view bundle, std::vector<std::shared_ptr<TDDecoInfo>>& list);

  static inline engine::Ref<TDResManager> instance_;
};
