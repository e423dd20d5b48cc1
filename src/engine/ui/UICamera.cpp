/*
 * Finds the widget under a screen point and sends messages to its object. Raycast asks the enabled
 * UI cameras in order of camera depth, HitTest picks the best widget for one camera, and the first
 * hit is stored in a shared event state that the static accessors read. ClickAt goes through that
 * path, while ClickByName searches the button and widget lists directly. Both end in Notify, which
 * drops messages to dead or inactive objects.
 */
#include "engine/ui/UICamera.h"

#include <algorithm>
#include <string>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "engine/math/Plane.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace engine {
namespace {

std::vector<UICamera*>& Enabled() {
  static std::vector<UICamera*> cameras;
  return cameras;
}

// Describes the latest Raycast. After a miss the camera and hovered object are null, but world
// still holds the point of the last hit.
struct EventState {
  Ref<Camera> camera;
  Ref<GameObject> hovered;
  Vector2 position;
  Vector3 world;
};

EventState& State() {
  static EventState state;
  return state;
}

// The range test comes first because shifting a 32-bit value by a negative count or by 32 or more
// is undefined. With mask 5 (bits 0 and 2), layer 2 is seen and layer 1 is not.
bool SeesLayer(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0; }

// A box collider on the widget's object decides whether it takes hits; without one the widget's own
// collider flag does (it stands in for a collider fitted to the rectangle).
bool TakesHits(const UIWidget* w, const BoxCollider*& box) {
  box = w->gameObject()->GetComponent<BoxCollider>();
  // A disabled box blocks hits even if the widget's own flag is set.
  return box != nullptr ? box->enabled() : w->hasCollider();
}

}  // namespace

UICamera::~UICamera() {
  if (registered_) std::erase(Enabled(), this);
}

Camera* UICamera::cachedCamera() const { return GetComponent<Camera>(); }

const std::vector<UICamera*>& UICamera::list() { return Enabled(); }

// Takes the first match in enabling order, not by camera depth; a layer must be in both the
// camera's culling mask and the receiver mask.
UICamera* UICamera::FindCameraForLayer(int layer) {
  for (UICamera* ui : Enabled()) {
    const Camera* camera = ui->cachedCamera();
    if (camera != nullptr && camera->isActiveAndEnabled() &&
        SeesLayer(camera->cullingMask() & ui->eventReceiverMask, layer))
      return ui;
  }
  return nullptr;
}

Camera* UICamera::mainCamera() {
  for (UICamera* ui : Enabled()) {
    if (Camera* camera = ui->cachedCamera()) return camera;
  }
  return nullptr;
}

UIWidget* UICamera::HitTest(Vector2 screenPoint, Vector3& world, float& distance) const {
  const Camera* camera = cachedCamera();
  if (camera == nullptr || !camera->isActiveAndEnabled() || !isActiveAndEnabled()) return nullptr;
  if (!camera->pixelRect().Contains(screenPoint)) return nullptr;
  const Ray ray = camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
  const uint32_t mask = camera->cullingMask() & eventReceiverMask;
  // The UI event types rank by panel depth, then widget depth, and use distance only to break
  // ties; the other types go by distance alone. A widget on a panel of depth 3 thus beats a nearer
  // one on a panel of depth 1 in the first case and loses in the second.
  const bool byDepth = eventType == EventType::UI_3D || eventType == EventType::UI_2D;

  UIWidget* best = nullptr;
  int bestPanelDepth = 0;
  int bestDepth = 0;
  for (UIWidget* w : UIWidget::All()) {
    const BoxCollider* box = nullptr;
    if (!TakesHits(w, box) || !w->isVisible() || !SeesLayer(mask, w->gameObject()->layer())) continue;
    float enter = 0.0f;
    Vector3 hit;
    if (box != nullptr) {
      RaycastHit boxHit;
      if (!box->Raycast(ray, boxHit, camera->farClipPlane())) continue;
      enter = boxHit.distance;
      hit = boxHit.point;
    } else {
      const Transform* t = w->transform();
      // Without a box the ray is met with the widget's own plane, and the point is then taken into
      // local space to test it against the rectangle. Hits beyond the far clip plane do not count,
      // as with boxes.
      if (!Plane(t->forward(), t->position()).Raycast(ray, enter) || enter > camera->farClipPlane()) continue;
      hit = ray.GetPoint(enter);
      const Vector3 local = t->InverseTransformPoint(hit);
      if (!w->ContainsLocal(Vector2(local.x, local.y))) continue;
    }
    // Applies to box hits too, so a part of a collider outside the panel's clip area cannot be
    // clicked.
    if (!w->panel()->IsInsideClip(hit)) continue;

    const int panelDepth = w->panel()->depth();
    bool better = best == nullptr;
    if (!better && byDepth) {
      if (panelDepth != bestPanelDepth) {
        better = panelDepth > bestPanelDepth;
      } else if (w->depth() != bestDepth) {
        better = w->depth() > bestDepth;
      } else {
        better = enter <= distance;  // equal depths: the nearer, then the later one
      }
    } else if (!better) {
      // distance doubles as the best distance so far. It is read only once best is set, so the
      // caller's initial value never matters.
      better = enter <= distance;
    }
    if (better) {
      best = w;
      bestPanelDepth = panelDepth;
      bestDepth = w->depth();
      distance = enter;
      world = hit;
    }
  }
  return best;
}

GameObject* UICamera::Raycast(Vector2 screenPoint) {
  EventState& state = State();
  state.position = screenPoint;
  state.hovered = nullptr;
  state.camera = nullptr;

  static std::vector<UICamera*> cameras;  // reused: the input code asks every frame
  cameras.clear();
  for (UICamera* ui : Enabled()) {
    // Cameraless entries must be left out here, because the sort below dereferences the camera of
    // every element.
    if (ui->cachedCamera() != nullptr) cameras.push_back(ui);
  }
  // Higher camera depth is asked first; the stable sort keeps enabling order among equals.
  std::stable_sort(cameras.begin(), cameras.end(), [](const UICamera* a, const UICamera* b) {
    return a->cachedCamera()->depth() > b->cachedCamera()->depth();
  });
  for (const UICamera* ui : cameras) {
    Vector3 world;
    float distance = 0.0f;
    if (UIWidget* hit = ui->HitTest(screenPoint, world, distance)) {
      state.camera = ui->cachedCamera();
      state.hovered = hit->gameObject();
      state.world = world;
      return hit->gameObject();
    }
  }
  return nullptr;
}

void UICamera::Notify(GameObject* object, std::string_view message, const MessageArg& arg) {
  if (object == nullptr || !object->IsAlive() || !object->activeInHierarchy()) return;
  object->SendMessage(message, arg, SendMessageOptions::DontRequireReceiver);
}

void UICamera::Click(GameObject* object) { Notify(object, "OnClick"); }

GameObject* UICamera::ClickAt(Vector2 screenPoint) {
  // The event state is filled in before the message goes out, so click handlers can read the
  // position and camera of this click.
  GameObject* hit = Raycast(screenPoint);
  if (hit != nullptr) Click(hit);
  return hit;
}

// Tries enabled buttons first, then other widgets that take hits. No ray is cast, so visibility,
// layers and clipping play no part.
bool UICamera::ClickByName(std::string_view name) {
  for (UIButton* button : UIButton::All()) {
    GameObject* go = button->gameObject();
    if (go->name() == name && go->activeInHierarchy() && button->isEnabled()) {
      Click(go);
      // Returning straight after the click matters: a handler may enable or disable buttons, which
      // changes the list being walked.
      return true;
    }
  }
  for (UIWidget* w : UIWidget::All()) {
    GameObject* go = w->gameObject();
    const BoxCollider* box = nullptr;
    // Objects with a button are left to the first pass; otherwise a button switched off there
    // would be clicked here through its widget.
    if (TakesHits(w, box) && go->name() == name && go->activeInHierarchy() && go->GetComponent<UIButton>() == nullptr) {
      Click(go);
      return true;
    }
  }
  Log::Warning("UICamera.ClickByName: no button named '" + std::string(name) + "'");
  return false;
}

Camera* UICamera::currentCamera() { return State().camera.get(); }
GameObject* UICamera::hoveredObject() { return State().hovered.get(); }
Vector2 UICamera::lastEventPosition() { return State().position; }
Vector3 UICamera::lastWorldPosition() { return State().world; }

void UICamera::OnEnable() {
  if (!registered_) {
    Enabled().push_back(this);
    registered_ = true;
  }
}

void UICamera::OnDisable() {
  if (registered_) {
    std::erase(Enabled(), this);
    registered_ = false;
  }
}

void UICamera::ReadSavedFields(const SavedFields& fields) {
  const int type = fields.GetInt("eventType", static_cast<int>(eventType));
  // An out-of-range number is ignored and the current type stays.
  if (type >= 0 && type <= 3) eventType = static_cast<EventType>(type);
  // Read as 64 bits because a mask with the top bit set, such as 4294967295, does not fit a signed
  // 32-bit integer. A saved -1 converts to the same full mask.
  eventReceiverMask = static_cast<uint32_t>(fields.GetInt64("eventReceiverMask", eventReceiverMask));
}

}  // namespace engine
