/*
 * Loads an animator's saved speed, passing the current one as fallback, and registers the
 * component type once by name.
 */
#include "engine/animation/Animator.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void Animator::ReadSavedFields(const SavedFields& fields) { speed = fields.GetFloat("speed", speed); }

void Animator::Register() {
  if (!ComponentRegistry::Has("Animator")) ComponentRegistry::Register<Animator>("Animator");
}

}  // namespace engine
