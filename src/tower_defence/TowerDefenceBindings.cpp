/*
 * Exposes the battlefield, its path lines, monster movers, spawner and spawn tables to Lua. One
 * function adds the binder to the client set, the other describes the classes to the registry it
 * is given. Members whose native types suit scripts are bound directly; the rest go through small
 * lambdas that unwrap references, copy shared data, cast components or turn a failure into an
 * exception.
 */
#include "tower_defence/TowerDefenceBindings.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/assets/DataAsset.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaWholeNumber.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/render/Material.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIGrid.h"
#include "script_host/LuaBehaviour.h"
#include "tower_defence/TDCacheManager.h"
#include "tower_defence/TDGridMesh.h"
#include "tower_defence/TDGroundMesh.h"
#include "tower_defence/TDMonsterSpawner.h"
#include "tower_defence/TDScreenEffect_TowerRange.h"
#include "tower_defence/TDSpawnDatas.h"
#include "tower_defence/TDTerrainManager.h"
#include "tower_defence/TDTerrainUtils.h"
#include "visuals/EffectsBindings.h"
#include "visuals/MeshFramePlayer.h"
#include "visuals/ScreenDepthEffect.h"

using engine::Transform;
using engine::Vector3;

namespace {

// Drops empty references and keeps the order of the rest, so positions can differ from the native
// list: a first, an empty and a third entry reach the script as two items, the third at the second
// place.
template <class T>
std::vector<T*> Live(const std::vector<engine::Ref<T>>& refs) {
  std::vector<T*> out;
  for (const auto& r : refs)
    if (r) out.push_back(r.get());
  return out;
}

// The way back from a script's list to the references the manager stores. Nothing is filtered
// here; a null entry becomes an empty reference, which Live leaves out on the next read.
template <class T>
std::vector<engine::Ref<T>> Refs(const std::vector<T*>& list) {
  return std::vector<engine::Ref<T>>(list.begin(), list.end());
}

// Spawn data records reach Lua as copies: they are small and read-only for the scripts.
template <class T>
std::shared_ptr<T> Copy(const T* item) {
  // A missing record gives an empty pointer instead of a dereference of null.
  return item != nullptr ? std::make_shared<T>(*item) : nullptr;
}

}  // namespace

void RegisterTowerDefenceBindings() {
  // Hands over the function's address only; no class is bound at this point.
  engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindTowerDefenceClasses);
}

// The strings are the names scripts use, so renaming one breaks scripts while the C++ still
// compiles. Some differ from the native member behind them: GetStartAreas returns startTransforms,
// not the startAreas list, and GetTowerTransforms returns towerPlaces.
void BindTowerDefenceClasses(engine::LuaRegistry& r) {
  // Play is wrapped in a lambda that takes just the state name, so scripts have that single form
  // of the call.
  r.BindClass<engine::Animator, engine::Behaviour>("Animator")
      .Property("speed", &engine::Animator::speed, &engine::Animator::speed)
      .Method("Play", [](engine::Animator& a, std::string state) { a.Play(state); });

  // Bound without members of its own: scripts only need the type to pass the object around, as the
  // groundMesh property of TDTerrain does.
  r.BindClass<TDGroundMesh, engine::Behaviour>("TDGroundMesh");
  r.BindClass<TDGridMesh, engine::Behaviour>("TDGridMesh")
      .Method("FadeIn", &TDGridMesh::FadeIn)
      .Method("FadeOut", &TDGridMesh::FadeOut);

  // The two ranges limit the width and height a script may give Initiate; the calls
  // TDTerrainManager makes in C++ do not pass through them. The camera travels as a plain
  // component and is cast back on assignment, so assigning a component that is not a camera clears
  // the field. The manager has a getter only, because TDTerrainManager::Awake sets it. LeftGrid
  // and TopGrid are class-wide values, which is why their lambdas ignore the instance.
  r.BindClass<TDTerrain, LuaBehaviour>("TDTerrain")
      .Method("Initiate", &TDTerrain::Initiate)
      .Range(1, 0, TDTerrain::kMaxMapSize)
      .Range(2, 0, TDTerrain::kMaxMapSize)
      .Method("ActiveGrids", &TDTerrain::ActiveGrids)
      .Method("DeactiveGrids", &TDTerrain::DeactiveGrids)
      .Method("SwitchActiveGrids", &TDTerrain::SwitchActiveGrids)
      .Method("MoveTo", &TDTerrain::MoveTo)
      .Method("IsRectVisible", &TDTerrain::IsRectVisible)
      .Property(
          "groundMesh", [](const TDTerrain& t) { return t.groundMesh.get(); },
          [](TDTerrain& t, TDGroundMesh* m) { t.groundMesh = m; })
      .Property(
          "gridMesh", [](const TDTerrain& t) { return t.gridMesh.get(); },
          [](TDTerrain& t, TDGridMesh* m) { t.gridMesh = m; })
      .Property(
          "myCamera", [](const TDTerrain& t) -> engine::Component* { return t.myCamera.get(); },
          [](TDTerrain& t, engine::Component* c) { t.myCamera = dynamic_cast<engine::Camera*>(c); })
      .Property("manager", [](const TDTerrain& t) { return t.manager.get(); })
      .Property("mapWidth", &TDTerrain::mapWidth)
      .Property("mapHeight", &TDTerrain::mapHeight)
      .Property("MinLeft", &TDTerrain::MinLeft)
      .Property("MinTop", &TDTerrain::MinTop)
      .Property("MaxRight", &TDTerrain::MaxRight)
      .Property("MaxBottom", &TDTerrain::MaxBottom)
      .Property("LeftGrid", [](const TDTerrain&) { return TDTerrain::LeftGrid; })
      .Property("TopGrid", [](const TDTerrain&) { return TDTerrain::TopGrid; })
      .Property("gridsActive", &TDTerrain::gridsActive)
      .Property("windowRows", &TDTerrain::windowRows);

  // Scripts load layouts by name; InitMapData, Clear, CreateDeco and RemoveDeco are not offered.
  // List getters build a new list on each read, so editing the result does not alter the manager;
  // a script has to assign decoList or pathList as a whole. Such an assignment destroys no
  // objects, and Clear will then destroy only those in the new list. An assigned pathList is also
  // not sorted by index. MapWidth and MapHeight ignore the instance and change the shared size
  // without rebuilding the ground; InitMap does that.
  r.BindClass<TDTerrainManager, LuaBehaviour>("TDTerrainManager")
      // A layout that cannot be loaded is the calling script's error.
      .Method("LoadMapData",
              [](TDTerrainManager& m, std::string name) {
                std::string error;
                // The reason becomes the exception's message. By the time it is thrown the
                // previous battlefield has already been cleared, so a script that catches the
                // error cannot carry on with the old one.
                if (!m.LoadMapData(name, &error)) throw std::runtime_error(error);
              })
      .Method("InitMap", &TDTerrainManager::InitMap)
      // No ray value reaches Lua: the ray comes as its origin and direction.
      .Method("HitTestTowerPlace",
              [](const TDTerrainManager& m, const Vector3& origin, const Vector3& direction) {
                // The manager applies its own distance limit, and a ray that meets no tower place
                // yields null rather than an error.
                return m.HitTestTowerPlace(engine::Ray(origin, direction));
              })
      .Method("GetTowerTransforms", [](const TDTerrainManager& m) { return Live(m.towerPlaces); })
      .Method("GetStartAreas", [](const TDTerrainManager& m) { return Live(m.startTransforms); })
      .Method("GetEndArea", &TDTerrainManager::GetEndArea)
      .Method("GetPathList", [](const TDTerrainManager& m) { return Live(m.pathList); })
      .Property(
          "MapWidth", [](const TDTerrainManager&) { return TDTerrainManager::MapWidth(); },
          [](TDTerrainManager&, int v) { TDTerrainManager::SetMapWidth(v); })
      .Property(
          "MapHeight", [](const TDTerrainManager&) { return TDTerrainManager::MapHeight(); },
          [](TDTerrainManager&, int v) { TDTerrainManager::SetMapHeight(v); })
      .Property(
          "terrain", [](const TDTerrainManager& m) { return m.terrain.get(); },
          [](TDTerrainManager& m, TDTerrain* t) { m.terrain = t; })
      .Property(
          "lightTransform", [](const TDTerrainManager& m) { return m.lightTransform.get(); },
          [](TDTerrainManager& m, Transform* t) { m.lightTransform = t; })
      .Property(
          "cameraTransform", [](const TDTerrainManager& m) { return m.cameraTransform.get(); },
          [](TDTerrainManager& m, Transform* t) { m.cameraTransform = t; })
      .Property(
          "decoRoot", [](const TDTerrainManager& m) { return m.decoRoot.get(); },
          [](TDTerrainManager& m, Transform* t) { m.decoRoot = t; })
      .Property(
          "pathContainer", [](const TDTerrainManager& m) { return m.pathContainer.get(); },
          [](TDTerrainManager& m, Transform* t) { m.pathContainer = t; })
      .Property(
          "decoList", [](const TDTerrainManager& m) { return Live(m.decoList); },
          [](TDTerrainManager& m, std::vector<TDDeco*> list) { m.decoList = Refs(list); })
      .Property(
          "pathList", [](const TDTerrainManager& m) { return Live(m.pathList); },
          [](TDTerrainManager& m, std::vector<TDPathLine*> list) { m.pathList = Refs(list); });
  // Needed as the element type of decoList, with no members for scripts to call.
  r.BindClass<TDDeco, engine::Behaviour>("TDDeco");

  // Unsigned 32-bit results are widened to double, which holds each such value exactly. MapWidth
  // and MapHeight here are the same statics that the TDTerrainManager properties reach, so a write
  // through either shows in both. The form of Random follows its arguments: Random(10) with a draw
  // of 0.37 gives the integer 3, while Random(10.5) with a draw of 0.5 gives 5.25.
  r.BindStatic("TDTerrainUtils")
      .Function("AddToParent", &TDTerrainUtils::AddToParent)
      .Function("GetSlopeHighAutoData",
                [](int dir) { return static_cast<double>(TDTerrainUtils::GetSlopeHighAutoData(dir)); })
      .Function("GetSlopeIndexByDir",
                [](int dir) {
                  // The native function returns one shared array that its next call overwrites.
                  // Copying it gives the script a list of its own, so results for two directions
                  // can be held side by side.
                  const auto& a = TDTerrainUtils::GetSlopeIndexByDir(dir);
                  return std::vector<double>(a.begin(), a.end());
                })
      .Function("GetSlopeRotation", &TDTerrainUtils::GetSlopeRotation)
      .Function("GridToWorldPosition", &TDTerrainUtils::GridToWorldPosition)
      .Function("IsGridInAllRange", &TDTerrainUtils::IsGridInAllRange)
      .Function("RandomBool", [] { return TDTerrainUtils::RandomBool(); })
      .Function("RandomBool", [](double p) { return TDTerrainUtils::RandomBool(p); })
      // Whole numbers take the integer forms (an integer back), other numbers the float ones.
      .Function("Random", [](engine::LuaWholeNumber max) { return TDTerrainUtils::Random(max.value); })
      .Function("Random", [](float max) { return TDTerrainUtils::Random(max); })
      .Function("Random", [](engine::LuaWholeNumber min, engine::LuaWholeNumber max) {
        // Both bounds must be whole to arrive here; Random(1, 2.5) takes the float form below.
        return TDTerrainUtils::Random(min.value, max.value);
      })
      .Function("Random", [](float min, float max) { return TDTerrainUtils::Random(min, max); })
      .Function("CreateSquareMesh",
                [](engine::LuaState& state) { return KeepScriptMesh(state, TDTerrainUtils::CreateSquareMesh()); })
      .Function("SetRoadMaterial", &TDTerrainUtils::SetRoadMaterial)
      // The grid widget reaches the scripts as a component.
      .Function(
          "RemoveGridChildren",
          [](engine::Component* grid) { TDTerrainUtils::RemoveGridChildren(dynamic_cast<engine::UIGrid*>(grid)); })
      .Function("XZToIndex", &TDTerrainUtils::XZToIndex)
      .Field("AutoMaxData", static_cast<double>(TDTerrainUtils::AutoMaxData))
      .Property("AutoDataArray",
                [] {
                  // A new list on each read, so a script cannot change the constant. The values
                  // come in the order 1, 2, 8, 4, which is not ascending, so look them up by
                  // position.
                  return std::vector<double>(TDTerrainUtils::AutoDataArray.begin(),
                                             TDTerrainUtils::AutoDataArray.end());
                })
      .Property("DefaultUVs",
                [] {
                  // Copied for the same reason: the array is const and class-wide.
                  return std::vector<engine::Vector2>(TDTerrainUtils::DefaultUVs.begin(),
                                                      TDTerrainUtils::DefaultUVs.end());
                })
      .Field("ColorNoiseScale", TDTerrainUtils::ColorNoiseScale)
      .Field("NoiseScale2", TDTerrainUtils::NoiseScale2)
      .Field("UvScale", TDTerrainUtils::UvScale)
      .Field("Fading", TDTerrainUtils::Fading)
      .Field("ControlScale", TDTerrainUtils::ControlScale)
      .Field("HighLowOffset", TDTerrainUtils::HighLowOffset)
      .Field("HightSlopeHeight", TDTerrainUtils::HightSlopeHeight)
      .Field("LowSlopeHeight", TDTerrainUtils::LowSlopeHeight)
      .Property(
          "MapWidth", [] { return TDTerrainUtils::MapWidth; }, [](int v) { TDTerrainUtils::MapWidth = v; })
      .Property(
          "MapHeight", [] { return TDTerrainUtils::MapHeight; }, [](int v) { TDTerrainUtils::MapHeight = v; });

  // The one path type here that scripts can construct, since SetPathPoints on TDPathLine takes a
  // list of these. The coordinates have getters only, so a script makes a new point rather than
  // changing one.
  r.BindClass<TDPathPoint>("TDPathPoint")
      .Constructor([](int x, int z) {
        // Held by shared pointer, the same form in which SetPathPoints receives its points.
        auto p = std::make_shared<TDPathPoint>();
        p->_posX = x;
        p->_posZ = z;
        return p;
      })
      .Property("PosX", &TDPathPoint::PosX)
      .Property("PosZ", &TDPathPoint::PosZ);
  // The index can be written, but that does not move the line within the manager's pathList: its
  // place was found when InitMapData inserted it.
  r.BindClass<TDPathLine, engine::Behaviour>("TDPathLine")
      .Method("SetPathPoints",
              [](TDPathLine& l, const std::vector<std::shared_ptr<TDPathPoint>>& points) {
                // The points are copied by value, so the line does not depend on the script's
                // objects. Null entries are skipped and later points close up: a list of A, null,
                // B becomes A, B. An empty list is passed on as it is.
                std::vector<TDPathPoint> copy;
                for (const auto& p : points)
                  if (p != nullptr) copy.push_back(*p);
                l.SetPathPoints(copy);
              })
      .Method("RefreshPoints", &TDPathLine::RefreshPoints)
      .Method("SetColorRate", &TDPathLine::SetColorRate)
      .Property(
          "lineRender", [](const TDPathLine& l) { return l.lineRender.get(); },
          [](TDPathLine& l, engine::LineRenderer* line) { l.lineRender = line; })
      .Property("color", &TDPathLine::color, &TDPathLine::color)
      .Property("index", &TDPathLine::index, &TDPathLine::index)
      .Property("startPoint1", &TDPathLine::startPoint1, &TDPathLine::startPoint1)
      .Property("startPoint2", &TDPathLine::startPoint2, &TDPathLine::startPoint2);
  r.BindClass<TDScreenEffect_TowerRange, ScreenDepthEffect>("TDScreenEffect_TowerRange")
      .Method("Show", &TDScreenEffect_TowerRange::Show)
      .Method("Hide", &TDScreenEffect_TowerRange::Hide)
      .Method("SetColor", &TDScreenEffect_TowerRange::SetColor)
      .Property("speed", &TDScreenEffect_TowerRange::speed, &TDScreenEffect_TowerRange::speed);

  // Writes go through the Set methods rather than straight to the fields, so keep new properties
  // on that route. Moving and the two speeds are read from the mover's own fields, while Radius
  // and Priority ask the navigation agent and read as 0 when there is none. X, Y and Z have
  // getters only, so scripts can read these coordinates but not set them through this binding.
  r.BindClass<TDMonsterMoveAgent, engine::Behaviour>("TDMonsterMoveAgent")
      .Method("StartMove", &TDMonsterMoveAgent::StartMove)
      .Method("IsInTransRange", &TDMonsterMoveAgent::IsInTransRange)
      .Property("LeftDistance", &TDMonsterMoveAgent::LeftDistance)
      .Property("MovedDistance", &TDMonsterMoveAgent::MovedDistance)
      .Property("X", [](const TDMonsterMoveAgent& a) { return a.X; })
      .Property("Y", [](const TDMonsterMoveAgent& a) { return a.Y; })
      .Property("Z", [](const TDMonsterMoveAgent& a) { return a.Z; })
      .Property(
          "Moving", [](const TDMonsterMoveAgent& a) { return a.moving; }, &TDMonsterMoveAgent::SetMoving)
      .Property(
          "MoveSpeed", [](const TDMonsterMoveAgent& a) { return a.moveSpeed; }, &TDMonsterMoveAgent::SetMoveSpeed)
      .Property(
          "RotateSpeed", [](const TDMonsterMoveAgent& a) { return a.rotateSpeed; }, &TDMonsterMoveAgent::SetRotateSpeed)
      .Property(
          "Radius", [](const TDMonsterMoveAgent& a) { return a._agent ? a._agent->radius() : 0.0f; },
          &TDMonsterMoveAgent::SetRadius)
      .Property(
          "Priority", [](const TDMonsterMoveAgent& a) { return a._agent ? a._agent->avoidancePriority() : 0; },
          &TDMonsterMoveAgent::SetPriority);

  // The spawner is static and gets its start areas, exit position and agent types from
  // TDTerrainManager::InitMapData, so a layout must have loaded before Spawn is called. A failed
  // load calls ClearAll on it.
  r.BindStatic("TDMonsterSpawner")
      .Function("Spawn",
                [](float moveSpeed, float rotateSpeed, float radius, int type, int bornIndex) {
                  TDMonsterMoveAgent* mover = TDMonsterSpawner::Spawn(moveSpeed, rotateSpeed, radius, type, bornIndex);
                  // A type without an agent type is the script's mistake.
                  if (mover == nullptr) throw std::invalid_argument("no monster spawned (type or start areas)");
                  return mover;
                })
      .Function("AddPlayer", [](engine::GameObject* parent, std::string name,
                                float scale) { return TDMonsterSpawner::AddPlayer(parent, name, scale); })
      .Function("AddAnimator", [](engine::GameObject* parent, std::string name,
                                  float scale) { return TDMonsterSpawner::AddAnimator(parent, name, scale); })
      .Function("RecycleAgent", &TDMonsterSpawner::RecycleAgent)
      .Property("StartPosesForLua", [] {
        // Each read asks the spawner again and builds a new list, so a script that loops over it
        // should keep the result in a local variable. Widening float to double loses nothing.
        std::vector<float> poses = TDMonsterSpawner::StartPosesForLua();
        return std::vector<double>(poses.begin(), poses.end());
      });
  // MapChanged is bound as a static, so scripts call it on the class and need no instance.
  r.BindClass<TDCacheManager, engine::Behaviour>("TDCacheManager")
      .Static("MapChanged", &TDCacheManager::MapChanged)
      .Property(
          "meshFlashMat", [](const TDCacheManager& c) { return c.meshFlashMat.get(); },
          [](TDCacheManager& c, engine::Material* material) {
            // The script passes a raw pointer but the field shares ownership. Taking the existing
            // owner from weak_from_this matters: a new shared_ptr made from the raw pointer would
            // count separately and delete the material a second time. If no shared_ptr owns the
            // material, lock returns null and the field ends up empty.
            c.meshFlashMat = material != nullptr
                                 ? std::static_pointer_cast<engine::Material>(material->weak_from_this().lock())
                                 : nullptr;
          });

  // Data is converted to a new list of doubles on each read, so changes a script makes to that
  // list do not reach the record.
  r.BindClass<TDSpawnData>("TDSpawnData")
      .Property("Wave", &TDSpawnData::Wave)
      .Property("Time", &TDSpawnData::Time)
      .Property("Data", [](const TDSpawnData& d) { return std::vector<double>(d.Data().begin(), d.Data().end()); });
  // The index goes to the native GetData unchanged, with no shift for Lua's habit of counting from
  // 1. The script receives a copy, or null where the native call finds no record.
  r.BindClass<TDLevelSpawnData>("TDLevelSpawnData")
      .Property("Level", &TDLevelSpawnData::Level)
      .Property("Count", &TDLevelSpawnData::Count)
      .Method("GetData", [](const TDLevelSpawnData& l, int i) { return Copy(l.GetData(i)); });
  // FromAsset accepts a general object and casts it, so anything that is not a DataAsset arrives
  // at the native function as null. GetData copies what it finds, so the returned level record is
  // a separate object from the one in the table.
  r.BindClass<TDSpawnDatas>("TDSpawnDatas")
      // The table is read from the data asset the script loaded.
      .Static("FromAsset",
              [](engine::Object* asset) { return TDSpawnDatas::FromAsset(dynamic_cast<engine::DataAsset*>(asset)); })
      .Property("Count", &TDSpawnDatas::Count)
      .Method("GetData", [](const TDSpawnDatas& t, int i) { return Copy(t.GetData(i)); });
}
