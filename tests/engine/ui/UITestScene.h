#pragma once
// A UI scene for the toolkit tests: an orthographic UI camera on the "UI" layer that maps one world
// unit to one pixel with the screen centre at the world origin, and a root panel.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"
#include "support/EngineTest.h"

namespace vtest {

class UITest : public EngineTest {
 protected:
  static constexpr int kUILayer = 5;

  void SetUp() override {
    EngineTest::SetUp();
    engine::Screen::SetResolution(1280, 720);
    cameraObject = engine::GameObject::Create("UICameraObject");
    cameraObject->SetLayer(kUILayer);
    cameraObject->transform()->SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(360);
    camera->SetCullingMask(1u << kUILayer);
    uiCamera = cameraObject->AddComponent<engine::UICamera>();
    root = engine::GameObject::Create("UIRoot");
    root->SetLayer(kUILayer);
    panel = root->AddComponent<engine::UIPanel>();
  }

  // A widget of type T on a new object under parent (the root panel's object by default), centred
  // at the world point (x, y).
  template <class T>
  T* Add(const std::string& name, float x, float y, int width, int height, int depth = 0,
         engine::GameObject* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetLayer(kUILayer);
    go->transform()->SetParent((parent != nullptr ? parent : root)->transform(), false);
    go->transform()->SetPosition({x, y, 0});
    T* widget = go->AddComponent<T>();
    widget->SetDimensions(width, height);
    widget->SetDepth(depth);
    return widget;
  }

  // The screen point of a world point in this scene.
  static engine::Vector2 Screen(float x, float y) { return {640.0f + x, 360.0f + y}; }

  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  engine::UICamera* uiCamera = nullptr;
  engine::GameObject* root = nullptr;
  engine::UIPanel* panel = nullptr;
};

}  // namespace vtest
