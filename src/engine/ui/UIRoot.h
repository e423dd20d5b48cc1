#pragma once
// The top of a UI hierarchy: scales it so that one unit is one virtual pixel of a screen `activeHeight`
// pixels high, for a UI camera whose orthographic size is 1.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

class GameObject;

class UIRoot : public Behaviour {
 public:
  // PixelPerfect follows the screen height (within minimumHeight..maximumHeight); FixedSize keeps
  // manualHeight whatever the screen.
  enum class Scaling : uint8_t { PixelPerfect, FixedSize };

  Scaling scalingStyle = Scaling::FixedSize;
  int manualHeight = 720;
  int minimumHeight = 320;
  int maximumHeight = 1536;

  int activeHeight() const;
  // Virtual pixels per screen pixel.
  float pixelSizeAdjustment() const;
  // The adjustment of the root above the object, 1 without one.
  static float GetPixelSizeAdjustment(const GameObject* object);

  // Enabled roots, in the order they were enabled.
  static const std::vector<UIRoot*>& list();

  ~UIRoot() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Fields: "scalingStyle" (0 pixel perfect, 1 fixed size), "manualHeight", "minimumHeight", "maximumHeight".
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  void UpdateScale();
  bool registered_ = false;
};

}  // namespace engine
