#pragma once
// The login screen's progress bar: sizes the filled part to the fraction it is given and sweeps a light
// along it; on wide screens it narrows the main camera's view.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
class UISprite;
class UIWidget;
}  // namespace engine

class LoginProcess : public engine::Behaviour {
 public:
  // The sprite is sliced from this fraction on, simple below it.
  static constexpr float kSlicedFrom = 0.23f;
  // A screen whose height over width is at most this gets the narrow view.
  static constexpr float kWideScreenRatio = 1.4f;
  static constexpr float kWideScreenFieldOfView = 15.0f;

  LoginProcess() = default;
  ~LoginProcess() override = default;

  engine::Ref<engine::UIWidget> processContainer;  // its width is the full bar
  engine::Ref<engine::UISprite> processUI;         // the filled part
  engine::Ref<engine::GameObject> processEffect;   // sits at the end of the filled part
  engine::Ref<engine::Transform> processLight;     // sweeps along the filled part
  int barWidth = 0;                                // 0 until measured late in the first frame
  engine::Vector3 barStart;                        // the bar's left end
  float filledWidth = 0.0f;
  float sweepTimer = 0.0f;
  float sweepFraction = 0.0f;
  engine::Ref<engine::Camera> mainCamera;

  // Nothing until the bar has been measured.
  void SetProcess(float fraction);
  // Two more pixels of filled width.
  void IncreaseStepProcess();

  void Awake() override;
  void LateUpdate() override;
  // Fields: "processContainer", "processUI", "processEffect", "processLight" (references).
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void PlaceFilled();
};
