#pragma once
// Picks one of N view images for a world sprite from the object's height on the screen: the first view near
// the top of the band [LowY, HighY], the last near the bottom.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "visuals/MySprite.h"

class FakeSprite3d : public engine::Behaviour {
 public:
  // The views by registry name (a missing one is logged and left empty); shows the first on the sprite.
  void Initiate(MySprite* sprite, const std::vector<std::string>& imageNames);
  void Clear() { views.reset(); }
  float LowY() const { return lowY; }
  void SetLowY(float value) { lowY = value; }
  float HighY() const { return highY; }
  void SetHighY(float value) { highY = value; }

  void Update() override;

 private:
  float lowY = 0.1f;
  float highY = 0.9f;
  std::optional<std::vector<std::shared_ptr<ImageRes>>> views;
  engine::Ref<MySprite> sprite;
  engine::Ref<engine::Camera> camera;
};
