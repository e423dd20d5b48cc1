// The battlefield from bundles: the registry, a layout loaded into decorations, roads, paths and theme,
// tower hit tests, and monsters spawned, walked and pooled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "march/UpdateManager.h"
#include "script_host/ScriptHostFixture.h"
#include "support/ClientLog.h"
#include "support/NavTestMesh.h"
#include "tower_defence/TDCacheManager.h"
#include "tower_defence/TDDecorateFullMap.h"
#include "tower_defence/TDGridMesh.h"
#include "tower_defence/TDGroundMesh.h"
#include "tower_defence/TDMonsterSpawner.h"
#include "tower_defence/TDResManager.h"
#include "tower_defence/TDTerrainManager.h"
#include "tower_defence/TDTerrainUtils.h"
#include "tower_defence/TowerDefenceBindings.h"
#include "tower_defence/TowerDefenceComponents.h"
#include "visuals/EffectsBindings.h"
#include "visuals/MeshFramePlayer.h"

using engine::GameObject;
using engine::Vector3;
using vtest::Bytes;
using vtest::Entry;

namespace {

// These ids are given to the two surfaces in BuildScene. Spawn does not take an id but a number
// counted from 1: 1 means the normal type and 2 the boss type.
constexpr int kNormalType = 11;
constexpr int kBossType = 12;

// The root has id 1, and objects passed in children must name it as their parent. The comma before
// them is written only when there are some, because a trailing comma would make the JSON invalid.
std::string Prefab(const std::string& name, const std::string& rootComponents, const std::string& children = "") {
  return R"({"objects": [{"id": 1, "name": ")" + name + R"(", "components": [)" + rootComponents + "]}" +
         (children.empty() ? "" : "," + children) + "]}";
}

// One decoration in the layout's field order.
std::string Deco(const std::string& name, int x, int z, int y = 0) {
  // Layout numbers are whole thousandths: an x of 1500 is 1.5 units, _angleY 90000 is 90 degrees
  // and _scaleY 2000 is a scale of 2. The rotation and scale are the same for every decoration
  // built here.
  return R"({"_posX": )" + std::to_string(x) + R"(, "_posZ": )" + std::to_string(z) + R"(, "_posY": )" +
         std::to_string(y) + R"(, "_angleX": 0, "_angleY": 90000, "_angleZ": 0, "_scaleX": 1000, "_scaleY": 2000,
         "_scaleZ": 1000, "_decoName": ")" +
         name + R"("})";
}

// The index is the key by which the manager sorts paths, and it need not be unique. Points are in
// thousandths, like decorations.
std::string Path(int index, const std::string& points) {
  return R"({"_index": )" + std::to_string(index) + R"(, "_points": [)" + points + "]}";
}

class TDBattlefieldTest : public vtest::ScriptHostTest {
 protected:
  // The order matters. Types are registered before any template names them, WriteContent fills
  // records_ before the resource manager is started with it, and the scene comes last because its
  // components read the bundles as they start.
  void SetUp() override {
    ScriptHostTest::SetUp();
    engine::NavMesh::RemoveAllNavMeshData();
    engine::RegisterNavTypes();
    RegisterTowerDefenceComponents();
    // The registry is static and outlives a single test, so an earlier test may already have
    // registered this type.
    if (!engine::ComponentRegistry::Has("MeshFramePlayer"))
      engine::ComponentRegistry::Register<MeshFramePlayer>("MeshFramePlayer");
    TDDecorateFullMap::ResetInstance();
    RegisterEffectsBindings();
    RegisterTowerDefenceBindings();
    WriteContent();
    StartResManager(records_);
    BuildScene();
  }

  // The spawner, the full map, the navigation data and the map size are static and would carry
  // over into the next test. They are cleared while the script host is still running.
  void TearDown() override {
    TDMonsterSpawner::ClearAll();
    TDDecorateFullMap::ResetInstance();
    engine::NavMesh::RemoveAllNavMeshData();
    TDTerrainUtils::MapWidth = TDTerrainUtils::MapHeight = 0;
    ScriptHostTest::TearDown();
  }

  // Writes a bundle and remembers its record. A bundle added after StartResManager has run would
  // not be among the records handed to it.
  void Bundle(const std::string& bundle, const std::vector<Entry>& entries) {
    WriteBundle(bundle, entries);
    std::vector<std::string> assets;
    for (const Entry& e : entries) assets.push_back(e.path);
    records_.push_back(Record(bundle, assets));
  }

  void WriteContent() {
    // The spawn tests expect births within 0.5 of the area's centre on each axis, so changing
    // these numbers means changing their bounds.
    const std::string area = R"({"type": "TDMapArea", "fields": {"_x": 0.5, "_z": 0.5}})";
    const std::string d = "Assets/HotRes/td/decos/";
    // The templates cover the places an area can be: on a child for deco_enter_road, on the root
    // for deco_exit, and nowhere for deco_enter_bare. The tower base has its collider on a child,
    // which the hit test depends on when it walks up the parents.
    Bundle(
        "td_decos_p",
        {{d + "deco_tree.prefab", "template", Bytes(Prefab("deco_tree", ""))},
         {d + "deco_enter_road.prefab", "template",
          Bytes(Prefab("deco_enter_road", "",
                       R"({"id": 2, "name": "area", "parent": 1, "components": [)" + area + "]}"))},
         {d + "deco_enter_bare.prefab", "template", Bytes(Prefab("deco_enter_bare", ""))},
         {d + "deco_exit.prefab", "template", Bytes(Prefab("deco_exit", area))},
         {d + "deco_towerBase.prefab", "template",
          Bytes(Prefab(
              "deco_towerBase", "",
              R"({"id": 2, "name": "hit", "parent": 1, "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]})"))}});
    Bundle("td_levels_p", {{"Assets/HotRes/td/levels/level_door.prefab", "template", Bytes(Prefab("level_door", ""))}});
    Bundle("td_roads_p", {{"Assets/HotRes/td/roads/road_a.prefab", "template", Bytes(Prefab("road_a", ""))}});
    // A corridor along x at z 0..2 for normal monsters, and the whole field for bosses.
    Bundle("td_nav",
           {{"Assets/HotRes/td/nav/road_a_n.asset", "navmesh",
             vtest::MakeNavData({{0, 0, 8, 2}, {8, 0, 10, 2}, {8, 2, 10, 10}})->Serialize()},
            {"Assets/HotRes/td/nav/road_a_b.asset", "navmesh", vtest::MakeNavData({{0, 0, 10, 10}})->Serialize()}});

    // Each layout serves one case. The empty one stands first so that a lookup by name has to pass
    // it. In bad_deco the unknown template lies between two good ones, and in bare_start the
    // middle one of three starts has no area. In level1 the paths are listed out of order, with
    // index 2 used twice.
    const std::string layout =
        R"({"_datas": [
      {"_name": "other", "_mapSizeX": 2, "_mapSizeZ": 2, "_data": []},
      {"_name": "bad_deco", "_mapSizeX": 4, "_mapSizeZ": 4, "_data": [)" +
        Deco("deco_tree", 0, 0) + "," + Deco("deco_missing", 0, 0) + "," + Deco("deco_towerBase", 0, 0) + R"(]},
      {"_name": "no_exit", "_mapSizeX": 4, "_mapSizeZ": 4, "_data": [)" +
        Deco("deco_enter_road", 1000, 1000) + R"(]},
      {"_name": "bare_start", "_mapSizeX": 10, "_mapSizeZ": 10, "_data": [)" +
        Deco("deco_enter_road", 1000, 1000) + "," + Deco("deco_enter_bare", 5000, 5000) + "," +
        Deco("deco_enter_road", 1000, 6000) + "," + Deco("deco_exit", 9000, 9000) + "," + Deco("road_a", 0, 0) + R"(]},
      {"_name": "level1", "_mapSizeX": 10, "_mapSizeZ": 6, "_cameraX": 4.5, "_cameraZ": -3, "_theme": 3,
       "_data": [)" +
        Deco("deco_tree", 1500, 250) + "," + Deco("deco_enter_road", 1000, 1000) + "," + Deco("road_a", 0, 0) + "," +
        Deco("deco_enter_road", 1000, 1500) + "," + Deco("deco_exit", 9000, 9000) + "," +
        Deco("deco_towerBase", 5000, 5000) + "," + Deco("deco_towerBase", 2000, 5000) + R"(],
       "_paths": [)" +
        Path(2, R"({"_posX": 0, "_posZ": 0}, {"_posX": 1000, "_posZ": 0})") + "," +
        Path(1, R"({"_posX": 0, "_posZ": 1000}, {"_posX": 5000, "_posZ": 1000}, {"_posX": 9000, "_posZ": 1000})") +
        "," + Path(2, R"({"_posX": 0, "_posZ": 2000}, {"_posX": 3000, "_posZ": 2000})") + R"(]}]})";
    const std::string m = "Assets/HotRes/td/data/";
    const std::string material = R"({"shader": "Custom/TD"})";
    // A "ref" names another component by its id within the same template: the mover points at its
    // NavMeshAgent and the path line at its LineRenderer. In hero.prefab the weapon is a sibling
    // of the animated body, so the tests can see what happens to the parts that are left behind.
    std::vector<Entry> data = {
        {m + "td_map_data.asset", "data", Bytes(layout)},
        {m + "TD_MoveAgent.prefab", "template",
         Bytes(Prefab(
             "TD_MoveAgent",
             R"({"id": 2, "type": "NavMeshAgent"}, {"type": "TDMonsterMoveAgent", "fields": {"_agent": {"ref": 2}}})"))},
        {m + "TDPathLine.prefab", "template",
         Bytes(Prefab(
             "TDPathLine",
             R"({"id": 2, "type": "LineRenderer", "fields": {"positions": [[0, 0, 0]]}}, {"type": "TDPathLine", "fields": {"lineRender": {"ref": 2}}})"))},
        {m + "monster_a.prefab", "template", Bytes(Prefab("monster_a", R"({"type": "MeshFramePlayer"})"))},
        {m + "tex_td_g_3.png", "texture", vtest::SmallPng()},
        {m + "mat_hero.mat", "material",
         Bytes(R"({"shader": "Custom/TD", "textures": {"_MainTex": "tex_td_g_3.png"}})")},
        {m + "hero.prefab", "template",
         Bytes(Prefab("hero", "",
                      R"({"id": 2, "name": "body", "parent": 1, "components": [{"type": "Animator"},
                          {"type": "SkinnedMeshRenderer", "fields": {"materials": [{"asset": "mat_hero.mat"}]}}]},
                        {"id": 3, "name": "weapon", "parent": 1})"))},
    };
    // These materials start without textures, so a texture found on one after a load was put there
    // by the load.
    for (const char* mat : {"mat_tdGround", "mat_tdDeco1", "mat_tdDeco2", "mat_towerDoor", "mat_towerHill",
                            "mat_towerHill2", "mat_tdRoad"})
      data.push_back({m + mat + ".mat", "material", Bytes(material)});
    Bundle("td_data", data);
  }

  void BuildScene() {
    GameObject* res = GameObject::Create("TDRes");
    resManager = res->AddComponent<TDResManager>();
    cache = res->AddComponent<TDCacheManager>();

    GameObject* root = GameObject::Create("terrain");
    terrain = root->AddComponent<TDTerrain>();
    // The order of the names counts: the ground must become child 0 and the grid child 1 for the
    // two lines after the loop.
    for (const char* name : {"ground", "grid"}) {
      GameObject* part = GameObject::Create(name);
      part->transform()->SetParent(root->transform());
      part->AddComponent<engine::MeshFilter>();
      part->AddComponent<engine::MeshRenderer>();
    }
    terrain->groundMesh = root->transform()->GetChild(0)->gameObject()->AddComponent<TDGroundMesh>();
    terrain->gridMesh = root->transform()->GetChild(1)->gameObject()->AddComponent<TDGridMesh>();

    GameObject* holder = GameObject::Create("manager");
    // The holder stays inactive while its references are filled in and is switched on last, so
    // that the manager's start-up code finds them set. The light direction and terrain->manager
    // are in place before a test loads any layout.
    holder->SetActive(false);
    manager = holder->AddComponent<TDTerrainManager>();
    manager->terrain = terrain;
    GameObject* light = GameObject::Create("light");
    // A turn of 90 degrees about x points the light straight down, which the shader check reads as
    // y = -1.
    light->transform()->SetEulerAngles(Vector3(90, 0, 0));
    manager->lightTransform = light->transform();
    camera = GameObject::Create("camera");
    // The route ticker runs only while a main camera exists.
    camera->AddComponent<engine::Camera>();
    camera->SetTag("MainCamera");
    // The height of 20 must survive a load, because a layout moves the camera only in x and z.
    camera->transform()->SetPosition(Vector3(0, 20, 0));
    manager->cameraTransform = camera->transform();
    GameObject* surfaces = GameObject::Create("surfaces");
    auto* normal = surfaces->AddComponent<engine::NavMeshSurface>();
    normal->SetAgentTypeID(kNormalType);
    auto* boss = surfaces->AddComponent<engine::NavMeshSurface>();
    boss->SetAgentTypeID(kBossType);
    manager->_normalSurface = normal;
    manager->_bossSurface = boss;
    manager->decoRoot = GameObject::Create("decos")->transform();
    manager->pathContainer = GameObject::Create("paths")->transform();
    holder->SetActive(true);
  }

  // Filled by Bundle and handed to the resource manager once, at the end of the set-up.
  std::vector<std::shared_ptr<AB>> records_;
  TDResManager* resManager = nullptr;
  TDCacheManager* cache = nullptr;
  TDTerrain* terrain = nullptr;
  TDTerrainManager* manager = nullptr;
  GameObject* camera = nullptr;
};

TEST_F(TDBattlefieldTest, RegistryReadsTheThreeBundlesAndTheSharedAssets) {
  EXPECT_EQ(TDResManager::Instance(), resManager);
  ASSERT_EQ(resManager->decoInfos.size(), 5u);
  // Sorted by path.
  EXPECT_EQ(resManager->decoInfos[0]->name, "deco_enter_bare");
  EXPECT_EQ(resManager->decoInfos[4]->name, "deco_tree");
  EXPECT_EQ(resManager->levelInfos.size(), 1u);
  EXPECT_EQ(resManager->roadInfos.size(), 1u);
  // The map joins the three lists: 5 decorations, 1 level and 1 road.
  EXPECT_EQ(resManager->DecoInfoMap.size(), 7u);
  EXPECT_NE(resManager->moveAgentTemplate, nullptr);
  EXPECT_NE(resManager->pathLineTemplate, nullptr);
  EXPECT_NE(resManager->mat_tdGround, nullptr);
  EXPECT_NE(resManager->mat_tdRoad, nullptr);
  // The result is the last part of the path with the suffix added. A name without a slash is
  // returned whole.
  EXPECT_EQ(TDResManager::AssetNameOf("Assets/a/b", ".prefab"), "b.prefab");
  EXPECT_EQ(TDResManager::AssetNameOf("b.prefab", ""), "b.prefab");
  // The capture has to exist before the call that logs. The message itself is expected only in
  // builds that have the client log on.
  engine::LogCapture log;
  EXPECT_EQ(resManager->GetDecoInfo("missing"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("missing"));
}

TEST_F(TDBattlefieldTest, LoadMapDataBuildsTheBattlefield) {
  EXPECT_EQ(terrain->manager.get(), manager);
  const engine::Vector4 light = engine::Shader::GetGlobalVector("_VertexShadowLightDir");
  EXPECT_NEAR(light.y, -1, 1e-5) << "the light looks down";
  EXPECT_EQ(light.w, 0);

  manager->LoadMapData("level1");
  EXPECT_EQ(TDTerrainManager::MapWidth(), 10);
  EXPECT_EQ(TDTerrainManager::MapHeight(), 6);
  EXPECT_EQ(terrain->groundMesh->mesh()->vertexCount(), 41 * 37);

  // The list follows the layout and holds all of its entries, the road included, so index 0 is the
  // tree and index 1 the first start.
  ASSERT_EQ(manager->decoList.size(), 7u);
  TDDeco* tree = manager->decoList[0].get();
  EXPECT_EQ(tree->gameObject()->name(), "deco_tree");
  EXPECT_EQ(tree->transform()->parent(), manager->decoRoot.get());
  EXPECT_EQ(tree->transform()->localPosition(), Vector3(1.5f, 0, 0.25f));
  EXPECT_EQ(tree->transform()->localScale(), Vector3(1, 2, 1));
  EXPECT_NEAR(tree->transform()->localEulerAngles().y, 90, 1e-3);
  // The decoration is an object of its own that carries the position and scale, with the
  // template's instance as its child.
  ASSERT_EQ(tree->transform()->childCount(), 1) << "the template instance";
  EXPECT_TRUE(tree->transform()->GetChild(0)->gameObject()->activeSelf());

  // "enter" wins over "road"; only the real road swaps the surfaces' data.
  ASSERT_EQ(manager->startAreas.size(), 2u);
  EXPECT_EQ(manager->startTransforms[0].get(), manager->decoList[1]->transform());
  ASSERT_TRUE(manager->exitArea);
  EXPECT_EQ(manager->GetEndArea()->position(), Vector3(9, 0, 9));
  EXPECT_EQ(manager->towerPlaces.size(), 2u);
  engine::NavMeshHit hit;
  // The normal mesh runs along z 0 to 2 and then up between x 8 and 10. It reaches the exit at (9,
  // 9) but not (2, 9), which only the boss mesh covers. The three samples together show that each
  // surface got its own data.
  EXPECT_TRUE(engine::NavMesh::SamplePosition(Vector3(9, 0, 9), hit, 0.1f, kNormalType));
  EXPECT_FALSE(engine::NavMesh::SamplePosition(Vector3(2, 0, 9), hit, 0.1f, kNormalType));
  EXPECT_TRUE(engine::NavMesh::SamplePosition(Vector3(2, 0, 9), hit, 0.1f, kBossType));

  // x and z come from the layout, where the camera is given in plain units and not in thousandths.
  // The height of 20 is the one set in BuildScene.
  EXPECT_EQ(camera->transform()->position(), Vector3(4.5f, 20, -3));

  ASSERT_EQ(manager->pathList.size(), 3u);
  // The layout lists the paths as 2, 1, 2. After the sort index 1 is first, and the two with index
  // 2 are told apart by their start at z 0 and z 2.
  EXPECT_EQ(manager->pathList[0]->index, 1);
  EXPECT_EQ(manager->pathList[1]->startPoint1, Vector3(0, 0, 0)) << "equal indexes keep layout order";
  EXPECT_EQ(manager->pathList[2]->startPoint1, Vector3(0, 0, 2));
  EXPECT_EQ(manager->pathList[0]->transform()->parent(), manager->pathContainer.get());
  EXPECT_EQ(manager->pathList[0]->lineRender->positionCount(), 2);

  // The texture's name ends in the layout's _theme, which is 3.
  auto grass = resManager->mat_tdGround->GetTexture("_GrassTex");
  ASSERT_NE(grass, nullptr);
  EXPECT_EQ(grass->name(), "tex_td_g_3");
  EXPECT_NE(resManager->mat_tdDeco1->GetTexture("_MainTex"), nullptr) << "a missing texture gives the default";

  const std::vector<float> poses = TDMonsterSpawner::StartPosesForLua();
  // The list is flat, with three numbers for a start: its number counted from 1, then x, then z.
  // The second start gives 2, 1, 1.5.
  const std::vector<float> expected = {1, 1, 1, 2, 1, 1.5f};
  ASSERT_EQ(poses.size(), expected.size());
  for (size_t i = 0; i < poses.size(); ++i) EXPECT_NEAR(poses[i], expected[i], 1e-5) << i;
  // The position in this list is what Spawn's type number selects, so normal has to come before
  // boss.
  EXPECT_EQ(TDMonsterSpawner::Instance().agentTypes, (std::vector<int>{kNormalType, kBossType}));
  EXPECT_EQ(TDMonsterSpawner::Instance().destination, Vector3(9, 0, 9));
}

TEST_F(TDBattlefieldTest, LoadingTwiceLeavesOneSet) {
  manager->LoadMapData("level1");
  // A frame is run after each load so that objects dropped by it are out of the hierarchy before
  // the children are counted.
  Frames(1);
  manager->LoadMapData("level1");
  Frames(1);
  EXPECT_EQ(manager->decoList.size(), 7u);
  EXPECT_EQ(manager->pathList.size(), 3u);
  EXPECT_EQ(manager->towerPlaces.size(), 2u);
  EXPECT_EQ(manager->startAreas.size(), 2u);
  // Counting children as well as list entries catches objects that were dropped from a list but
  // left in the scene.
  EXPECT_EQ(manager->decoRoot->childCount(), 7);
  EXPECT_EQ(manager->pathContainer->childCount(), 3);

  std::string error;
  // A name that is not found still clears the old battlefield, so a failed load does not leave the
  // previous map standing.
  EXPECT_FALSE(manager->LoadMapData("nope", &error));
  Frames(1);
  EXPECT_TRUE(manager->decoList.empty());
  EXPECT_EQ(manager->decoRoot->childCount(), 0);
  EXPECT_NE(error.find("nope"), std::string::npos) << error;
}

// What a script that loads a layout hears when the load fails, in every build.
TEST_F(TDBattlefieldTest, LoadFailuresReachTheCallingScript) {
  // M is a global, so it stays available to the scripts run later in this test.
  Run("M = GameObject.Find('manager'):GetComponent('TDTerrainManager')");
  Run("M:LoadMapData('level1')");
  // A monster is alive when the load fails, so the check for empty liveAgents below has something
  // to prove.
  ASSERT_NE(TDMonsterSpawner::Spawn(3, 120, 0.5f, 1, 1), nullptr);

  EXPECT_NE(Fail("M:LoadMapData('nope')").find("No tower-defence layout named nope"), std::string::npos);
  EXPECT_TRUE(manager->decoList.empty()) << "the old battlefield is gone";
  EXPECT_TRUE(TDMonsterSpawner::Instance().startAreas.empty()) << "and so are its spawner's areas";
  EXPECT_TRUE(TDMonsterSpawner::Instance().liveAgents.empty());

  // An unknown template stops the load there: what came before stays, what follows is not placed.
  const std::string bad = Fail("M:LoadMapData('bad_deco')");
  EXPECT_NE(bad.find("deco_missing"), std::string::npos) << bad;
  // The layout lists a tree, an unknown template and a tower base. One entry and no tower place
  // show that the load stopped at the second.
  ASSERT_EQ(manager->decoList.size(), 1u);
  EXPECT_EQ(manager->decoList[0]->gameObject()->name(), "deco_tree");
  EXPECT_TRUE(manager->towerPlaces.empty());

  // No exit: the monsters have nowhere to go, so the spawner gets nothing rather than the origin.
  EXPECT_NE(Fail("M:LoadMapData('no_exit')").find("has no exit"), std::string::npos);
  EXPECT_EQ(manager->startAreas.size(), 1u) << "the layout itself was placed";
  // The manager keeps the start it placed, but the spawner is handed nothing, so a later Spawn
  // fails instead of sending monsters to (0, 0, 0).
  EXPECT_TRUE(TDMonsterSpawner::Instance().startAreas.empty());
  EXPECT_NE(Fail("TDMonsterSpawner.Spawn(3, 120, 0.5, 1, 1)").find("no monster spawned"), std::string::npos);

  // A good layout must load normally after the three failures. Setting M to nil drops the script's
  // hold on the manager before the tear-down.
  Run("M:LoadMapData('level1') M = nil");
  EXPECT_EQ(TDMonsterSpawner::Instance().destination, Vector3(9, 0, 9));
}

// A start decoration without an area keeps its number: spawn numbers match GetStartAreas.
TEST_F(TDBattlefieldTest, StartsWithoutAnAreaKeepTheirNumber) {
  Run("M = GameObject.Find('manager'):GetComponent('TDTerrainManager') M:LoadMapData('bare_start')");
  EXPECT_EQ(Run("return #M:GetStartAreas()").AsNumber(), 3);
  // Nine numbers are three for each of three starts, so the start without an area still takes up
  // its place in the list.
  EXPECT_EQ(Run("return #TDMonsterSpawner.StartPosesForLua").AsNumber(), 9);
  Run("Third = TDMonsterSpawner.Spawn(3, 120, 0.5, 2, 3)");  // a boss: its mesh covers the field
  ASSERT_EQ(TDMonsterSpawner::Instance().liveAgents.size(), 1u);
  const Vector3 at = TDMonsterSpawner::Instance().liveAgents[0]->transform()->position();
  // The third start is at (1, 6) and births may be 0.5 off on each axis. The extra 0.01 allows for
  // rounding.
  EXPECT_NEAR(at.x, 1, 0.51f);
  EXPECT_NEAR(at.z, 6, 0.51f) << "at the third start, not the first";
  // A start that exists but has no area is refused. This differs from a number past the end of the
  // list, for which Spawn falls back to the first area.
  EXPECT_NE(Fail("TDMonsterSpawner.Spawn(3, 120, 0.5, 1, 2)").find("no monster spawned"), std::string::npos)
      << "the second start has no area";
  EXPECT_EQ(TDMonsterSpawner::Instance().liveAgents.size(), 1u);
  Run("M = nil Third = nil");
}

// A layout loaded during a grid flash or with the grid on leaves a grid that shows when switched on.
TEST_F(TDBattlefieldTest, TheGridShowsAgainAfterALayoutLoad) {
  Run("M = GameObject.Find('manager'):GetComponent('TDTerrainManager') T = M.terrain M:LoadMapData('level1')");
  TDGridMesh* grid = terrain->gridMesh.get();
  Run("T:MoveTo(0, 3)");  // the edge flash
  ASSERT_TRUE(grid->gameObject()->activeSelf());
  Run("M:LoadMapData('level1')");
  // The load must switch the grid off even though the flash has not finished.
  EXPECT_FALSE(grid->gameObject()->activeSelf());
  Run("T:ActiveGrids()");
  EXPECT_TRUE(grid->gameObject()->activeSelf());
  // Being active is not enough: the grid could still be in the middle of the interrupted flash.
  // After half a second its status must say that it is showing.
  Frames(1, 0.5f);
  EXPECT_EQ(grid->status, TDGridMesh::Status::Showing);

  Run("M:LoadMapData('level1')");  // with the grid switched on
  EXPECT_FALSE(grid->gameObject()->activeSelf());
  // The flag has to be cleared together with the object. If it stayed true, the next
  // SwitchActiveGrids would turn off a grid that is already hidden.
  EXPECT_FALSE(Run("return T.gridsActive").AsBool());
  Run("T:SwitchActiveGrids()");
  EXPECT_TRUE(grid->gameObject()->activeSelf());
  // One flash is cut short by the load and another is started on the new map. The second must not
  // be held back by what the first left behind.
  Run("T:MoveTo(0, 3) M:LoadMapData('level1') T:MoveTo(0, 3)");  // a flash on the new map shows too
  EXPECT_TRUE(grid->gameObject()->activeSelf());
  Run("M = nil T = nil");
}

TEST_F(TDBattlefieldTest, TowerHitTestTakesListOrderNotDistance) {
  manager->LoadMapData("level1");
  // Both tower places (x 5 and x 2, z 5) lie on a ray along -x at z 5; the first in the list is farther.
  const engine::Ray ray(Vector3(20, 0, 5), Vector3(-1, 0, 0));
  GameObject* hit = manager->HitTestTowerPlace(ray);
  ASSERT_NE(hit, nullptr);
  // The ray hits the child that has the collider. Its parent is the template's instance, and the
  // parent of that is the decoration kept in towerPlaces.
  EXPECT_EQ(hit->transform()->parent()->parent(), manager->towerPlaces[0].get());
  // The nearest tower is almost 5000 units from this origin, so the ray would meet it if there
  // were no limit on distance.
  EXPECT_EQ(manager->HitTestTowerPlace(engine::Ray(Vector3(5000, 0, 5), Vector3(-1, 0, 0))), nullptr)
      << "beyond 4000 units";
  // At z 0 the ray passes the tower boxes, which are one unit wide around z 5.
  EXPECT_EQ(manager->HitTestTowerPlace(engine::Ray(Vector3(20, 0, 0), Vector3(-1, 0, 0))), nullptr);
}

TEST_F(TDBattlefieldTest, SpawnFallsBackToTheFirstAreaAndWalksTheBossMesh) {
  manager->LoadMapData("level1");
  engine::LogCapture log;
  // The arguments are speed, turning speed, radius, type number and start number. The map has two
  // starts, so 5 is out of range and the first one is used.
  TDMonsterMoveAgent* mover = TDMonsterSpawner::Spawn(3, 120, 0.5f, 2, 5);
  ASSERT_NE(mover, nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("5 born place not exist, change it to 0."));
  const Vector3 at = mover->transform()->position();
  // The first start is at (1, 1), and its area allows 0.5 to either side.
  EXPECT_TRUE(at.x >= 0.5f && at.x <= 1.5f && at.z >= 0.5f && at.z <= 1.5f) << at.x << "," << at.z;
  engine::NavMeshAgent* agent = mover->_agent.get();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->agentTypeID(), kBossType);
  EXPECT_EQ(agent->avoidancePriority(), 97);
  EXPECT_FLOAT_EQ(agent->radius(), 0.5f);
  EXPECT_EQ(agent->speed(), 3.5f) << "speeds reach the agent only once it moves";
  EXPECT_EQ(mover->destination, Vector3(9, 0, 9));
  EXPECT_EQ(TDMonsterSpawner::Instance().liveAgents.size(), 1u);

  Frames(1, 0.2f);
  // A frame has passed, but the mover has not been started. It must report the marker for an
  // unknown distance, because 0 would read as having arrived.
  EXPECT_EQ(mover->LeftDistance(), TDMonsterMoveAgent::kUnknownDistance);
  mover->StartMove();
  EXPECT_FLOAT_EQ(agent->speed(), 3);
  EXPECT_FLOAT_EQ(agent->angularSpeed(), 120);
  Frames(1, 0.2f);
  Frames(1, 0.2f);
  // The field is open to a boss, so the way left is the straight line to the exit. At speed 3 a
  // frame of 0.2 s covers 0.6 units, so 0.7 still accepts a distance measured one frame earlier.
  EXPECT_NEAR(mover->LeftDistance(), Vector3::Distance(mover->transform()->position(), Vector3(9, 0, 9)), 0.7f);
  EXPECT_GT(mover->MovedDistance(), 0);
  EXPECT_FLOAT_EQ(mover->X, mover->lastPosition.x);

  // Stopping keeps the path.
  mover->SetMoving(false);
  EXPECT_EQ(agent->speed(), 0);
  EXPECT_TRUE(agent->hasPath());
  // The new speed must not reach an agent that is standing still, or a stopped monster would walk
  // off.
  mover->SetMoveSpeed(5);
  EXPECT_EQ(agent->speed(), 0) << "not moving: the agent keeps still";

  // Types are counted from 1 and there are two, so 3 is refused. Unlike the start number, the type
  // has no fallback.
  EXPECT_EQ(TDMonsterSpawner::Spawn(1, 1, 1, 3, 1), nullptr) << "no third agent type";
}

TEST_F(TDBattlefieldTest, MoversAndPlayersArePooled) {
  manager->LoadMapData("level1");
  TDMonsterMoveAgent* mover = TDMonsterSpawner::Spawn(3, 120, 0.5f, 1, 1);
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->transform()->parent()->gameObject()->name(), "TDMonstersMoveAgents");
  MeshFramePlayer* player = TDMonsterSpawner::AddPlayer(mover->gameObject(), "monster_a.prefab", 2);
  ASSERT_NE(player, nullptr);
  // The player's object takes the asset's name, the same string under which the cache counts its
  // pooled players.
  EXPECT_EQ(player->gameObject()->name(), "monster_a.prefab");
  EXPECT_EQ(player->transform()->parent(), mover->transform());
  EXPECT_EQ(player->transform()->localScale(), Vector3(2, 2, 2));

  // Recycling the mover also takes the model off it. The two go to separate pools, so a mover can
  // come back with a different model.
  TDMonsterSpawner::RecycleAgent(mover);
  EXPECT_FALSE(mover->gameObject()->activeSelf());
  EXPECT_EQ(cache->pooledMoveAgents(), 1u);
  EXPECT_EQ(cache->pooledFramePlayers("monster_a.prefab"), 1u);
  EXPECT_EQ(player->transform()->parent()->gameObject()->name(), "TDMonstersFramePlayers");
  EXPECT_TRUE(TDMonsterSpawner::Instance().liveAgents.empty());

  TDMonsterMoveAgent* again = TDMonsterSpawner::Spawn(3, 120, 0.5f, 1, 1);
  // Comparing pointers shows that the objects themselves are reused and not built anew.
  EXPECT_EQ(again, mover);
  EXPECT_EQ(TDMonsterSpawner::AddPlayer(again->gameObject(), "monster_a.prefab", 1), player);
  EXPECT_TRUE(player->gameObject()->activeSelf());

  // A new layout recycles the walking monsters.
  manager->LoadMapData("level1");
  // Loading a layout returns walking monsters to the pool instead of destroying them.
  EXPECT_EQ(cache->pooledMoveAgents(), 1u);
  EXPECT_FALSE(again->gameObject()->activeSelf());

  // MapChanged empties the pools and removes their holder objects, which the frame after it lets
  // take effect. The pointers mover, again and player must not be used past this point.
  TDCacheManager::MapChanged();
  Frames(1);
  EXPECT_EQ(cache->pooledMoveAgents(), 0u);
  EXPECT_EQ(GameObject::Find("TDMonstersMoveAgents"), nullptr);
  TDMonsterMoveAgent* fresh = TDMonsterSpawner::Spawn(3, 120, 0.5f, 1, 1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(GameObject::Find("TDMonstersMoveAgents"), nullptr) << "made again on need";
}

// Recycling twice pools once, and models the pool did not make are not taken in.
TEST_F(TDBattlefieldTest, RecyclingTwiceOrForeignModelsDoNotCorruptThePools) {
  manager->LoadMapData("level1");
  // If the second recycle stored A again, B and C would both be that one mover, and two monsters
  // would share an object.
  Run(R"lua(
    A = TDMonsterSpawner.Spawn(3, 120, 0.5, 1, 1)
    TDMonsterSpawner.RecycleAgent(A)
    TDMonsterSpawner.RecycleAgent(A)
    B = TDMonsterSpawner.Spawn(3, 120, 0.5, 1, 1)
    C = TDMonsterSpawner.Spawn(3, 120, 0.5, 1, 1)
  )lua");
  EXPECT_TRUE(Run("return B == A").AsBool()) << "the pooled mover comes back once";
  EXPECT_FALSE(Run("return C == B").AsBool()) << "two spawns, two movers";
  EXPECT_EQ(cache->pooledMoveAgents(), 0u);

  // A frame player and an animator the scripts' own objects carry, not the pool's.
  auto model = ResManager::Instance()->GetAsset<engine::ObjectTemplate>("monster_a.prefab");
  ASSERT_NE(model, nullptr);
  // This object is made from the same template and given the same name as a pooled player, so the
  // cache cannot recognise its own objects by name alone.
  GameObject* own = engine::Instantiate(model);
  own->SetName("monster_a.prefab");
  MeshFramePlayer* foreign = own->GetComponent<MeshFramePlayer>();
  ASSERT_NE(foreign, nullptr);
  ASSERT_EQ(TDMonsterSpawner::Instance().liveAgents.size(), 2u);
  // Entry 0 is B, because it was spawned before C.
  GameObject* b = TDMonsterSpawner::Instance().liveAgents[0]->gameObject();
  // Hanging the foreign model on the mover makes the recycling of B come across it. The pool must
  // leave it out there too, not only when asked directly.
  TDMonsterSpawner::AttachModel(b, own, 1);
  EXPECT_FALSE(cache->RecycleFramePlayer(foreign));
  Run("TDMonsterSpawner.RecycleAgent(B)");
  EXPECT_EQ(cache->pooledFramePlayers("monster_a.prefab"), 0u) << "not taken into the pool";
  // The pool is still empty, so a new player has to be made. It is attached under own, whose
  // existing frame player must not be returned in its place.
  MeshFramePlayer* made = TDMonsterSpawner::AddPlayer(own, "monster_a.prefab", 1);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, foreign);
  GameObject* body = GameObject::Create("body");
  auto* animator = body->AddComponent<engine::Animator>();
  EXPECT_FALSE(cache->RecycleAnimator(animator));
  EXPECT_EQ(cache->pooledAnimators("body"), 0u);

  // A player of the pool recycled twice is pooled once.
  EXPECT_TRUE(cache->RecycleFramePlayer(made));
  // The second call returns true as well. The result says that the player belongs to the pool, not
  // that it was added just now.
  EXPECT_TRUE(cache->RecycleFramePlayer(made));
  EXPECT_EQ(cache->pooledFramePlayers("monster_a.prefab"), 1u);
  Run("A = nil B = nil C = nil");
}

TEST_F(TDBattlefieldTest, AnimatedModelsGetTheFlashMaterialAndArePooled) {
  manager->LoadMapData("level1");
  // The test supplies the flash material. The value 0.5 for _Flash marks it, so a model's material
  // can be recognised as a copy of it.
  cache->meshFlashMat = std::make_shared<engine::Material>(engine::Shader::ErrorShader());
  cache->meshFlashMat->SetFloat("_Flash", 0.5f);
  TDMonsterMoveAgent* mover = TDMonsterSpawner::Spawn(3, 120, 0.5f, 1, 1);
  ASSERT_NE(mover, nullptr);
  engine::Animator* animator = TDMonsterSpawner::AddAnimator(mover->gameObject(), "hero.prefab", 1.5f);
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->gameObject()->name(), "hero.prefab");
  EXPECT_TRUE(animator->gameObject()->activeSelf());
  EXPECT_EQ(animator->transform()->parent(), mover->transform());
  auto* renderer = animator->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  auto material = renderer->sharedMaterial();
  ASSERT_NE(material, nullptr);
  // The material must be a separate object: with a shared one, a flash on one monster would show
  // on all of them.
  EXPECT_NE(material, cache->meshFlashMat) << "a copy of the template";
  EXPECT_FLOAT_EQ(material->GetFloat("_Flash"), 0.5f);
  // The texture comes from the model's own mat_hero.mat and must be carried over into the copied
  // flash material.
  ASSERT_NE(material->mainTexture(), nullptr);
  EXPECT_EQ(material->mainTexture()->name(), "tex_td_g_3") << "the model keeps its texture";
  // The body has moved under the mover and was renamed, so the instance's root keeps the name
  // hero(Clone) with only the weapon left. That is why child 0 is the weapon here.
  GameObject* weapon = GameObject::Find("hero(Clone)");
  ASSERT_NE(weapon, nullptr);
  EXPECT_FALSE(weapon->transform()->GetChild(0)->gameObject()->activeSelf()) << "the siblings are hidden";

  TDMonsterSpawner::RecycleAgent(mover);
  EXPECT_EQ(cache->pooledAnimators("hero.prefab"), 1u);
  EXPECT_EQ(animator->transform()->parent()->gameObject()->name(), "TDMonsterAnimators");
  TDMonsterMoveAgent* again = TDMonsterSpawner::Spawn(3, 120, 0.5f, 1, 1);
  // The same animator comes back and the pool count drops to 0, so taking one out also removes it
  // from the pool.
  EXPECT_EQ(TDMonsterSpawner::AddAnimator(again->gameObject(), "hero.prefab", 1), animator);
  EXPECT_EQ(cache->pooledAnimators("hero.prefab"), 0u);
}

TEST_F(TDBattlefieldTest, MoverTicksOnlyWhileActive) {
  manager->LoadMapData("level1");
  TDMonsterMoveAgent* mover = TDMonsterSpawner::Spawn(2, 120, 0.5f, 1, 1);
  ASSERT_NE(mover, nullptr);
  // An active mover is ticked through this event. Recycling has to unsubscribe it, or movers in
  // the pool would go on being updated.
  EXPECT_FALSE(MarchSimulator::UpdateManager::Instance()->OnForceUpdate.empty());
  TDMonsterSpawner::RecycleAgent(mover);
  EXPECT_TRUE(MarchSimulator::UpdateManager::Instance()->OnForceUpdate.empty());
  GameObject* near = GameObject::Create("near");
  mover->transform()->SetPosition(Vector3(1, 0, 1));
  near->transform()->SetPosition(Vector3(4, 0, 1));
  // The two are 4 - 1 = 3 units apart, and the range test is strict: a distance equal to the range
  // does not count.
  EXPECT_FALSE(mover->IsInTransRange(near->transform(), 3)) << "exactly 3 is out";
  EXPECT_TRUE(mover->IsInTransRange(near->transform(), 3.01f));
}

TEST_F(TDBattlefieldTest, MonstersOnOneRoadKeepApartOnTheirWayToTheExit) {
  manager->LoadMapData("level1");
  // The two start areas lie half a unit apart on the normal road, so these two start overlapping.
  Run(R"(
    monsters = {TDMonsterSpawner.Spawn(3, 360, 0.5, 1, 1), TDMonsterSpawner.Spawn(3, 360, 0.5, 1, 2)}
    for _, m in ipairs(monsters) do m:StartMove() end)");
  // This is a reference to the spawner's own list, not a copy. After one monster is recycled
  // further down, live[0] is the one that remains.
  const auto& live = TDMonsterSpawner::Instance().liveAgents;
  ASSERT_EQ(live.size(), 2u);
  TDMonsterMoveAgent* a = live[0].get();
  TDMonsterMoveAgent* b = live[1].get();
  float closest = 1e9f;
  // The loop covers 10 seconds. The way round the corner at (8, 2) is about 14 units, which takes
  // nearly 5 seconds at speed 3, so the rest of the time tests the crowding at the exit.
  for (int i = 0; i < 300; ++i) {
    Frames(1, 1.0f / 30);
    const Vector3 d = a->transform()->position() - b->transform()->position();
    if (i >= 30) closest = std::min(closest, std::hypot(d.x, d.z));  // a second to get apart
  }
  EXPECT_GE(closest, 0.9f) << "the crowd keeps two monsters of radius 0.5 about a unit apart";
  // Both crowd round the exit, neither on top of the other.
  EXPECT_LT(Run("return math.max(monsters[1].LeftDistance, monsters[2].LeftDistance)").AsNumber(), 1.5);

  // A recycled monster leaves the road: the one left walks on to the exit.
  TDMonsterSpawner::RecycleAgent(a->LeftDistance() < b->LeftDistance() ? a : b);
  // The monster nearer to the exit was the one recycled, so the one left still had some way to go
  // and had been kept off by the other. Two more seconds must be enough for it to reach the exit.
  TDMonsterMoveAgent* left = live[0].get();
  for (int i = 0; i < 60; ++i) Frames(1, 1.0f / 30);
  EXPECT_LT(left->LeftDistance(), 0.05f);
}

}  // namespace
