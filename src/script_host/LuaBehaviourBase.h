#pragma once
// A scene component bound to one Lua module by name: forwards the engine's events to the module's methods
// of the same names and lets client code call module methods. Subclasses that override an event handler
// call the base handler, so the event still reaches the script.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaTable.h"
#include "engine/lua/LuaValue.h"
#include "script_host/MyLuaTable.h"

class LuaBehaviourBase : public engine::Behaviour {
 public:
  static constexpr std::string_view DEFAULT_LUA_VALUE = "Utils/LuaData";

  LuaBehaviourBase() = default;
  ~LuaBehaviourBase() override = default;

  // The script name (editor field "lua", or SetScript); empty means DEFAULT_LUA_VALUE.
  std::string lua;

  // The module's method with up to four arguments; nil without a module (see MyLuaTable::CallMethod).
  // Inline, as client code calls it every frame.
  engine::LuaValue CallMethod(std::string_view name, const engine::LuaValue& a1,
                              const engine::LuaValue& a2 = engine::LuaValue::nil,
                              const engine::LuaValue& a3 = engine::LuaValue::nil,
                              const engine::LuaValue& a4 = engine::LuaValue::nil) {
    return luaTable ? luaTable->CallMethod(name, a1, a2, a3, a4) : engine::LuaValue();
  }
  engine::LuaValue CallMethod(std::string_view name) {
    return luaTable ? luaTable->CallMethod(name) : engine::LuaValue();
  }
  // The named method with one argument; the result is dropped.
  void Handle(std::string_view name, const engine::LuaValue& arg);

  // Runs after the module's table got its "gameObject", "transform" and "behaviour" entries.
  virtual void BindTable(const engine::LuaTable& table);

  // "Awake" (the module is made first), "Start", "OnEnable", "OnDisable", the cached "Update" and
  // "LateUpdate", "OnDestroy" (then the module is released), "OnApplicationPause", "OnApplicationFocus".
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  // Field "lua".
  void ReadSavedFields(const engine::SavedFields& fields) override;

  // The bound module, or null before it is made and after it is released.
  MyLuaTable* module() { return luaTable ? &*luaTable : nullptr; }

 protected:
  // The module's table, making the module on first need (Awake does); none when the script gave none.
  engine::LuaTable EnsureTable();
  // Fills the table's standard entries, then BindTable.
  void InitTable(const engine::LuaTable& table);
  // Disposes the module and forgets it and the cached frame functions.
  void ReleaseTable();
  void SetTableValue(std::string_view name, const engine::LuaValue& value);

  // Kept inside the component: the calls made every frame follow no pointer to reach it.
  std::optional<MyLuaTable> luaTable;
  engine::LuaFunction updateFunction;
  engine::LuaFunction lateUpdateFunction;

 private:
  bool makingTable_ = false;  // EnsureTable is running the module's script
};
