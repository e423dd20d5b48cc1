#pragma once
// Registers the script host's component types ("LuaBehaviourBase", "LuaBehaviour") with the component
// type registry, so object templates and scenes can name them. Safe to call repeatedly.
void RegisterScriptHostComponents();
