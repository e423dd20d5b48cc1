#pragma once
// Registers the zoned terrain's component types by name, so scenes and templates can name them. Safe to
// call repeatedly.
void RegisterZonedComponents();
