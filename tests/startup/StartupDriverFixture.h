#pragma once
// Fixture for the start-up driver's tests: the shell fixture (bundles with the dialog templates, the strings
// and "Main.prefab"), the devserver's server directory on loopback, the client's settings pointed at it, a
// recorder of the tracker's events and of the shell's dialogs, and a stand-in bundle update that only counts
// how often the resource manager starts it.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/devserver/DirectoryServer.h"
#include "engine/core/GameObject.h"
#include "engine/io/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/platform/JavaBridge.h"
#include "engine/web/Reachability.h"
#include "platform_bridges/AIHelpSupport.h"
#include "platform_bridges/DesktopJavaDefaults.h"
#include "platform_bridges/Tracker.h"
#include "resources/ResManager.h"
#include "resources/ResourcesBindings.h"
#include "script_host/LuaManager.h"
#include "script_host/ScriptHostBindings.h"
#include "startup/BaseDefine.h"
#include "startup/GameStart.h"
#include "startup/MessageBox.h"
#include "startup/Settings.h"
#include "startup/ShellComponentsFixture.h"
#include "startup/StartupBindings.h"
#include "startup/UICommon.h"
#include "support/LoopbackHttpServer.h"

namespace starttest {

using nlohmann::json;

// The shell strings the driver shows.
inline const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"retry", "Retry"},
    {"leave_game", "Leave"},
    {"connect_fail", "Cannot connect"},
    {"connect_not_reachable", "No network"},
    {"upgrade_msg", "New version"},
    {"upgrade", "Upgrade"},
    {"update_later", "Later"},
    {"server_closed", "Server closed"},
    {"halvo_closed", "Partner closed"},
};

class StartupDriverTest : public vtest::ShellTest {
 protected:
  static constexpr const char* kGameServer = "127.0.0.1:7001";

  void SetUp() override {
    ShellTest::SetUp();
    engine::Application::ClearOpenedURLs();
    engine::Reachability::Set(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::JavaBridge::ResetToDefaults();
    DesktopJavaDefaults::Install();
    for (const char* method : {"sendTrackingWithEvent", "sendTrackingWithEventExt"}) {
      engine::JavaBridge::Register(Tracker::kBridgeClass, method, [this](const engine::JavaArgs& args) {
        events_.emplace_back(*args.at(0).As<std::string>(), *args.at(1).As<std::string>());
        return engine::JavaValue();
      });
    }
    AIHelpSupport::ResetForTests();
    ResManager::Register();
    GameStart::Register();
    RegisterScriptHostBindings();
    RegisterStartupBindings();
    RegisterResourcesBindings();
    ResManager::SetUpdateStarter([this](ResManager&) { ++updates_; });

    AddTable("string_en", kStrings);
    AddTemplate("MessageBox.prefab", MessageBoxTemplate(false));
    AddTemplate("ToastUI.prefab", ToastTemplate(0.1f));
    if (withMainPrefab_) {
      AddTemplate("Main.prefab", json{{"objects", {{{"id", 1}, {"name", "Main"},
                                                    {"components", {{{"id", 2}, {"type", "ResManager"}}}}}}}});
    }
    // A scene the scripts may change to.
    Add("town", "Assets/HotRes/town/Town.unity", "scene", R"({"objects": [{"id": 1, "name": "TownMarker"}]})");
    Boot();
    listener_ = UICommon::AddListener([this](const ShellUIEvent& e) {
      if (e.kind == ShellUIEvent::Kind::MessageBoxShown) shown_.push_back({e.text, e.buttons});
    });
  }

  void TearDown() override {
    UICommon::RemoveListener(listener_);
    // Destroys the driver (and its routines) before the server goes, so no request outlives the test.
    engine::Engine::Instance().Reset();
    if (directory_) directory_->Stop();
    LuaManager::Instance().DestroyLuaState();
    LuaManager::Instance().ClearGlobalValues();
    ResManager::SetUpdateStarter(nullptr);
    ShellTest::TearDown();
    BaseDefine::ResetForTests();
    Settings::ResetToDefaults();
    engine::JavaBridge::ResetToDefaults();
    engine::Reachability::Set(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::Application::ClearOpenedURLs();
    AIHelpSupport::ResetForTests();
  }

  // A success answer of the directory, the base the tests change.
  static json SuccessAnswer() {
    return json{{"succ", true},       {"bd_url", "http://127.0.0.1:7002/;http://127.0.0.1:7003/"},
                {"s_url", kGameServer}, {"uid", 4242},
                {"au_k", "answer-key"}, {"mf_d", "bWFuaWZlc3Q="},
                {"c_bundle", 1},        {"sid", 3}};
  }

  // Starts the directory with two URLs, each playing its own faults, and points the settings at it.
  void StartDirectory(const json& answer, const json& faults0 = json::array(), const json& faults1 = json::array()) {
    json config{{"urls", json::array({json{{"faults", faults0}}, json{{"faults", faults1}}})}, {"answer", answer}};
    directory_.emplace(config);
    ASSERT_TRUE(directory_->ok()) << directory_->error();
    ASSERT_TRUE(directory_->Start());
    json settings{{"sso_urls", directory_->BaseUrls()}, {"sso_host", "localhost"}};
    ASSERT_TRUE(Settings::LoadText(settings.dump()));
    BaseDefine::ResetForTests();
  }

  // The scene object of scene "Login" that carries the driver; its creation starts the start-up.
  GameStart* MakeDriver() {
    engine::GameObject* login = engine::GameObject::Create("GameStart");
    return login->AddComponent<GameStart>();
  }

  // A driver that asks nothing: without reachability it only shows its dialog.
  GameStart* MakeIdleDriver() {
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    return MakeDriver();
  }

  size_t Requests() const { return directory_->Requests().size(); }
  // Frames without time (frame-clock limits stand still) until the predicate holds.
  static bool Until(const std::function<bool()>& done) { return vtest::FramesUntil(done); }
  bool UntilRequests(size_t n) {
    return Until([&] { return Requests() >= n; });
  }
  bool UntilShown(size_t n) {
    return Until([&] { return shown_.size() >= n; });
  }

  static MessageBox* TopBox() {
    return UICommon::messageBoxes.empty() ? nullptr : UICommon::messageBoxes.back().get();
  }
  // Presses the button with that label on the top box.
  static bool Press(const std::string& label) {
    MessageBox* box = TopBox();
    if (box == nullptr) return false;
    const std::vector<std::string> labels = box->ButtonLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
      if (labels[i] == label) return box->PressButton(i);
    }
    return false;
  }
  static size_t ObjectsNamed(const std::string& name) {
    size_t n = 0;
    for (engine::GameObject* root : engine::Engine::Instance().roots()) {
      if (root->IsAlive() && root->name() == name) ++n;
    }
    return n;
  }
  size_t EventCount(const std::string& name) const {
    size_t n = 0;
    for (const auto& e : events_) n += e.first == name ? 1 : 0;
    return n;
  }

  struct Shown {
    std::string text;
    std::vector<std::string> buttons;
  };

  // Runs a chunk in the client's Lua state, as the game's scripts would.
  static bool RunScript(const std::string& code) { return LuaManager::Instance().mainState()->DoString(code, "game"); }

  bool withMainPrefab_ = true;  // the bundles hold "Main.prefab"
  std::optional<devserver::DirectoryServer> directory_;
  std::vector<std::pair<std::string, std::string>> events_;
  std::vector<Shown> shown_;
  int updates_ = 0;
  int listener_ = 0;
};

}  // namespace starttest
