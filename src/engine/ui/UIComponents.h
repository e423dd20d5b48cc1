#pragma once
// Registers the UI toolkit's components with the component type registry, so templates and scenes can
// name them. Safe to call repeatedly.
namespace engine {

void RegisterUIComponents();

}  // namespace engine
