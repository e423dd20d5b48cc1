/*
 * Ties the touch input and guide component classes to the names by which templates and scenes ask
 * for them.
 */
#include "input_guide/InputGuideComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "input_guide/GravityController.h"
#include "input_guide/GuideBehaviour.h"
#include "input_guide/GuideEventListener.h"
#include "input_guide/InputManager.h"
#include "input_guide/SimpleInputHandler.h"

void RegisterInputGuideComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<InputManager>("InputManager");
  ComponentRegistry::Register<SimpleInputHandler>("SimpleInputHandler");
  ComponentRegistry::Register<GravityController>("GravityController");
  // The namespace is part of the registered string, so data has to name this type with its
  // "Guide." prefix.
  ComponentRegistry::Register<Guide::GuideBehaviour>("Guide.GuideBehaviour");
  ComponentRegistry::Register<Guide::GuideEventListener>("Guide.GuideEventListener");
}
