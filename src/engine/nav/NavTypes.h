#pragma once
// Registers the baked navigation asset type ("navmesh": NavMeshData's binary form) and the navigation
// components (NavMeshSurface, NavMeshAgent). Safe to call repeatedly.
namespace engine {

void RegisterNavTypes();

}  // namespace engine
