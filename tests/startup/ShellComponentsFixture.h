#pragma once
// Fixture for the shell's UI tests: a fresh persistent-data folder with its preferences, the bundle loader
// started over a manifest of small bundles written here ("text" with the string tables, "login" with the
// templates), and the shell's statics reset around each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/io/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/UILabel.h"
#include "resources/AB.h"
#include "resources/BundleManager.h"
#include "resources/FullManifest.h"
#include "resources/ResManager.h"
#include "startup/LocalizationManager.h"
#include "startup/ShellComponents.h"
#include "startup/SimpleBehavior.h"
#include "startup/UICommon.h"
#include "support/EngineTest.h"

namespace vtest {

class ShellTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_));
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_ + "/prefs.sqlite"));
    ResManager::ResetForTests();
    BundleManager::Instance().ResetForTests();
    ResetShell();
    RegisterShellComponents();
    LocalizationManager::SetSystemLanguage(LocalizationManager::English);
  }

  void TearDown() override {
    EngineTest::TearDown();
    BundleManager::Instance().ResetForTests();
    ResManager::ResetForTests();
    ResetShell();
    engine::PlayerPrefs::Close();
    engine::Application::ClearQuitRequest();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static void ResetShell() {
    engine::UILabel::SetAwakeHook({});
    LocalizationManager::Clear();
    UICommon::ResetForTests();
    engine::UILabel::globalArabic = false;
  }

  // A string table "<name>.txt" in the bundle "text".
  void AddTable(const std::string& name, const std::string& json) {
    Add("text", "Assets/HotRes/text/" + name + ".txt", "text", json);
  }
  // A string table from key/text pairs.
  void AddTable(const std::string& name, const std::vector<std::pair<std::string, std::string>>& pairs) {
    nlohmann::json table = nlohmann::json::array();
    for (const auto& [key, text] : pairs) table.push_back({key, text});
    AddTable(name, table.dump());
  }
  // An object template "<name>" in the bundle "login".
  void AddTemplate(const std::string& name, const nlohmann::json& document) {
    Add("login", "Assets/HotRes/ui/" + name, "template", document.dump());
  }
  void Add(const std::string& bundle, const std::string& path, const std::string& type, const std::string& bytes) {
    bundles_[bundle].push_back({path, type, bytes});
  }

  // Writes the bundles (the default ones always, empty ones with a placeholder entry) and starts the
  // bundle loader over their records.
  void Boot() {
    for (const std::string& name : BundleManager::GetDefaultBundles()) {
      if (bundles_[name].empty()) Add(name, "Assets/HotRes/" + name + "/" + name + "_placeholder.txt", "text", "-");
    }
    for (const auto& [name, entries] : bundles_) {
      engine::BundleWriter writer;
      auto record = std::make_shared<AB>();
      record->bundle = name;
      for (const Entry& e : entries) {
        ASSERT_TRUE(writer.Add(e.path, e.type, std::vector<uint8_t>(e.bytes.begin(), e.bytes.end())).ok()) << e.path;
        record->assets.push_back(e.path);
      }
      ASSERT_TRUE(writer.WriteTo(ResManager::GetLocalPath(name)).ok()) << name;
      manifest_.AddAB(record);
    }
    engine::GameObject* host = engine::GameObject::Create("BootHost");
    auto* behaviour = host->AddComponent<SimpleBehavior>();
    engine::RoutineHandle boot = behaviour->StartCoroutine(BundleManager::Instance().Initiate(behaviour, &manifest_));
    ASSERT_TRUE(boot.done());
  }

  // The usual shell strings in English.
  void AddEnglish() {
    AddTable("string_en", {{"ask_leave_game", "Leave the game?"},
                           {"yes", "Yes"},
                           {"no", "No"},
                           {"gameTips_1", "Tip one"},
                           {"gameTips_2", "Tip two"},
                           {"gameTips_3", "Tip three"},
                           {"gameTips_4", "Tip four"}});
  }

  // "MessageBox.prefab" as the client expects it: the root with MessageBox, a camera with its UI camera
  // and a panel; a title label; a timer label, hidden; a mask whose button names "OnMaskClick"; two
  // button objects "Button1" and "Button2", each with MessageBoxButton, a sprite that takes hits and a
  // child label.
  static nlohmann::json MessageBoxTemplate(bool outSideClosed) {
    using nlohmann::json;
    auto ref = [](int id) { return json{{"ref", id}}; };
    auto button = [&](int id, const char* name) {
      return json::array(
          {json{{"id", id},
                {"name", name},
                {"parent", 1},
                {"components",
                 {{{"id", id + 1},
                   {"type", "MessageBoxButton"},
                   {"fields", {{"label", ref(id + 4)}, {"sprite", ref(id + 2)}, {"messageBox", ref(2)}}}},
                  {{"id", id + 2},
                   {"type", "UISprite"},
                   {"fields", {{"collider", true}, {"width", 200}, {"height", 80}}}}}}},
           json{{"id", id + 3},
                {"name", "Label"},
                {"parent", id},
                {"components", {{{"id", id + 4}, {"type", "UILabel"}}}}}});
    };
    json objects = json::array();
    objects.push_back({{"id", 1},
                       {"name", "MessageBox"},
                       {"components",
                        {{{"id", 2},
                          {"type", "MessageBox"},
                          {"fields",
                           {{"titleLabel", ref(11)},
                            {"timerLabel", ref(21)},
                            {"button1", ref(30 + 1)},
                            {"button2", ref(40 + 1)},
                            {"uiCamera", ref(3)},
                            {"outSideClosed", outSideClosed}}}},
                         {{"id", 3}, {"type", "Camera"}, {"fields", {{"orthographic", true}, {"depth", 0}}}},
                         {{"id", 4}, {"type", "UICamera"}},
                         {{"id", 5}, {"type", "UIPanel"}}}}});
    objects.push_back(
        {{"id", 10}, {"name", "Title"}, {"parent", 1}, {"components", {{{"id", 11}, {"type", "UILabel"}}}}});
    objects.push_back({{"id", 20},
                       {"name", "Timer"},
                       {"parent", 1},
                       {"active", false},
                       {"components", {{{"id", 21}, {"type", "UILabel"}}}}});
    for (const json& o : button(30, "Button1")) objects.push_back(o);
    for (const json& o : button(40, "Button2")) objects.push_back(o);
    objects.push_back({{"id", 50},
                       {"name", "Mask"},
                       {"parent", 1},
                       {"components",
                        {{{"id", 51}, {"type", "UISprite"}, {"fields", {{"collider", true}, {"depth", -1}}}},
                         {{"id", 52},
                          {"type", "UIButton"},
                          {"fields", {{"onClick", {{{"target", ref(2)}, {"method", "OnMaskClick"}}}}}}}}}});
    return json{{"objects", objects}};
  }

  // "ToastUI.prefab": the root with ToastUI, a panel and a scale tween that grows the toast in
  // `appear` seconds and names "TweenReverse" at its end; a child label.
  static nlohmann::json ToastTemplate(float appear) {
    using nlohmann::json;
    auto ref = [](int id) { return json{{"ref", id}}; };
    json objects = json::array();
    objects.push_back({{"id", 1},
                       {"name", "ToastUI"},
                       {"components",
                        {{{"id", 2}, {"type", "ToastUI"}, {"fields", {{"label", ref(11)}, {"tweenScale", ref(3)}}}},
                         {{"id", 3},
                          {"type", "TweenScale"},
                          {"fields",
                           {{"from", {0.5, 0.5, 1}},
                            {"to", {1, 1, 1}},
                            {"duration", appear},
                            {"onFinished", {{{"target", ref(2)}, {"method", "TweenReverse"}}}}}}},
                         {{"id", 4}, {"type", "UIPanel"}}}}});
    objects.push_back(
        {{"id", 10}, {"name", "Label"}, {"parent", 1}, {"components", {{{"id", 11}, {"type", "UILabel"}}}}});
    return json{{"objects", objects}};
  }

  std::string dir_;
  Vantor::AssetsRes::FullManifest manifest_;

 private:
  struct Entry {
    std::string path;
    std::string type;
    std::string bytes;
  };
  std::map<std::string, std::vector<Entry>> bundles_;
};

}  // namespace vtest
