/*
 * Supplies the static helpers that the guide's UI makers build on: cloning a bundle template,
 * finding where a target lies for the guide's camera, and filling or hiding a tip label. The
 * helpers keep no state between calls, and a missing template, target, camera or label ends the
 * call early instead of raising an error.
 */
#include "input_guide/GuideUI.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITools.h"
#include "input_guide/GuideManager.h"
#include "resources/BundleManager.h"

namespace Guide {

engine::GameObject* GuideUI::LoadTemplate(std::string_view name) {
  auto original = BundleManager::Instance().GetAsset<engine::ObjectTemplate>(name);
  if (original == nullptr) return nullptr;
  return original->Instantiate();
}

void GuideUI::GetTargetRect(engine::GameObject* target, engine::Vector3& position, int& width, int& height) {
  position = engine::Vector3::zero;
  width = 0;
  height = 0;
  if (target == nullptr || !target->IsAlive()) return;
  engine::Camera* camera = engine::UITools::FindCameraForLayer(target->layer());
  if (camera == nullptr) return;
  engine::Vector3 reference = target->transform()->position();
  if (auto* box = target->GetComponent<engine::BoxCollider>()) {
    // Held to the range: a collider's size is the scripts' and the templates' (and may be no number).
    const auto padded = [](float side) {
      // The upper bound stays 10 short of kMaxSide so that the padding lands on it: a side of 100
      // gives 110, and one of 20000000 is cut to 16777206 and gives 16777216.
      return std::clamp(engine::Mathf::SaturatingToInt(side), -kMaxSide, kMaxSide - 10) + 10;
    };
    width = padded(box->size().x);
    height = padded(box->size().y);
    // The box's centre is in the target's local space, so it has to be transformed before a camera
    // can use it.
    reference = target->transform()->TransformPoint(box->center());
  }
  // The two cameras have only the screen in common, so the point goes from the target's world to
  // pixels and from there into the guide camera's world.
  const engine::Vector3 screen = camera->WorldToScreenPoint(reference);
  // Without the guide's own camera the point stays in the target camera's world.
  engine::Camera* uiCamera = GuideManager::Instance().UICamera.get();
  position = uiCamera != nullptr ? uiCamera->ScreenToWorldPoint(screen) : reference;
  position.z = 0;
}

void GuideUI::ShowTip(engine::GameObject* object, const std::string& tip) {
  if (object == nullptr) return;
  auto* label = object->GetComponentInChildren<engine::UILabel>(true);
  if (label == nullptr) return;
  if (tip.empty()) {
    label->SetEnabled(false);
    return;
  }
  label->SetText(tip);
  label->SetEnabled(true);
}

}  // namespace Guide
