/*
 * Tests frame-by-frame mesh animation from the packed model to the mesh shown. SetUp packs several
 * small models into a built-in bundle and creates the manager, which hands out model data and
 * passes ticks on to the players. A test then makes a player, steps the engine by exact frame
 * times and compares the filter's mesh with the model's own frames. The later tests cover the
 * manager's rate limit and a loader that fills a lattice with copies of a player prefab.
 */
#include "support/ClientLog.h"
#include "visuals/MeshFramePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/log/LogCapture.h"
#include "engine/render/MeshFilter.h"
#include "resources/BundleManager.h"
#include "support/EngineTest.h"
#include "visuals/EffectsBindings.h"
#include "visuals/MatrixLoader.h"
#include "visuals/MeshFramePlayerManager.h"

namespace {

// Model "hero": "run" (id 7, 30 frames at 16 per second, so 1/16 s frames add up exactly) and "idle"
// (id 9, 4 frames at the default 30 per second).
std::string HeroJson() {
  // Builds a JSON list of n frames with equal geometry. They can still be told apart because each
  // frame becomes a mesh of its own and the tests compare pointers.
  auto frames = [](int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i)
      s += std::string(i ? "," : "") + R"({"name": "f)" + std::to_string(i) +
           R"(", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0,1,2]})";
    return s + "]";
  };
  return R"({"_modelName": "hero", "_framData": [{"_id": 7, "_name": "run", "_framePerSecond": 16, "_frames": )" +
         frames(30) + R"(}, {"_id": 9, "_name": "idle", "_frames": )" + frames(4) + "}]}";
}

class MeshFramePlayerTest : public vtest::EngineTest {
 protected:
  // One frame of "run". 1/16 is a power of two, so sums of it are exact in a float and a step
  // lands on its frame index without rounding.
  static constexpr float kFrame = 1.0f / 16.0f;

  void SetUp() override {
    EngineTest::SetUp();
    MeshFramePlayerManager::ResetSettings();
    MeshAnimationFrameResource::RegisterAssetType();
    BundleManager::Instance().ResetForTests();
    engine::BundleWriter writer;
    const std::string json = HeroJson();
    // This entry has the animation's own asset type, while the crate further down is stored as
    // plain "data", so both ways of loading are covered.
    ASSERT_TRUE(writer.Add("Assets/Resources/hero.asset", std::string(MeshAnimationFrameResource::kAssetType),
                           std::vector<uint8_t>(json.begin(), json.end()))
                    .ok());
    // The same document as bundletool packs ".asset" files: a plain data asset.
    const std::string crate = R"({"_modelName": "crate", "_framData": [{"_id": 3, "_name": "open", "_frames": [)"
                              R"({"vertices": [[0,0,0]]}, {"vertices": [[1,1,1]]}]}]})";
    ASSERT_TRUE(writer.Add("Assets/Resources/crate.asset", "data", std::vector<uint8_t>(crate.begin(), crate.end()))
                    .ok());
    // The frame refers to a mesh by an asset name that is not in this bundle, so the model cannot
    // be completed.
    const std::string broken =
        R"({"_modelName": "broken", "_framData": [{"_name": "x", "_frames": [{"asset": "none"}]}]})";
    ASSERT_TRUE(writer.Add("Assets/Resources/broken.asset", "data", std::vector<uint8_t>(broken.begin(), broken.end()))
                    .ok());
    const std::string unit =
        R"({"objects": [{"id": 1, "name": "unit", "components": [{"type": "MeshFramePlayer", "fields": )"
        R"({"_modelName": "hero"}}]}]})";
    ASSERT_TRUE(writer.Add("Assets/Resources/unit.prefab", "template", std::vector<uint8_t>(unit.begin(), unit.end()))
                    .ok());
    auto bytes = writer.ToBytes();
    ASSERT_TRUE(bytes.ok());
    // The component types must be known before unit.prefab is loaded, since it names
    // MeshFramePlayer as a string.
    RegisterEffectsComponents();
    builtin_ = engine::AssetBundle::LoadFromMemory(std::move(bytes.value()), "builtin_meshanim");
    ASSERT_NE(builtin_, nullptr);
    engine::Resources::AddBuiltinBundle(builtin_);
    // The manager exists before any test makes a player, as players get their model data and their
    // ticks through it.
    manager_ = engine::GameObject::Create("MeshFramePlayerManager")->AddComponent<MeshFramePlayerManager>();
  }
  // The scene goes first, then the built-in registration, and the bundle itself last, so that
  // players do not outlive the meshes they show. The static settings are reset at the end for the
  // next test.
  void TearDown() override {
    EngineTest::TearDown();
    engine::Resources::ClearBuiltinBundles();
    builtin_->Unload(true);
    BundleManager::Instance().ResetForTests();
    MeshFramePlayerManager::ResetSettings();
  }

  // A player on a new object with a mesh filter; the model is loaded when it is added.
  MeshFramePlayer* MakePlayer(const std::string& model = "hero") {
    // The object is kept inactive until the filter and model name are set, because the model is
    // looked up by that name once the player becomes active. Each call also replaces filter_, so
    // Shown() is valid only for the player made last.
    auto* object = engine::GameObject::Create("unit");
    object->SetActive(false);
    filter_ = object->AddComponent<engine::MeshFilter>();
    auto* player = object->AddComponent<MeshFramePlayer>();
    player->_meshFilter = filter_;
    player->_modelName = model;
    object->SetActive(true);
    return player;
  }

  // The frame index the filter shows, -1 for none of "run".
  int Shown(const MeshFramePlayer* player) const {
    // Finds the frame by comparing mesh pointers, not geometry. It searches the animation the
    // player is on, so the player needs a loaded model and must have been told to play.
    const auto& mesh = filter_->sharedMesh();
    const auto run = player->resource()->Item(player->currentName());
    for (int i = 0; i < run->Length(); ++i)
      if (run->Item(i) == mesh) return i;
    return -1;
  }

  std::shared_ptr<engine::AssetBundle> builtin_;
  MeshFramePlayerManager* manager_ = nullptr;
  engine::MeshFilter* filter_ = nullptr;
  engine::LogCapture log_;
};

TEST_F(MeshFramePlayerTest, ModelsLoadOnceAndMissingOnesAreReported) {
  auto* a = MakePlayer();
  auto* b = MakePlayer();
  ASSERT_NE(a->resource(), nullptr);
  // Equal pointers mean that both players use one loaded model, and the manager returns that same
  // one.
  EXPECT_EQ(a->resource(), b->resource());
  EXPECT_EQ(manager_->GetModelData("hero"), a->resource());
  EXPECT_TRUE(a->resource()->HasAnimation("idle"));
  EXPECT_FALSE(a->resource()->HasAnimation("walk"));
  EXPECT_FLOAT_EQ(a->resource()->Item("run")->Duration(), 30.0f / 16.0f);
  EXPECT_EQ(manager_->handlerCount(), 2u);

  auto* lost = MakePlayer("ghost");
  EXPECT_EQ(lost->resource(), nullptr);
  EXPECT_TRUE(log_.Contains("Can't Find Model : ghost"));
  EXPECT_EQ(manager_->handlerCount(), 2u);  // never joins the ticker
  // Play on a player without a model must do nothing rather than reach for missing data.
  lost->Play("run");
  EXPECT_EQ(lost->current(), nullptr);

  a->Play("walk");
  EXPECT_TRUE(log_.Contains("Can't Find FrameData : walk"));
  EXPECT_EQ(a->current(), nullptr);
  // A failed Play leaves the player in the ticker but without an animation, so ticks pass and the
  // shown frame stays at -1.
  Frames(3, kFrame);  // idle: nothing shown
  EXPECT_EQ(a->shownFrame(), -1);
}

TEST_F(MeshFramePlayerTest, ModelsPackedAsDataAssetsLoadToo) {
  auto* player = MakePlayer("crate");
  ASSERT_NE(player->resource(), nullptr);
  EXPECT_EQ(player->resource()->_modelName, "crate");
  ASSERT_TRUE(player->resource()->HasAnimation("open"));
  EXPECT_EQ(player->resource()->Item("open")->Length(), 2);
  player->Play("open");
  // The file gives no rate, so 30 per second applies. The first step shows frame 1 and the second
  // reaches index 2, the end, where a player that does not loop stays on frame 1.
  Frames(2, 1.0f / 30.0f);
  EXPECT_EQ(filter_->sharedMesh(), player->resource()->Item("open")->Item(1));

  // A document whose meshes cannot be had is no model.
  EXPECT_EQ(MakePlayer("broken")->resource(), nullptr);
  EXPECT_TRUE(log_.Contains("Can't Find Model : broken"));
}

TEST_F(MeshFramePlayerTest, AFrameWhoseUVsDoNotMatchItsVerticesIsNoModel) {
  // The mesh would refuse the UVs with only a log line and the frame would load untextured.
  const auto doc = nlohmann::json::parse(R"({"_framData": [{"_name": "x", "_frames": [
      {"vertices": [[0,0,0],[1,0,0],[0,1,0]], "uv": [[0,0],[1,0]], "triangles": [0,1,2]}]}]})");
  std::string error;
  // Two UVs for three vertices are enough to reject the whole document, and the message names the
  // animation.
  EXPECT_EQ(MeshAnimationFrameResource::FromJson(doc, nullptr, error), nullptr);
  EXPECT_EQ(error, "a mesh of animation x cannot be had");
}

TEST_F(MeshFramePlayerTest, TheEndOfAnAnimationStopsOnTheLastFrameOrWraps) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    auto* player = MakePlayer();
    player->SetLoop(loop);
    player->Play("run");
    Frames(1, kFrame);
    EXPECT_EQ(Shown(player), 1);  // the frame's own asset mesh, not a copy
    // One step has been taken already, so 28 more reach 1 + 28 = 29, the last of the 30 frames,
    // without ending the animation.
    Frames(28, kFrame);
    EXPECT_EQ(Shown(player), 29);
    EXPECT_FALSE(player->isStoped());
    Frames(1, kFrame);  // the computed index reaches 30
    if (loop) {
      EXPECT_EQ(Shown(player), 0);
      EXPECT_FALSE(player->isStoped());
      // The wrap puts the time back to the start, so three more steps show frame 3.
      EXPECT_NEAR(player->time(), 0.0f, 1e-5f);
      Frames(3, kFrame);
      EXPECT_EQ(Shown(player), 3);
    } else {
      EXPECT_EQ(Shown(player), 29);
      EXPECT_TRUE(player->isStoped());
    }
    engine::Object::Destroy(player->gameObject());
    // A step of no length lets the destruction go through without advancing time, so the next
    // round starts with no old player.
    Frames(1, 0.0f);
  }
}

TEST_F(MeshFramePlayerTest, SpeedPauseStopAndResume) {
  auto* player = MakePlayer();
  player->SetSpeed(2.0f);
  player->Play("run");  // starting resets the speed
  EXPECT_FLOAT_EQ(player->GetSpeed(), 1.0f);
  Frames(2, kFrame);
  // Two steps at speed 1 show frame 2, which proves the earlier speed of 2 was dropped by Play.
  EXPECT_EQ(Shown(player), 2);
  player->SetSpeed(2.0f);
  Frames(2, kFrame);
  // Each step now counts double: 2 + 2 x 2 = 6.
  EXPECT_EQ(Shown(player), 6);
  player->Pause();
  Frames(2, kFrame);
  EXPECT_EQ(Shown(player), 6);
  player->Resume();
  Frames(1, kFrame);
  // Resume goes on from frame 6 with the speed still at 2, so a single step reaches 8. The paused
  // steps add nothing.
  EXPECT_EQ(Shown(player), 8);
  player->Stop();
  player->Resume();  // does not undo Stop
  Frames(2, kFrame);
  EXPECT_EQ(Shown(player), 8);
  player->SetSpeed(-4.0f);
  player->Play("run");
  // Set again after Play, since starting put the speed back to 1.
  player->SetSpeed(-4.0f);
  Frames(2, kFrame);  // a negative speed holds the first frame
  EXPECT_EQ(Shown(player), 0);
}

// A speed that is no number (0/0 from a script) or out of its range is refused; the animation goes on.
TEST_F(MeshFramePlayerTest, SpeedsThatAreNoNumberAreRefused) {
  auto* player = MakePlayer();
  player->Play("run");
  // NaN fails every ordered comparison and so needs a check of its own kind; the other two values
  // lie outside the range. Each must leave the speed at 1.
  for (const float speed : {std::nanf(""), INFINITY, -1e30f}) {
    player->SetSpeed(speed);
    EXPECT_FLOAT_EQ(player->GetSpeed(), 1.0f) << speed;
  }
  Frames(2, kFrame);
  EXPECT_EQ(Shown(player), 2);
}

TEST_F(MeshFramePlayerTest, CallbacksFireOncePerLoopAtTheirFrame) {
  auto* player = MakePlayer();
  std::vector<std::string> calls;
  // The callbacks are named objects because a callback is recognised by its identity: registering
  // half twice adds it once, and the same object is needed to remove it.
  FrameCallbacks::CallBack half([&] { calls.push_back("half"); });
  FrameCallbacks::CallBack start([&] { calls.push_back("start"); });
  FrameCallbacks::CallBack end([&] { calls.push_back("end"); });
  player->RegisterCallback("run", 0.5f, half);  // frame 15
  player->RegisterCallback("run", 0.5f, half);  // still once
  player->RegisterCallback("run", 0.0f, start);
  player->RegisterCallback("run", 1.0f, end);  // frame 30: reached only as the loop ends
  player->SetLoop(true);
  player->Play("run");
  // Frame 0 is due on the first tick although that tick already shows frame 1. After 14 steps the
  // index is 14, one short of half.
  Frames(14, kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
  Frames(1, kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "half"}));
  // These steps go from index 15 to 29, past no frame that has a callback.
  Frames(14, kFrame);
  EXPECT_EQ(calls.size(), 2u);
  Frames(1, kFrame);  // wrap: the ending loop's last callback, then the new loop's first
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "half", "end", "start"}));
  Frames(14, kFrame);
  EXPECT_EQ(calls.back(), "start");
  Frames(1, kFrame);
  EXPECT_EQ(calls.back(), "half");

  // Each start fires the callbacks again, and a long tick that skips frame 15 still fires it.
  calls.clear();
  player->Play("run");
  // A single step of 20 frames passes both frame 0 and frame 15, but not frame 30. Callbacks due
  // in the same tick run in the order of registration, not of their frames, so half comes first.
  Frames(1, 20 * kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"half", "start"}));  // in the order they were made

  // Removed from every frame; the others stay.
  calls.clear();
  player->UnRegisterCallback("run", half);
  player->Play("run");
  // Thirty steps reach the wrap, which fires end and then start; one more step shows frame 1 of
  // the new loop.
  Frames(31, kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "end", "start"}));
}

TEST_F(MeshFramePlayerTest, CallbackSetsAreSeenFromTheNextStartAndDroppedByDisabling) {
  auto* player = MakePlayer();
  int calls = 0;
  FrameCallbacks::CallBack c([&] { ++calls; });
  player->Play("run");
  player->RegisterCallback("run", 0.1f, c);  // frame 3; no set existed when "run" started
  // Play takes up the callback set that exists at that moment. There was none, so passing frame 3
  // (0.1 x 30) calls nothing until "run" is started again.
  Frames(5, kFrame);
  EXPECT_EQ(calls, 0);
  player->Play("run");
  Frames(5, kFrame);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(player->callbackSetCount(), 1u);
  // Disabling drops the callback sets and enabling does not bring them back, so callers have to
  // register again.
  player->SetEnabled(false);
  player->SetEnabled(true);
  EXPECT_EQ(player->callbackSetCount(), 0u);
  player->Play("run");
  Frames(5, kFrame);
  EXPECT_EQ(calls, 1);
}

TEST_F(MeshFramePlayerTest, LimitedRateTicksWithTheGatheredTime) {
  std::vector<float> ticks;
  // The handler is kept in a variable because UnRegistUpdate needs the same one to find it.
  MeshFramePlayerManager::UpdateHandler h([&](float dt) { ticks.push_back(dt); });
  MeshFramePlayerManager::RegistUpdate(h);
  Frames(2, 0.02f);
  EXPECT_EQ(ticks.size(), 2u);
  ticks.clear();
  MeshFramePlayerManager::SetLimitFrameRate(true);
  // At the default 20 per second the interval is 0.05 s. Gathered time goes 0.02, 0.04, 0.06, so
  // the third frame ticks with the full 0.06. The count then restarts at 0: carrying 0.01 over
  // would bring the second tick earlier.
  Frames(6, 0.02f);
  ASSERT_EQ(ticks.size(), 2u);  // every third frame
  EXPECT_NEAR(ticks[0], 0.06f, 1e-5f);
  EXPECT_NEAR(ticks[1], 0.06f, 1e-5f);
  MeshFramePlayerManager::UnRegistUpdate(h);
  Frames(3, 0.02f);
  EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(MeshFramePlayerTest, FrameRateRefusesOutOfRangeAndUnchangedValues) {
  MeshFramePlayerManager::SetFrameRate(60);
  // The message is checked only in builds with the client log on; the rate itself is checked in
  // every build.
  if (vtest::kClientLogOn) EXPECT_TRUE(log_.Contains("[MeshFramePlayerManager]Trying to set invalid frame rate : 60, skipped."));
  MeshFramePlayerManager::SetFrameRate(0);
  if (vtest::kClientLogOn) EXPECT_TRUE(log_.Contains("[MeshFramePlayerManager]Trying to set invalid frame rate : 0, skipped."));
  // Both refused values leave the default of 20 in place.
  EXPECT_EQ(MeshFramePlayerManager::FrameRate(), 20);
  MeshFramePlayerManager::SetFrameRate(20);
  if (vtest::kClientLogOn) EXPECT_TRUE(log_.Contains("[MeshFramePlayerManager]No need to update frame rate."));
  MeshFramePlayerManager::SetFrameRate(59);
  // 59 is accepted and 60 is not, so the upper limit is exclusive.
  EXPECT_EQ(MeshFramePlayerManager::FrameRate(), 59);
  EXPECT_FLOAT_EQ(MeshFramePlayerManager::frameInterval(), 1.0f / 59.0f);
}

TEST_F(MeshFramePlayerTest, ManagerSurvivesSceneLoads) {
  Frames(1);
  EXPECT_TRUE(manager_->gameObject()->survivesSceneLoad());
  EXPECT_EQ(MeshFramePlayerManager::Instance(), manager_);
}

TEST_F(MeshFramePlayerTest, MatrixLoaderFillsALatticeOfLoopingCopiesAndClearsIt) {
  // Each coordinate takes 10 bits, so this key is 1 + 2048 + 3145728 = 3147777. 1024 needs an
  // eleventh bit and would give the same key as a step in the next coordinate, so it returns -1
  // instead.
  EXPECT_EQ(MatrixLoader::Key(1, 2, 3), 1 | 2 << 10 | 3 << 20);
  EXPECT_EQ(MatrixLoader::Key(1024, 0, 0), -1);
  EXPECT_EQ(MatrixLoader::Key(0, 0, 1024), -1);

  auto* loader = engine::GameObject::Create("Matrix")->AddComponent<MatrixLoader>();
  EXPECT_EQ(loader->_xCount * loader->_yCount * loader->_zCount, 900);
  EXPECT_EQ(loader->_anim, MatrixLoader::Anim::run);
  // The empty first entry checks that a prefab list with gaps still fills the lattice from the
  // usable one.
  loader->_prefabs = {nullptr, builtin_->LoadAsset<engine::ObjectTemplate>("unit.prefab")};
  ASSERT_NE(loader->_prefabs[1], nullptr);
  loader->_xCount = 3;
  loader->_zCount = 2;
  loader->_posStart = engine::Vector3(1, 0, 1);
  loader->_unitSpace = 2.0f;
  loader->Expand();
  // 3 along x and 2 along z make 6 copies, with _yCount left at its default of 1.
  ASSERT_EQ(loader->copies().size(), 6u);
  EXPECT_TRUE(loader->HasCopies());
  EXPECT_EQ(loader->transform()->childCount(), 6);
  const engine::GameObject* corner = loader->copies().find(MatrixLoader::Key(2, 0, 1))->second.get();
  ASSERT_NE(corner, nullptr);
  // Cell (2, 0, 1) with a spacing of 2 lies at the start (1, 0, 1) plus (4, 0, 2), which is (5, 0,
  // 3).
  EXPECT_EQ(corner->transform()->position(), engine::Vector3(5, 0, 3));
  const auto* player = corner->GetComponent<MeshFramePlayer>();
  EXPECT_EQ(player->currentName(), "run");
  EXPECT_TRUE(player->isLoop());

  loader->Clear();
  // The map is empty at once, but the child objects are counted only after a frame, when their
  // destruction has gone through.
  EXPECT_FALSE(loader->HasCopies());
  Frames(1);
  EXPECT_EQ(loader->transform()->childCount(), 0);
}

}  // namespace
