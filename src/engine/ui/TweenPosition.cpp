/*
 * Moves an object between two points, blending them on each update and writing the result to its
 * transform in the space that worldSpace selects.
 */
#include "engine/ui/TweenPosition.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"

namespace engine {

Vector3 TweenPosition::value() const {
  const Transform* t = transform();
  if (t == nullptr) return Vector3::zero;
  // Reads the same space SetValue writes, so a value read here can serve as an end point.
  return worldSpace ? t->position() : t->localPosition();
}

void TweenPosition::SetValue(const Vector3& position) {
  Transform* t = transform();
  if (t == nullptr) return;
  if (worldSpace) {
    t->SetPosition(position);
  } else {
    t->SetLocalPosition(position);
  }
}

// Unclamped, so a factor beyond 1 carries the object past its end point.
void TweenPosition::OnUpdate(float factor, bool /*isFinished*/) { SetValue(Vector3::LerpUnclamped(from, to, factor)); }

void TweenPosition::ReadSavedFields(const SavedFields& fields) {
  UITweener::ReadSavedFields(fields);
  from = fields.GetVector3("from", from);
  to = fields.GetVector3("to", to);
  worldSpace = fields.GetBool("worldSpace", worldSpace);
}

}  // namespace engine
