#pragma once
// A button that calls a Lua function when clicked: a method of a script-bound component's module, or a
// global function.
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class LuaBehaviourBase;

class ClickButton : public engine::Behaviour {
 public:
  ClickButton() = default;
  ~ClickButton() override = default;

  // None: luaFunction names a global function.
  engine::Ref<LuaBehaviourBase> luaBehaviour;
  std::string luaFunction;

  // Nothing without luaFunction; else the module's method (no arguments) or the global function.
  void OnClick();

  // Answers "OnClick", the click the UI camera sends to the button's object.
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;
  // Fields: "luaBehaviour" (reference), "luaFunction".
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
