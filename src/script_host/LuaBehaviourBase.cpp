#include "script_host/LuaBehaviourBase.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"

void LuaBehaviourBase::Handle(std::string_view name, const engine::LuaValue& arg) {
  if (luaTable) luaTable->Invoke(name, arg);
}

void LuaBehaviourBase::BindTable(const engine::LuaTable&) {}

engine::LuaTable LuaBehaviourBase::EnsureTable() {
  if (luaTable) return luaTable->table();
  // The module's script runs while its table is made, and may reach this component: it finds no table yet
  // (a second one made now would be made in the storage the first is being made in).
  if (makingTable_) return {};
  struct Making {
    bool& flag;
    explicit Making(bool& f) : flag(f) { flag = true; }
    ~Making() { flag = false; }
  } making(makingTable_);
  if (lua.empty()) {
    // The default module gets no per-frame calls.
    lua = std::string(DEFAULT_LUA_VALUE);
    luaTable.emplace(lua);
    InitTable(luaTable->table());
  } else {
    luaTable.emplace(lua);
    updateFunction = luaTable->GetFunction("Update");
    lateUpdateFunction = luaTable->GetFunction("LateUpdate");
    InitTable(luaTable->table());
  }
  // InitTable ran script code, which may have released the module again.
  return luaTable ? luaTable->table() : engine::LuaTable();
}

void LuaBehaviourBase::InitTable(const engine::LuaTable& table) {
  if (!table.valid()) return;
  table.Set("gameObject", engine::LuaValue(gameObject()));
  table.Set("transform", engine::LuaValue(static_cast<engine::Object*>(transform())));
  table.Set("behaviour", engine::LuaValue(static_cast<engine::Object*>(this)));
  BindTable(table);
}

void LuaBehaviourBase::ReleaseTable() {
  // Dropped first: the module then disposes sole references, which leaves other modules' calls fast.
  updateFunction = {};
  lateUpdateFunction = {};
  if (luaTable) {
    luaTable->Dispose();
    luaTable.reset();
  }
}

void LuaBehaviourBase::SetTableValue(std::string_view name, const engine::LuaValue& value) {
  if (luaTable) luaTable->SetValue(name, value);
}

void LuaBehaviourBase::Awake() {
  EnsureTable();
  if (luaTable) luaTable->Invoke("Awake");
}

void LuaBehaviourBase::Start() {
  if (luaTable) luaTable->Invoke("Start");
}

void LuaBehaviourBase::OnEnable() {
  if (luaTable) luaTable->Invoke("OnEnable");
}

void LuaBehaviourBase::OnDisable() {
  if (luaTable) luaTable->Invoke("OnDisable");
}

void LuaBehaviourBase::Update() {
  if (updateFunction.valid()) luaTable->Invoke(updateFunction);
}

void LuaBehaviourBase::LateUpdate() {
  if (lateUpdateFunction.valid()) luaTable->Invoke(lateUpdateFunction);
}

void LuaBehaviourBase::OnDestroy() {
  if (!luaTable) return;
  luaTable->Invoke("OnDestroy");
  ReleaseTable();
}

void LuaBehaviourBase::OnApplicationPause(bool paused) {
  if (luaTable) luaTable->Invoke("OnApplicationPause", engine::LuaValue(paused));
}

void LuaBehaviourBase::OnApplicationFocus(bool focused) {
  if (luaTable) luaTable->Invoke("OnApplicationFocus", engine::LuaValue(focused));
}

void LuaBehaviourBase::ReadSavedFields(const engine::SavedFields& fields) {
  lua = fields.GetString("lua", lua);
}
