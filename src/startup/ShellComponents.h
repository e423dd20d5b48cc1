#pragma once
// Registers the shell's component types with the component type registry, so object templates and scenes
// can name them, and installs the label creation hook. Safe to call repeatedly.
void RegisterShellComponents();
