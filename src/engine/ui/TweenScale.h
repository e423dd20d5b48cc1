#pragma once
// Tweens the local scale of its object from `from` to `to`.
#include "engine/math/Vector3.h"
#include "engine/ui/UITweener.h"

namespace engine {

class TweenScale : public UITweener {
 public:
  Vector3 from = Vector3::one;
  Vector3 to = Vector3::one;

  Vector3 value() const;
  void SetValue(const Vector3& scale);

  // Fields of UITweener and "from", "to".
  void ReadSavedFields(const SavedFields& fields) override;

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
