#include "script_host/MyLuaTable.h"

#include "foundation/Logger.h"
#include "script_host/LuaManager.h"

MyLuaTable::MyLuaTable(std::string lua) : lua_(std::move(lua)) {
  table_ = LuaManager::Instance().Fetch(lua_);
  hasCache_ = table_.valid();
}

MyLuaTable::~MyLuaTable() { DisposeTable(); }

const engine::LuaFunction* MyLuaTable::FindFunction(std::string_view name) {
  if (!hasCache_ || !table_.valid()) return nullptr;
  for (uint8_t i = 0; i < inlineCount_; ++i)
    if (inlineCache_[i].name == name) return &inlineCache_[i].function;
  for (const CachedFunction& entry : moreCache_)
    if (entry.name == name) return &entry.function;
  CachedFunction entry{std::string(name), table_.GetFunction(name)};
  if (inlineCount_ < inlineCache_.size()) {
    inlineCache_[inlineCount_] = std::move(entry);
    return &inlineCache_[inlineCount_++].function;
  }
  return &moreCache_.emplace_back(std::move(entry)).function;
}

engine::LuaFunction MyLuaTable::GetFunction(std::string_view name) {
  const engine::LuaFunction* function = FindFunction(name);
  return function != nullptr ? *function : engine::LuaFunction();
}

engine::LuaValue MyLuaTable::CallMethod(std::string_view name, const engine::LuaValue& a1, const engine::LuaValue& a2,
                                        const engine::LuaValue& a3, const engine::LuaValue& a4) {
  if (!table_.valid() || name.empty()) return {};
  // The call reads the function before the script runs, so a cache entry added meanwhile does no harm.
  const engine::LuaFunction* function = FindFunction(name);
  return function != nullptr ? CallMethod(*function, a1, a2, a3, a4) : engine::LuaValue();
}

engine::LuaValue MyLuaTable::CallMethod(const engine::LuaFunction& function, const engine::LuaValue& a1,
                                        const engine::LuaValue& a2, const engine::LuaValue& a3,
                                        const engine::LuaValue& a4) {
  // Checked first: after a restart the old state's references are inert and stay silent.
  if (!table_.valid() || !function.valid()) return {};
  engine::LuaError error;
  engine::LuaValue result = function.CallMethod(table_, a1, a2, a3, a4, &error);
  if (error.failed) {
    Logger::LogWarning(FormatException(error));
    return {};
  }
  return result;
}

void MyLuaTable::Invoke(std::string_view name, const engine::LuaValue& a1) {
  if (!table_.valid() || name.empty()) return;
  if (const engine::LuaFunction* function = FindFunction(name)) Invoke(*function, a1);
}

void MyLuaTable::Invoke(const engine::LuaFunction& function, const engine::LuaValue& a1) {
  if (!table_.valid() || !function.valid()) return;
  engine::LuaError error;
  function.InvokeMethod(table_, a1, engine::LuaValue::nil, &error);
  if (error.failed) Logger::LogWarning(FormatException(error));
}

std::string MyLuaTable::FormatException(const engine::LuaError& error) {
  // The source reads "chunk:12: "; its trailing ": " is cut. A source too short to cut names no place.
  const std::string& source = error.source;
  const std::string at = source.size() < 2 ? std::string("<no source>") : source.substr(0, source.size() - 2);
  return error.message + "\nLua (at " + at + ")";
}

void MyLuaTable::SetValue(std::string_view name, const engine::LuaValue& value) {
  if (table_.valid()) table_.Set(name, value);
}

std::optional<int> MyLuaTable::GetTableRef() const {
  if (!table_.valid()) return std::nullopt;
  return table_.ref();
}

void MyLuaTable::Dispose() { DisposeTable(); }

void MyLuaTable::DisposeTable() {
  if (disposed_) return;
  disposed_ = true;
  table_.Dispose();
  if (hasCache_) {
    for (uint8_t i = 0; i < inlineCount_; ++i) {
      if (inlineCache_[i].function.valid()) inlineCache_[i].function.Dispose();
      inlineCache_[i] = CachedFunction{};
    }
    for (CachedFunction& entry : moreCache_)
      if (entry.function.valid()) entry.function.Dispose();
    moreCache_.clear();
    inlineCount_ = 0;
    hasCache_ = false;
  }
}
