#pragma once
// Registers the touch input and guide component types ("InputManager", "SimpleInputHandler",
// "GravityController", "Guide.GuideBehaviour", "Guide.GuideEventListener") with the component type
// registry, so object templates and scenes can name them. Safe to call repeatedly.
void RegisterInputGuideComponents();
