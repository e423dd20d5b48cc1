#pragma once
// Registers the render components (Renderer as a base, MeshFilter, MeshRenderer, SkinnedMeshRenderer, LineRenderer,
// Camera) with the component type registry, so templates and scenes can name them. Safe to call repeatedly.
namespace engine {

void RegisterRenderComponents();

}  // namespace engine
