#pragma once
// Tweens the position of its object (local, or world with worldSpace) from `from` to `to`.
#include "engine/math/Vector3.h"
#include "engine/ui/UITweener.h"

namespace engine {

class TweenPosition : public UITweener {
 public:
  Vector3 from;
  Vector3 to;
  bool worldSpace = false;

  Vector3 value() const;
  void SetValue(const Vector3& position);

  // Fields of UITweener and "from", "to", "worldSpace".
  void ReadSavedFields(const SavedFields& fields) override;

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
