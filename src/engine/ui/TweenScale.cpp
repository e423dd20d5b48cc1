/*
 * Scales an object between two sizes, writing the blend of both to its transform's local scale on
 * each update; without a transform it reads as one and ignores writes.
 */
#include "engine/ui/TweenScale.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"

namespace engine {

Vector3 TweenScale::value() const { return transform() != nullptr ? transform()->localScale() : Vector3::one; }

void TweenScale::SetValue(const Vector3& scale) {
  if (Transform* t = transform()) t->SetLocalScale(scale);
}

void TweenScale::OnUpdate(float factor, bool /*isFinished*/) { SetValue(Vector3::LerpUnclamped(from, to, factor)); }

void TweenScale::ReadSavedFields(const SavedFields& fields) {
  // The base class reads its own fields first.
  UITweener::ReadSavedFields(fields);
  from = fields.GetVector3("from", from);
  to = fields.GetVector3("to", to);
}

}  // namespace engine
