/*
 * Builds a small UI tree from a JSON document and checks that the registered component types read
 * their fields from it. Registration has to come first, since the document names components by
 * type string. After instantiation the test inspects the sprite and label, then clicks the button
 * and advances time, so that both delegates bound in the document call back into the CallCounter
 * on the root object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/assets/ObjectDocument.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "UITestScene.h"

namespace {

// Counts the named calls it receives.
class CallCounter : public engine::Behaviour {
 public:
  int clicks = 0;
  int tweenEnds = 0;
  // Both delegates in the document name methods of this one component; an unknown name returns
  // false and changes no counter.
  bool ReceiveMessage(std::string_view method, const engine::MessageArg&) override {
    if (method == "OnClick") ++clicks;
    else if (method == "TweenReverse") ++tweenEnds;
    else return false;
    return true;
  }
};

// The "ref" values point to ids in the same document. Component 2 sits on the root, so the child
// button's onClick crosses objects to reach it.
constexpr const char* kDocument = R"({"objects": [
  {"id": 1, "name": "Box", "layer": 5, "components": [
    {"type": "UIPanel", "fields": {"depth": 3}},
    {"id": 2, "type": "CallCounter"},
    {"type": "TweenScale", "fields": {"from": [0, 0, 0], "to": [1, 1, 1], "duration": 0.5,
                                      "onFinished": [{"target": {"ref": 2}, "method": "TweenReverse"}]}}]},
  {"id": 3, "name": "Ok", "parent": 1, "layer": 5, "components": [
    {"type": "UISprite", "fields": {"width": 80, "height": 30, "depth": 2, "pivot": "TopLeft",
                                    "collider": true, "spriteName": "btn", "type": 1}},
    {"type": "UIButton", "fields": {"onClick": [{"target": {"ref": 2}, "method": "OnClick"}]}}]},
  {"id": 4, "name": "Title", "parent": 1, "layer": 5, "components": [
    {"type": "UILabel", "fields": {"text": "Hello", "fontSize": 20, "overflowMethod": 2,
                                   "supportEmoji": true, "trueTypeFont": "Arial", "color": [1, 0, 0]}}]}
]})";

class UIComponentsTemplate : public vtest::UITest {};

TEST_F(UIComponentsTemplate, TemplatesNameTheToolkitComponentsAndTheirFields) {
  engine::RegisterUIComponents();
  engine::ComponentRegistry::Register<CallCounter>("CallCounter");
  for (const char* name : {"UIRoot", "UIPanel", "UILabel", "UISprite", "UITexture", "UIButton", "UIGrid",
                           "UICamera", "UIProgressBar", "UISlider", "TweenScale", "TweenAlpha", "TweenPosition"})
    EXPECT_TRUE(engine::ComponentRegistry::Has(name)) << name;

  std::string error;
  const std::string_view json(kDocument);
  const auto doc = engine::ObjectDocument::Parse(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size()), true, "test", error);
  ASSERT_TRUE(doc.has_value()) << error;
  const auto roots = doc->Instantiate({}, nullptr);
  // Only Box has no parent; Ok and Title hang below it and are found through its transform.
  ASSERT_EQ(roots.size(), 1u);
  engine::GameObject* box = roots[0];
  auto* counter = box->GetComponent<CallCounter>();
  ASSERT_NE(counter, nullptr);

  auto* sprite = box->transform()->Find("Ok")->gameObject()->GetComponent<engine::UISprite>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->width(), 80);
  // Enums can be written either way: the pivot is given by name here, and the sprite type as the
  // number 1, which is Sliced.
  EXPECT_EQ(sprite->pivot(), engine::UIPivot::TopLeft);
  EXPECT_EQ(sprite->type(), engine::UISprite::Type::Sliced);
  // The sprite has no panel of its own and finds the one on its parent.
  EXPECT_EQ(sprite->panel()->depth(), 3);

  auto* label = box->transform()->Find("Title")->gameObject()->GetComponent<engine::UILabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->processedText(), "Hello");
  // The document gives no width. Five characters at font size 20 take 10 each, which makes 50.
  EXPECT_EQ(label->width(), 50);
  EXPECT_TRUE(label->supportEmoji());
  EXPECT_EQ(label->font(), "Arial");
  // The three numbers in the document leave alpha at 1.
  EXPECT_EQ(label->color(), engine::Color(1, 0, 0, 1));

  // Clicking inside the top-left pivoted rectangle reaches the bound method.
  EXPECT_EQ(engine::UICamera::ClickAt(Screen(40, -15))->name(), "Ok");
  EXPECT_EQ(counter->clicks, 1);
  // Two frames of 0.25 add up to the tween's duration of 0.5, so it ends exactly once and leaves
  // the scale at its "to" value.
  Frames(2, 0.25f);
  EXPECT_EQ(counter->tweenEnds, 1);
  EXPECT_EQ(box->transform()->localScale(), engine::Vector3(1, 1, 1));
}

}  // namespace
