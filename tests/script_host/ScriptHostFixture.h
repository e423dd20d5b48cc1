#pragma once
// A clean engine, resource folder and Lua host for the script host's tests: bundles written into the local
// resource folder with the bundle writer, records served by a small fetcher, and the host started with the
// client bindings.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/io/Application.h"
#include "engine/lua/LuaState.h"
#include "engine/ui/UIAtlasComponent.h"
#include "resources/ABFetcher.h"
#include "resources/ABIndexer.h"
#include "resources/BundleManager.h"
#include "resources/ResManager.h"
#include "resources/ResourcesBindings.h"
#include "resources/TexInfo.h"
#include "script_host/LuaManager.h"
#include "script_host/ScriptHostBindings.h"
#include "script_host/ScriptHostComponents.h"
#include "support/EngineTest.h"
#include "support/RecordFetcher.h"

namespace vtest {

class ScriptHostTest : public EngineTest {
 protected:
  class Host : public engine::Behaviour {};

  void SetUp() override {
    EngineTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "scripthost-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_ + "/data"));
    engine::Application::SetDataPath(dir_ + "/base.apk");
    ResManager::ResetForTests();
    BundleManager::Instance().ResetForTests();
    RegisterScriptHostComponents();
    ResManager::Register();
    engine::UIAtlasComponent::Register();
    RegisterScriptHostBindings();
    RegisterResourcesBindings();
    LuaManager::Instance().DestroyLuaState();
    LuaManager::Instance().ClearGlobalValues();
  }

  void TearDown() override {
    LuaManager::Instance().DestroyLuaState();
    LuaManager::Instance().ClearGlobalValues();
    ResManager::SetUpdateStarter(nullptr);
    ResManager::SetNetworkStarter(nullptr);
    ResManager::SetSceneLoadHooks(nullptr, nullptr);
    EngineTest::TearDown();  // destroys every object, the resource manager included
    BundleManager::Instance().ResetForTests();
    ResManager::ResetForTests();
    engine::Resources::ClearBuiltinBundles();
    for (const auto& bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(false);
    engine::Application::SetPersistentDataPath(std::filesystem::temp_directory_path().string());
    std::filesystem::remove_all(dir_);
  }

  static LuaManager& Host_() { return LuaManager::Instance(); }
  engine::LuaState& lua() { return *LuaManager::Instance().mainState(); }

  std::string Local(const std::string& name) const { return dir_ + "/data/" + name; }

  // Writes a bundle file into the local resource folder.
  void WriteBundle(const std::string& name, const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes = BuildBundle(entries);
    std::ofstream(Local(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A script entry as Lua bundles carry them.
  static Entry Script(const std::string& path, const std::string& code) {
    return {"Assets/HotRes/lua2/" + path + ".bytes", "text", Bytes(code)};
  }
  // Writes a Lua bundle and answers its record's asset list.
  std::vector<std::string> WriteScripts(const std::string& bundle, const std::vector<Entry>& scripts) {
    WriteBundle(bundle, scripts);
    std::vector<std::string> assets;
    for (const Entry& e : scripts) assets.push_back(e.path);
    return assets;
  }

  // Makes `fetcher` the bundle manager's source of records, as the start-up does; the default bundles are
  // given records and files so that nothing is copied from the package.
  void UseFetcher(ABFetcher& fetcher) {
    for (const char* name : {"login", "global_p", "text", "shaders"}) {
      WriteBundle(name, {{std::string("Assets/HotRes/") + name + "/x.txt", "text", Bytes(name)}});
      auto record = std::make_shared<AB>();
      record->bundle = name;
      record->assets = {std::string("Assets/HotRes/") + name + "/x.txt"};
      fetcher.AddAB(record);
    }
    engine::GameObject* go = engine::GameObject::Create("BundleHost");
    Host* host = go->AddComponent<Host>();
    const engine::RoutineHandle run = host->StartCoroutine(BundleManager::Instance().Initiate(host, &fetcher));
    for (int i = 0; i < 10 && !run.done(); ++i) Frames(1);
    ASSERT_TRUE(run.done());
  }

  // Starts the host and gives it a store (no bundles).
  void StartHost() {
    Host_().StartInit();
    ASSERT_TRUE(Host_().CanLoad());
  }

  // Runs text in the main state; a failure fails the test.
  engine::LuaValue Run(std::string_view code) {
    engine::LuaValue result;
    engine::LuaError error;
    EXPECT_TRUE(lua().DoString(code, "test", &result, &error)) << error.message;
    return result;
  }
  std::string Fail(std::string_view code) {
    engine::LuaError error;
    EXPECT_FALSE(lua().DoString(code, "test", nullptr, &error)) << "did not fail: " << code;
    return error.message;
  }

  // Writes the Lua bundle, gives it a record, makes the records the loader's source and starts the host;
  // the bundle is then queued until Initiate, as a bundle the update announces early.
  void StartWithScripts(const std::string& bundle, const std::vector<Entry>& scripts) {
    fetcher_.Put(bundle, WriteScripts(bundle, scripts));
    UseFetcher(fetcher_);
    StartHost();
  }

  // An atlas image as the bundles carry one: the texture "<base>.png", its atlas "<base>.atlas" and the
  // template "<base>.prefab" with the atlas component. Answers the record's asset list.
  std::vector<std::string> WriteAtlasBundle(const std::string& bundle, const std::string& base, int width, int height,
                                            const std::vector<engine::UISpriteData>& sprites) {
    std::string atlas = R"({"texture": ")" + base + R"(.png", "sprites": [)";
    for (size_t i = 0; i < sprites.size(); ++i) {
      const engine::UISpriteData& s = sprites[i];
      atlas += (i ? "," : "") + std::string(R"({"name": ")") + s.name + R"(", "x": )" + std::to_string(s.x) +
               R"(, "y": )" + std::to_string(s.y) + R"(, "width": )" + std::to_string(s.width) + R"(, "height": )" +
               std::to_string(s.height) + R"(, "paddingLeft": )" + std::to_string(s.paddingLeft) + "}";
    }
    atlas += "]}";
    const std::string prefab = R"({"objects": [{"id": 1, "name": ")" + base +
                               R"(", "components": [{"type": "UIAtlasComponent", "fields": {"atlas": ")" + base +
                               R"(.atlas"}}]}]})";
    const std::string dir = "Assets/HotRes/" + bundle + "/";
    const std::vector<engine::Color32> pixels(size_t(width) * height, engine::Color32(255, 255, 255, 255));
    WriteBundle(bundle, {{dir + base + ".png", "texture", MakePng(width, height, pixels)},
                         {dir + base + ".atlas", "atlas", Bytes(atlas)},
                         {dir + base + ".prefab", "template", Bytes(prefab)}});
    return {dir + base + ".png", dir + base + ".atlas", dir + base + ".prefab"};
  }

  static std::shared_ptr<AB> Record(const std::string& bundle, std::vector<std::string> assets) {
    auto record = std::make_shared<AB>();
    record->bundle = bundle;
    record->assets = std::move(assets);
    return record;
  }

  // The default bundles' files and records, so that the bundle manager's start copies nothing.
  std::vector<std::shared_ptr<AB>> DefaultRecords() {
    std::vector<std::shared_ptr<AB>> records;
    for (const char* name : {"login", "global_p", "text", "shaders"}) {
      const std::string asset = std::string("Assets/HotRes/") + name + "/" + name + ".txt";
      WriteBundle(name, {{asset, "text", Bytes(name)}});
      records.push_back(Record(name, {asset}));
    }
    return records;
  }

  // Creates "Main" with the resource manager; its bundle update registers the default bundles and
  // `records`, then runs the start-up with `images`. The host is started first, so the start-up ends in
  // the frames run here.
  ResManager* StartResManager(std::vector<std::shared_ptr<AB>> records,
                              std::optional<std::vector<TexInfo>> images = std::nullopt) {
    std::vector<std::shared_ptr<AB>> all = DefaultRecords();
    all.insert(all.end(), records.begin(), records.end());
    ResManager::SetUpdateStarter([all, images](ResManager& manager) {
      for (const auto& r : all) manager.AddAB(r);
      manager.StartCoroutine(manager.OnInitiated(images));
    });
    if (!Host_().CanLoad()) Host_().StartInit();
    engine::GameObject* main = engine::GameObject::Create("Main");
    auto* manager = main->AddComponent<ResManager>();
    Frames(2);
    return manager;
  }

  std::string dir_;
  RecordFetcher fetcher_;
};

}  // namespace vtest
