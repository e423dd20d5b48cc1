#pragma once
// Tweens the alpha of the widget on its object (or, without one, of the panel there).
#include "engine/ui/UITweener.h"

namespace engine {

class TweenAlpha : public UITweener {
 public:
  float from = 1.0f;
  float to = 1.0f;

  float value() const;
  void SetValue(float alpha);

  // Fields of UITweener and "from", "to".
  void ReadSavedFields(const SavedFields& fields) override;

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
