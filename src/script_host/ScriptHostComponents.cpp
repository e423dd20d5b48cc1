/*
 * Ties both component types to the names stored data uses, so these strings must outlive any class
 * renaming.
 */
#include "script_host/ScriptHostComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "script_host/LuaBehaviour.h"
#include "script_host/LuaBehaviourBase.h"

void RegisterScriptHostComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<LuaBehaviourBase>("LuaBehaviourBase");
  ComponentRegistry::Register<LuaBehaviour>("LuaBehaviour");
}
