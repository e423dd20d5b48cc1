/*
 * Rebuilds the battlefield from one layout at a time. A load starts with Clear, then CreateDeco
 * fills the lists by kind of decoration, and the spawner is set up last because it needs the exit
 * and the start areas gathered on the way. Each failing path empties the spawner, but objects
 * already placed stay until the next Clear.
 */
#include "tower_defence/TDTerrainManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Shader.h"
#include "foundation/Logger.h"
#include "resources/BundleManager.h"
#include "tower_defence/TDDecorateFullMap.h"
#include "tower_defence/TDMonsterSpawner.h"
#include "tower_defence/TDResManager.h"
#include "tower_defence/TDTerrainUtils.h"

// The size lives in the TDTerrainUtils statics, so it is shared by all managers and is what
// IsGridInAllRange checks against.
int TDTerrainManager::MapWidth() { return TDTerrainUtils::MapWidth; }
void TDTerrainManager::SetMapWidth(int width) { TDTerrainUtils::MapWidth = width; }
int TDTerrainManager::MapHeight() { return TDTerrainUtils::MapHeight; }
void TDTerrainManager::SetMapHeight(int height) { TDTerrainUtils::MapHeight = height; }

namespace {

// Returns false so that callers can report and leave in one statement; with a null error the
// reason is dropped.
bool Fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return false;
}

}  // namespace

bool TDTerrainManager::LoadMapData(std::string_view name, std::string* error) {
  auto full = TDDecorateFullMap::Instance();
  // An absent TDDecorateFullMap instance ends in the same failure as an unknown name.
  const TDDecorateMapData* layout = full != nullptr ? full->GetData(name) : nullptr;
  if (layout == nullptr) {
    Clear();
    TDMonsterSpawner::ClearAll();
    return Fail(error, "No tower-defence layout named " + std::string(name));
  }
  return InitMapData(layout, error);
}

bool TDTerrainManager::InitMapData(const TDDecorateMapData* layout, std::string* error) {
  // Must come first: an exitArea left from the previous layout would let a layout without an exit
  // pass the check near the end.
  Clear();
  // Whatever fails below, no spawner state of the previous battlefield may outlive it.
  if (layout == nullptr) {
    TDMonsterSpawner::ClearAll();
    return Fail(error, "No tower-defence layout");
  }
  SetMapWidth(layout->_mapSizeX);
  SetMapHeight(layout->_mapSizeZ);
  if (terrain) terrain->Initiate(MapWidth(), MapHeight());
  for (const TDDecorate& decoration : layout->_data) {
    // The first unknown template ends the load before the camera, path lines and theme are
    // touched; the new map size and the decorations made so far remain.
    if (CreateDeco(decoration) == nullptr) {
      TDMonsterSpawner::ClearAll();
      return Fail(error, "Unknown tower-defence decoration template " + decoration._decoName + " in layout " +
                             layout->_name);
    }
  }
  if (cameraTransform) {
    const engine::Vector3 at = cameraTransform->position();
    // Only x and z come from the layout. A camera at height 30 with layout values 12 and 8 ends at
    // (12, 30, 8).
    cameraTransform->SetPosition(engine::Vector3(layout->_cameraX, at.y, layout->_cameraZ));
  }
  TDResManager* res = TDResManager::Instance();
  // Path lines are optional: without paths, resource manager or template this block is skipped and
  // the load can still succeed.
  if (layout->_paths && res != nullptr && res->pathLineTemplate != nullptr) {
    for (const TDPath& path : *layout->_paths) {
      engine::GameObject* go = engine::Instantiate(res->pathLineTemplate);
      if (go == nullptr) continue;
      auto* line = go->GetComponent<TDPathLine>();
      if (line == nullptr) {
        Logger::LogError("The path-line template has no TDPathLine");
        // The copy never reaches pathList, so Clear could not destroy it later.
        engine::Object::Destroy(go);
        continue;
      }
      line->SetPathPoints(path._points);
      // Set before the search below, which sorts by this value.
      line->index = path._index;
      go->SetActive(true);
      go->transform()->SetParent(pathContainer.get(), true);
      // Inserting after equal indexes keeps layout order among them: paths indexed 2, 1, 2 end as
      // 1, first 2, second 2.
      auto at = std::upper_bound(pathList.begin(), pathList.end(), line->index,
                                 [](int index, const engine::Ref<TDPathLine>& l) { return l && index < l->index; });
      pathList.insert(at, engine::Ref<TDPathLine>(line));
    }
  }
  if (res != nullptr) res->SwitchTheme(layout->_theme);
  // Also empty when an exit decoration was placed but no TDMapArea was found under it.
  if (!exitArea) {
    TDMonsterSpawner::ClearAll();
    return Fail(error, "Tower-defence layout " + layout->_name + " has no exit");
  }
  // Every start decoration keeps its place, with or without an area, so spawn numbers match GetStartAreas.
  std::vector<TDMapArea*> areas;
  for (const auto& a : startAreas) areas.push_back(a.get());
  // The agent types go in the order normal, boss, with 0 standing in for a surface that is not
  // set.
  TDMonsterSpawner::Init(
      areas, exitArea->transform()->position(),
      {_normalSurface ? _normalSurface->agentTypeID() : 0, _bossSurface ? _bossSurface->agentTypeID() : 0});
  return true;
}

// The arguments are ignored; the ground is rebuilt at the size currently stored, so set MapWidth
// and MapHeight beforehand.
void TDTerrainManager::InitMap(int /*a*/, int /*b*/, float /*c*/) {
  if (terrain) terrain->Initiate(MapWidth(), MapHeight());
}

// Tower places, start areas and the exit belong to decoration objects, so destroying the
// decorations covers them and their lists are just emptied. Map size, camera and the surfaces'
// navigation data are left alone.
void TDTerrainManager::Clear() {
  for (const auto& deco : decoList)
    if (deco) engine::Object::Destroy(deco->gameObject());
  decoList.clear();
  for (const auto& line : pathList)
    if (line) engine::Object::Destroy(line->gameObject());
  pathList.clear();
  towerPlaces.clear();
  startAreas.clear();
  startTransforms.clear();
  exitArea = nullptr;
}

TDDeco* TDTerrainManager::CreateDeco(const TDDecorate& decoration) {
  TDResManager* res = TDResManager::Instance();
  std::shared_ptr<TDDecoInfo> info = res != nullptr ? res->GetDecoInfo(decoration._decoName) : nullptr;
  // Checked before the object is created, so an unknown template leaves nothing behind in the
  // scene.
  if (info == nullptr) return nullptr;
  engine::GameObject* go = engine::GameObject::Create();
  auto* deco = go->AddComponent<TDDeco>();
  // Resets local position and scale, so it has to run before SetData or it would undo a placement
  // made there.
  TDTerrainUtils::AddToParent(go->transform(), decoRoot.get(), false);
  deco->SetData(info, decoration);
  decoList.emplace_back(deco);
  if (info->IsEnter()) {
    // Grows in step with startTransforms, so one index means the same start in both, even if the
    // area reference is empty.
    startAreas.emplace_back(go->GetComponentInChildren<TDMapArea>());
    startTransforms.emplace_back(go->transform());
  } else if (info->IsExit()) {
    // With several exit decorations the last one wins.
    exitArea = go->GetComponentInChildren<TDMapArea>();
  } else if (info->IsTowerPlace()) {
    towerPlaces.emplace_back(go->transform());
  } else if (info->IsRoad()) {
    // A template named "road" asks for road_n.asset and road_b.asset. Each road replaces the data
    // of the one before, so the last road with a found asset decides.
    UseRoadData(info->name + "_n.asset", _normalSurface.get());
    UseRoadData(info->name + "_b.asset", _bossSurface.get());
  }
  return deco;
}

void TDTerrainManager::UseRoadData(const std::string& assetName, engine::NavMeshSurface* surface) {
  auto data = engine::AssetCast<engine::NavMeshData>(
      BundleManager::Instance().GetAsset(assetName, engine::Asset::StaticClass()));
  // A missing asset or surface leaves the current navigation data in use.
  if (data == nullptr || surface == nullptr) return;
  surface->RemoveData();
  surface->SetNavMeshData(data);
  surface->AddData();
}

void TDTerrainManager::RemoveDeco(TDDeco* deco) {
  // Only the list entry goes: the object is not destroyed here, and Clear will no longer destroy
  // it either.
  std::erase_if(decoList, [deco](const engine::Ref<TDDeco>& d) { return d.get() == deco; });
}

engine::GameObject* TDTerrainManager::HitTestTowerPlace(const engine::Ray& ray) const {
  for (const auto& place : towerPlaces) {
    if (!place) continue;
    auto* collider = place->gameObject()->GetComponentInChildren<engine::BoxCollider>();
    engine::RaycastHit hit;
    // Returns the collider's own object, which may be a child of the tower place.
    if (collider != nullptr && collider->Raycast(ray, hit, kTowerRayDistance)) return collider->gameObject();
  }
  return nullptr;
}

engine::Transform* TDTerrainManager::GetEndArea() const { return exitArea ? exitArea->transform() : nullptr; }

void TDTerrainManager::Awake() {
  LuaBehaviour::Awake();
  if (terrain) terrain->manager = this;
  if (lightTransform) {
    const engine::Vector3 f = lightTransform->forward();
    // This class sends the direction only here, so it does not follow a light turned later.
    engine::Shader::SetGlobalVector("_VertexShadowLightDir", engine::Vector4(f.x, f.y, f.z, 0));
  }
}

void TDTerrainManager::ReadSavedFields(const engine::SavedFields& fields) {
  LuaBehaviour::ReadSavedFields(fields);
  auto transformOf = [&](const char* name, engine::Ref<engine::Transform>& out) {
    // A field that is not saved keeps its present value.
    if (fields.Has(name)) out = fields.GetComponent<engine::Transform>(name);
  };
  if (fields.Has("terrain")) terrain = fields.GetComponent<TDTerrain>("terrain");
  transformOf("lightTransform", lightTransform);
  transformOf("cameraTransform", cameraTransform);
  if (fields.Has("_normalSurface")) _normalSurface = fields.GetComponent<engine::NavMeshSurface>("_normalSurface");
  if (fields.Has("_bossSurface")) _bossSurface = fields.GetComponent<engine::NavMeshSurface>("_bossSurface");
  transformOf("decoRoot", decoRoot);
  transformOf("pathContainer", pathContainer);
}
