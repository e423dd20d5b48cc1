/*
 * Checks that the colour setter tints private material copies and leaves the material they came
 * from alone. The fixture puts four renderers on one shared material: on the root, on a plain
 * child, on a tagged child and on an inactive child. The tests then compare sharedMaterial()
 * pointers, so a renderer the setter passed over is recognised by still pointing at shared_.
 */
#include "visuals/ColorSetter.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "support/EngineTest.h"

namespace {

class ColorSetterTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    shared_ = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
    shared_->SetColor(engine::Color(0.2f, 0.2f, 0.2f, 1));
    root_ = engine::GameObject::Create("Unit");
    own_ = Renderer(root_);
    child_ = Renderer(Child("Body"));
    auto* avoid = Child("Shadow");
    avoid->SetTag("AvoidColorSetter");
    avoided_ = Renderer(avoid);
    auto* hidden = Child("Hidden");
    // The child is switched off before the setter is added, so the setter never meets this
    // renderer in an active state.
    hidden->SetActive(false);
    hidden_ = Renderer(hidden);
    setter_ = root_->AddComponent<ColorSetter>();
  }

  engine::GameObject* Child(const char* name) {
    auto* child = engine::GameObject::Create(name);
    child->transform()->SetParent(root_->transform());
    return child;
  }
  engine::MeshRenderer* Renderer(engine::GameObject* object) {
    auto* r = object->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(shared_);
    return r;
  }

  std::shared_ptr<engine::Material> shared_;
  engine::GameObject* root_ = nullptr;
  engine::MeshRenderer *own_ = nullptr, *child_ = nullptr, *avoided_ = nullptr, *hidden_ = nullptr;
  ColorSetter* setter_ = nullptr;
};

TEST_F(ColorSetterTest, WhiteOnAFreshSetterCopiesNothing) {
  // An empty optional is not the same as an empty list: white on a setter without copies must not
  // even start the collection.
  setter_->SetColor(engine::Color::white);
  EXPECT_FALSE(setter_->materials().has_value());
  EXPECT_EQ(own_->sharedMaterial(), shared_);
}

TEST_F(ColorSetterTest, TintsOwnCopiesOfActiveRenderersAndSwitchesBlending) {
  setter_->SetColor(engine::Color(1, 0, 0, 0.5f));
  ASSERT_TRUE(setter_->materials().has_value());
  EXPECT_EQ(setter_->materials()->size(), 3u);  // the object's own renderer is visited twice
  for (auto* r : {own_, child_}) {
    const auto m = r->sharedMaterial();
    EXPECT_NE(m, shared_);
    EXPECT_EQ(m->color(), engine::Color(1, 0, 0, 0.5f));
    EXPECT_EQ(m->GetInt("_SrcBlend"), 5);
    EXPECT_EQ(m->GetInt("_DstBlend"), 10);
  }
  // The tagged and the inactive renderer keep the shared material, which stays as it was.
  EXPECT_EQ(avoided_->sharedMaterial(), shared_);
  EXPECT_EQ(hidden_->sharedMaterial(), shared_);
  EXPECT_EQ(shared_->color(), engine::Color(0.2f, 0.2f, 0.2f, 1));

  struct Case {
    float alpha;
    int src, dst;
  };
  // Alpha 1 gives the pair 1 and 0, while 0.999 already gives 5 and 10, so there is no tolerance
  // near 1. The colour before was half transparent, so the first case also shows the switch back.
  for (const Case& c : {Case{1.0f, 1, 0}, Case{0.999f, 5, 10}, Case{0.0f, 5, 10}}) {
    setter_->SetColor(engine::Color(0, 1, 0, c.alpha));
    EXPECT_EQ(child_->sharedMaterial()->GetInt("_SrcBlend"), c.src) << c.alpha;
    EXPECT_EQ(child_->sharedMaterial()->GetInt("_DstBlend"), c.dst) << c.alpha;
  }

  // The list is collected once: a renderer added later is left alone.
  auto* late = Renderer(Child("Late"));
  setter_->SetColor(engine::Color(0, 0, 1, 1));
  EXPECT_EQ(late->sharedMaterial(), shared_);

  // Holding the copy here keeps its C++ object in memory, so IsAlive() can still be asked after
  // the setter is gone and has ended the material.
  const auto copy = child_->sharedMaterial();
  engine::Object::Destroy(setter_);
  Frames(1);
  EXPECT_FALSE(copy->IsAlive());
  EXPECT_TRUE(shared_->IsAlive());
}

}  // namespace
