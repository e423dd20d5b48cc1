/*
 * Enters the collider base and the box collider in the component registry once; a static flag
 * makes later calls return early.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"

namespace engine {

void RegisterPhysicsComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::RegisterAbstract<Collider>("Collider");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
}

}  // namespace engine
