#pragma once
// Sends UI events for the camera on its object: hit tests of screen points against the widgets that
// camera sees, and click notification ("OnClick" to the clicked object). Tests and the player press
// buttons by screen point or by object name through the statics.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Message.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;
class GameObject;
class UIWidget;

class UICamera : public Behaviour {
 public:
  // UI types pick the hit of the highest panel depth, then widget depth; World types the nearest hit.
  enum class EventType : uint8_t { World_3D, UI_3D, World_2D, UI_2D };

  UICamera() = default;
  ~UICamera() override;

  EventType eventType = EventType::UI_3D;
  // Layers whose widgets take events, on top of the camera's culling mask.
  uint32_t eventReceiverMask = 0xFFFFFFFFu;

  // The camera on the same object, or null.
  Camera* cachedCamera() const;

  // Enabled UI cameras, in the order they were enabled.
  static const std::vector<UICamera*>& list();
  // The first enabled UI camera whose camera draws the layer and takes its events, or null.
  static UICamera* FindCameraForLayer(int layer);
  // The camera of the first enabled UI camera, or null.
  static Camera* mainCamera();

  // The object hit at the screen point (pixels from the bottom-left): cameras are tried by
  // decreasing depth and the first one with a hit answers. Null when nothing is hit. Records the
  // hit in the statics below. A widget whose object has a box collider takes hits inside that box
  // while the collider is enabled; a widget without one takes them on its rectangle when its
  // collider flag is set.
  static GameObject* Raycast(Vector2 screenPoint);
  static bool IsOverUI(Vector2 screenPoint) { return Raycast(screenPoint) != nullptr; }

  // Sends the message to the object when it is active; no receiver is required.
  static void Notify(GameObject* object, std::string_view message, const MessageArg& arg = {});
  // A click on the object, as the player's would be.
  static void Click(GameObject* object);
  // Clicks whatever the point hits; answers it (null: nothing was hit and nothing was clicked).
  static GameObject* ClickAt(Vector2 screenPoint);
  // Clicks the first active object of that name that carries an enabled button, else the first one
  // without a button whose widget takes hits; false (with a warning) when there is none.
  static bool ClickByName(std::string_view name);

  // State of the last hit test and click.
  static Camera* currentCamera();
  static GameObject* hoveredObject();
  static Vector2 lastEventPosition();
  static Vector3 lastWorldPosition();

  void OnEnable() override;
  void OnDisable() override;
  // Fields: "eventType" (0..3), "eventReceiverMask".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  // The best hit of this camera, with its world point; null when none.
  UIWidget* HitTest(Vector2 screenPoint, Vector3& world, float& distance) const;

  bool registered_ = false;
};

}  // namespace engine
