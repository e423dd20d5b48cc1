/*
 * Derives one virtual screen height from the settings and uses it both for the root's local scale
 * and for converting screen pixels to virtual ones. The scale is recomputed on enabling and in
 * each Update, so a resized screen or an edited setting takes effect by itself. Enabled roots
 * share one static list, and registered_ keeps a root from entering it twice.
 */
#include "engine/ui/UIRoot.h"

#include <algorithm>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

std::vector<UIRoot*>& Enabled() {
  static std::vector<UIRoot*> roots;
  return roots;
}

}  // namespace

UIRoot::~UIRoot() {
  // A root destroyed while still enabled must leave the list, or the list would hold a dangling
  // pointer.
  if (registered_) std::erase(Enabled(), this);
}

int UIRoot::activeHeight() const {
  if (scalingStyle == Scaling::FixedSize) return std::max(manualHeight, 1);
  // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
  // The outer one keeps the result at 1 or more, since UpdateScale divides by it.
  return std::max(std::clamp(Screen::height(), minimumHeight, std::max(minimumHeight, maximumHeight)), 1);
}

float UIRoot::pixelSizeAdjustment() const {
  // A fixed height of 720 on a screen 1440 pixels high gives 0.5.
  return static_cast<float>(activeHeight()) / static_cast<float>(std::max(Screen::height(), 1));
}

float UIRoot::GetPixelSizeAdjustment(const GameObject* object) {
  if (object == nullptr) return 1.0f;
  const UIRoot* root = object->GetComponentInParent<UIRoot>();
  return root != nullptr ? root->pixelSizeAdjustment() : 1.0f;
}

const std::vector<UIRoot*>& UIRoot::list() { return Enabled(); }

void UIRoot::OnEnable() {
  if (!registered_) {
    Enabled().push_back(this);
    registered_ = true;
  }
  UpdateScale();
}

void UIRoot::OnDisable() {
  if (registered_) {
    std::erase(Enabled(), this);
    registered_ = false;
  }
}

void UIRoot::Update() { UpdateScale(); }

void UIRoot::UpdateScale() {
  Transform* t = transform();
  if (t == nullptr) return;
  // An orthographic size of 1 shows 2 world units from bottom to top, so at height 720 each
  // virtual pixel is 2/720 of a unit.
  const float s = 2.0f / static_cast<float>(activeHeight());
  const Vector3 scale(s, s, s);
  // Written only on a difference, so an unchanged screen leaves the transform alone every frame.
  if (t->localScale() != scale) t->SetLocalScale(scale);
}

void UIRoot::ReadSavedFields(const SavedFields& fields) {
  const int style = fields.GetInt("scalingStyle", static_cast<int>(scalingStyle));
  // Other numbers keep the current style.
  if (style == 0 || style == 1) scalingStyle = static_cast<Scaling>(style);
  manualHeight = fields.GetInt("manualHeight", manualHeight);
  minimumHeight = fields.GetInt("minimumHeight", minimumHeight);
  maximumHeight = fields.GetInt("maximumHeight", maximumHeight);
}

}  // namespace engine
