#pragma once
// Registers the collider components (Collider as a base, BoxCollider) with the component type registry, so
// templates and scenes can name them. Safe to call repeatedly.
namespace engine {

void RegisterPhysicsComponents();

}  // namespace engine
