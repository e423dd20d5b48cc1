#pragma once
// Turns a layout into the battlefield: sizes the ground, places the decorations and sorts them into start
// areas, the exit, tower places and roads (whose baked navigation data goes live on the normal and boss
// surfaces), moves the camera, makes the path lines, applies the theme and hands the spawner its areas.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Ray.h"
#include "engine/nav/NavMeshSurface.h"
#include "script_host/LuaBehaviour.h"
#include "tower_defence/TDDeco.h"
#include "tower_defence/TDMapArea.h"
#include "tower_defence/TDPathLine.h"
#include "tower_defence/TDTerrain.h"

class TDDecorate;
class TDDecorateMapData;

class TDTerrainManager : public LuaBehaviour {
 public:
  static constexpr float kTowerRayDistance = 4000;

  engine::Ref<TDTerrain> terrain;
  engine::Ref<engine::Transform> lightTransform;
  engine::Ref<engine::Transform> cameraTransform;
  engine::Ref<engine::NavMeshSurface> _normalSurface;
  engine::Ref<engine::NavMeshSurface> _bossSurface;
  engine::Ref<engine::Transform> decoRoot;
  engine::Ref<engine::Transform> pathContainer;

  std::vector<engine::Ref<TDDeco>> decoList;
  std::vector<engine::Ref<TDPathLine>> pathList;  // by path index, equal indexes in layout order
  std::vector<engine::Ref<engine::Transform>> towerPlaces;
  std::vector<engine::Ref<TDMapArea>> startAreas;
  std::vector<engine::Ref<engine::Transform>> startTransforms;
  engine::Ref<TDMapArea> exitArea;

  static int MapWidth();
  static void SetMapWidth(int width);
  static int MapHeight();
  static void SetMapHeight(int height);

  // The layout of that exact name. False, with the reason in *error, when there is no such layout (the
  // battlefield is cleared), when a decoration's template is unknown (the load stops there) or when the
  // layout has no exit (the battlefield stands, the spawner is left empty).
  bool LoadMapData(std::string_view name, std::string* error = nullptr);
  bool InitMapData(const TDDecorateMapData* layout, std::string* error = nullptr);
  void InitMap(int a, int b, float c);
  void Clear();
  // Null (logged) when the registry lacks the template.
  TDDeco* CreateDeco(const TDDecorate& decoration);
  void RemoveDeco(TDDeco* deco);
  // The first tower place in list order whose collider the ray hits within 4000 units.
  engine::GameObject* HitTestTowerPlace(const engine::Ray& ray) const;
  engine::Transform* GetEndArea() const;

  // The script's creation step, then the terrain's manager and the light direction for the shaders.
  void Awake() override;
  // LuaBehaviour fields plus "terrain", "lightTransform", "cameraTransform", "_normalSurface",
  // "_bossSurface", "decoRoot", "pathContainer".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void UseRoadData(const std::string& assetName, engine::NavMeshSurface* surface);
};
