/*
 * Turns a click message into a Lua call; the component reference decides between a method of its
 * module and a global function.
 */
#include "startup/ClickButton.h"

#include "engine/assets/SavedFields.h"
#include "script_host/LuaBehaviourBase.h"
#include "script_host/LuaManager.h"

void ClickButton::OnClick() {
  if (luaFunction.empty()) return;
  if (LuaBehaviourBase* behaviour = luaBehaviour.get()) {
    behaviour->CallMethod(luaFunction);
  } else {
    LuaManager::Instance().CallMyFuntion(luaFunction, {});
  }
}

bool ClickButton::ReceiveMessage(std::string_view method, const engine::MessageArg& /*arg*/) {
  // False tells the sender that the message was not handled here.
  if (method != "OnClick") return false;
  OnClick();
  return true;
}

void ClickButton::ReadSavedFields(const engine::SavedFields& fields) {
  luaBehaviour = fields.GetComponent<LuaBehaviourBase>("luaBehaviour");
  luaFunction = fields.GetString("luaFunction", luaFunction);
}
