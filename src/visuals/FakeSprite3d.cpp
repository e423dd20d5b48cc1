/*
 * Swaps a sprite's image as the object moves up or down in the camera's viewport. Initiate
 * resolves the names to images and keeps the target sprite; Update does nothing until that has
 * given at least one view, and again after Clear.
 */
#include "visuals/FakeSprite3d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "resources/ImageRes.h"
#include "resources/ResManager.h"

void FakeSprite3d::Initiate(MySprite* target, const std::vector<std::string>& imageNames) {
  std::vector<std::shared_ptr<ImageRes>> found;
  found.reserve(imageNames.size());
  ResManager* rm = ResManager::Instance();
  for (const std::string& name : imageNames) {
    std::shared_ptr<ImageRes> image = rm != nullptr ? rm->GetImageRes(name) : ImageRes::Find(name);
    if (image == nullptr) engine::Log::Warning("ImageRes doesn't exist: " + name);
    found.push_back(std::move(image));
  }
  views = std::move(found);
  sprite = target;
  if (target != nullptr && !views->empty()) target->SetRes(views->front());
}

void FakeSprite3d::Update() {
  MySprite* target = sprite.get();
  if (target == nullptr || !views || views->empty()) return;
  if (camera.IsNull()) camera = engine::Camera::main();
  engine::Camera* cam = camera.get();
  if (cam == nullptr) return;
  const float y = cam->WorldToViewportPoint(transform()->position()).y;
  const int n = static_cast<int>(views->size());
  const float band = (highY - lowY) / static_cast<float>(n);
  // Saturating conversion: a degenerate band gives an infinite quotient.
  int a = engine::Mathf::SaturatingToInt(std::trunc((y - lowY) / band + 0.5f));
  // With 4 views over 0.1 to 0.9 each band is 0.2: y 0.5 gives 2.5, cut to 2, so view 1; y 0.9
  // gives 4, clamped to 3, so view 0.
  a = std::clamp(a, 0, n - 1);
  target->SetRes((*views)[static_cast<size_t>(n - 1 - a)]);
}
