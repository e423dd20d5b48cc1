/*
 * Supplies the fixture and helpers that the guide engine's tests build on. SetUp packs two JSON
 * templates into a bundle in memory and registers it as built-in, starts a gesture recogniser, and
 * then clears the guide singletons. Tests add clickable targets, write guide records as JSON text
 * with Click and Array, and move time on with Seconds. TearDown goes the other way: guides first,
 * then the scene, then the bundle that their objects came from.
 */
#pragma once
// The guide tests' scene: the UI toolkit scene (an orthographic UI camera on layer 5 mapping one world unit to
// one pixel, screen centre at the origin, a root panel "UIRoot"), the built-in templates "GuideUIRoot.prefab"
// (the guide root with its camera on layer 8) and "GuideUI_Arrow.prefab" (a sprite, a tip label and the
// effect child), a gesture recogniser whose gestures are recorded, and a fresh guide engine and facade.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITestScene.h"
#include "input_guide/GuideManager.h"
#include "input_guide/GuideManagerWrapper.h"
#include "input_guide/InputAction.h"
#include "input_guide/InputHandler.h"
#include "input_guide/InputManager.h"
#include "resources/BundleManager.h"

namespace guidetest {

// The gestures a recogniser delivered: id and first position.
class RecordingHandler : public InputHandler {
 public:
  struct Seen {
    int id;
    engine::Vector2 pos;
  };
  // The id decides the concrete type, so the static casts rely on an action carrying the id of its
  // own class. An id without a case is still recorded, with a default position, so the order of
  // gestures stays complete.
  void AddInputAction(const InputAction& action) override {
    engine::Vector2 pos;
    switch (action.id) {
      case InputActionID::IA_ONEPOINT_PRESS: pos = static_cast<const IA_OnePointPress&>(action).pos; break;
      case InputActionID::IA_ONEPOINT_CLICK: pos = static_cast<const IA_OnePointClick&>(action).pos; break;
      case InputActionID::IA_ONEPOINT_DOUBLECLICK: pos = static_cast<const IA_OnePointDoubleClick&>(action).pos; break;
      case InputActionID::IA_ONEPOINT_DRAG: pos = static_cast<const IA_OnePointDrag&>(action).pos; break;
      case InputActionID::IA_ONEPOINT_DRAG_EXIT: pos = static_cast<const IA_OnePointDragExit&>(action).pos; break;
      // Gestures with two points are recorded by their first point.
      case InputActionID::IA_TWOPOINT_DRAG: pos = static_cast<const IA_TwoPointDrag&>(action).pos0; break;
      case InputActionID::IA_TWOPOINT_DRAG_EXIT: pos = static_cast<const IA_TwoPointDragExit&>(action).pos0; break;
      default: break;
    }
    seen.push_back({action.id, pos});
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const Seen& s : seen) ids.push_back(s.id);
    return ids;
  }
  std::vector<Seen> seen;
};

class GuideTest : public vtest::UITest {
 protected:
  // Used both as the layer of the template objects and as the bit in the guide camera's culling
  // mask; the two must agree for the camera to draw them.
  static constexpr int kGuideLayer = 8;

  void SetUp() override {
    vtest::UITest::SetUp();
    BundleManager::Instance().ResetForTests();
    engine::BundleWriter writer;
    // Stores the document's JSON text as the bytes of a "template" asset. The name goes below
    // Assets/Resources/, so the templates are built-in resources under their plain file names.
    auto add = [&](const std::string& name, const nlohmann::json& document) {
      const std::string text = document.dump();
      const std::vector<uint8_t> bytes(text.begin(), text.end());
      ASSERT_TRUE(writer.Add("Assets/Resources/" + name, "template", bytes).ok());
    };
    add("GuideUIRoot.prefab", RootTemplate());
    add("GuideUI_Arrow.prefab", PointerTemplate());
    auto bytes = writer.ToBytes();
    ASSERT_TRUE(bytes.ok());
    builtin_ = engine::AssetBundle::LoadFromMemory(std::move(bytes.value()), "builtin_guide");
    ASSERT_NE(builtin_, nullptr);
    engine::Resources::AddBuiltinBundle(builtin_);

    engine::GameObject* map = engine::GameObject::Create("Map");
    input = map->AddComponent<InputManager>();
    // The recogniser reports to a member of the fixture, so gestures must live until the scene
    // with the recogniser is gone.
    input->SetInputHandler(&gestures);
    Frames(1);  // the recogniser starts
    // The guide engine is a singleton, so callbacks, queued guides and settings of an earlier test
    // have to be cleared before a new one begins.
    manager().ResetForTests();
    GuideManagerWrapper::DestroyAll();
  }

  void TearDown() override {
    GuideManagerWrapper::DestroyAll();
    manager().ResetForTests();
    vtest::UITest::TearDown();
    engine::Resources::ClearBuiltinBundles();
    // Comes after the scene is torn down and the bundle has left the built-in list, because
    // unloading with true also takes the loaded assets away.
    builtin_->Unload(true);
    BundleManager::Instance().ResetForTests();
  }

  static Guide::GuideManager& manager() { return Guide::GuideManager::Instance(); }

  // A clickable sprite under "UIRoot" centred at (x, y) with a box collider of its size; path "UIRoot/<name>".
  engine::GameObject* AddTarget(const std::string& name, float x, float y, int width, int height,
                                engine::GameObject* parent = nullptr) {
    engine::UISprite* sprite = Add<engine::UISprite>(name, x, y, width, height, 0, parent);
    auto* box = sprite->gameObject()->AddComponent<engine::BoxCollider>();
    box->SetSize(engine::Vector3(static_cast<float>(width), static_cast<float>(height), 0));
    return sprite->gameObject();
  }
  // Expects an object with a box collider, as AddTarget makes it; the result of GetComponent is
  // used without a check.
  static bool ColliderOn(engine::GameObject* object) { return object->GetComponent<engine::BoxCollider>()->enabled(); }

  // Frames of 0.05 s until `seconds` have passed.
  static void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.05f + 0.5f), 0.05f); }

  // Builds a record of kind 0. An empty tip is still written as a "tipStr" key.
  static std::string Click(const std::string& path, const std::string& tip = "") {
    return nlohmann::json{{"type", 0}, {"path", path}, {"tipStr", tip}}.dump();
  }
  // Joins finished JSON records without quoting them; a comma goes before each record but the
  // first, so an empty list gives "[]".
  static std::string Array(const std::vector<std::string>& records) {
    std::string text = "[";
    for (size_t i = 0; i < records.size(); ++i) text += (i ? "," : "") + records[i];
    return text + "]";
  }

  // The orthographic size is half the height of the view: 360 shows 720 units, which matches one
  // unit per pixel on a screen 720 high. The mask 1 << 8 limits the camera to the guide layer.
  static nlohmann::json RootTemplate() {
    using nlohmann::json;
    return json{{"objects",
                 {{{"id", 1},
                   {"name", "GuideUIRoot"},
                   {"layer", kGuideLayer},
                   {"components",
                    {{{"id", 2},
                      {"type", "Camera"},
                      {"fields",
                       {{"orthographic", true}, {"orthographicSize", 360}, {"depth", 5},
                        {"cullingMask", 1 << kGuideLayer}}}}}}}}}};
  }
  // Objects and components share one series of ids, and the two children name their parent by id
  // 1. The tests look the effect child up by its name and the tip by its label component, so both
  // must stay below the sprite.
  static nlohmann::json PointerTemplate() {
    using nlohmann::json;
    return json{{"objects",
                 {{{"id", 1},
                   {"name", "GuideUI_Arrow"},
                   {"layer", kGuideLayer},
                   {"components", {{{"id", 2}, {"type", "UISprite"}, {"fields", {{"width", 50}, {"height", 50}}}}}}},
                  {{"id", 3},
                   {"name", "Tip"},
                   {"parent", 1},
                   {"components", {{{"id", 4}, {"type", "UILabel"}}}}},
                  {{"id", 5}, {"name", "fx_ui_xinshouyindao"}, {"parent", 1}}}}};
  }

  // Held here so that TearDown can unload the bundle after the built-in list has been cleared.
  std::shared_ptr<engine::AssetBundle> builtin_;
  InputManager* input = nullptr;
  RecordingHandler gestures;
};

}  // namespace guidetest
