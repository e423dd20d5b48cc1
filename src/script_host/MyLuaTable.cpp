/*
 * Calls by name resolve through FindFunction and its cache, while calls by handle go straight to
 * the guarded CallMethod and Invoke. CallMethodSlow also leaves the resolved name and function in
 * lastName_ and last_, which the inline CallMethod then uses without searching the cache. Script
 * errors end in FormatException and a warning, so callers get nil instead of an error.
 * DisposeTable lets go of the remembered call, the table and the cached functions, after which the
 * validity checks turn calls away.
 */
#include "script_host/MyLuaTable.h"

#include "foundation/Logger.h"
#include "script_host/LuaManager.h"

MyLuaTable::MyLuaTable(std::string lua) : lua_(std::move(lua)) {
  // Reads the member lua_, because the parameter has already been moved from.
  table_ = LuaManager::Instance().Fetch(lua_);
  hasCache_ = table_.valid();
}

MyLuaTable::~MyLuaTable() { DisposeTable(); }

const engine::LuaFunction* MyLuaTable::FindFunction(std::string_view name) {
  if (!hasCache_ || !table_.valid()) return nullptr;
  for (const CachedFunction& entry : cache_)
    if (entry.name == name) return &entry.function;
  // A name without a function is stored too, so a non-null result may point at an invalid function
  // and callers still check valid(). Growing the vector can move its entries, which ends the life
  // of pointers returned earlier.
  return &cache_.emplace_back(CachedFunction{std::string(name), table_.GetFunction(name)}).function;
}

engine::LuaFunction MyLuaTable::GetFunction(std::string_view name) {
  const engine::LuaFunction* function = FindFunction(name);
  return function != nullptr ? *function : engine::LuaFunction();
}

engine::LuaValue MyLuaTable::CallMethodSlow(std::string_view name, const engine::LuaValue& a1,
                                            const engine::LuaValue& a2, const engine::LuaValue& a3,
                                            const engine::LuaValue& a4) {
  if (!table_.valid() || name.empty()) return {};
  // The call reads the function before the script runs, so a cache entry added meanwhile does no harm.
  const engine::LuaFunction* function = FindFunction(name);
  if (function == nullptr) return {};
  // A name of 24 bytes does not fit. It is called through the cached function and takes this
  // slower path every time.
  if (!lastName_.Set(name)) {
    last_.Reset();
    return CallMethod(*function, a1, a2, a3, a4);
  }
  // lastName_ already holds the new name, so last_ must change with it; otherwise the inline path
  // would run the previous method under the new name.
  last_ = engine::LuaMethodRef(*function, table_);
  if (!last_.current()) return CallMethod(*function, a1, a2, a3, a4);
  if (!last_.hasFunction()) return {};
  return CallRef(last_, a1, a2, a3, a4);
}

engine::LuaValue MyLuaTable::CallRef(const engine::LuaMethodRef& method, const engine::LuaValue& a1,
                                     const engine::LuaValue& a2, const engine::LuaValue& a3,
                                     const engine::LuaValue& a4) {
  // Trailing nils are left out: the function reads them as nil all the same.
  const engine::LuaValue* args[] = {&a1, &a2, &a3, &a4};
  // Only nils at the end are cut: (5, nil, nil, nil) passes one argument, while (nil, 7, nil, nil)
  // passes two and keeps the leading nil.
  int nargs = 4;
  while (nargs > 0 && args[nargs - 1]->storage().index() == 0) --nargs;
  engine::LuaValue result;
  method.CallWith(args, nargs, &result, [](engine::LuaState& state, lua_State* L) { ReportFailure(state, L); });
  return result;
}

void MyLuaTable::CallLast(engine::LuaValue* result) const {
  last_.CallWith(nullptr, 0, result, [](engine::LuaState& state, lua_State* L) { ReportFailure(state, L); });
}

void MyLuaTable::ReportFailure(engine::LuaState& state, lua_State* L) {
  engine::LuaError error;
  state.ReportFailedCall(L, &error);
  Logger::LogWarning(FormatException(error));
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
  // For "a:7: " the five characters become "a:7". Without the size check, size() - 2 would wrap
  // round for a shorter source.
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
  // Set before the release, so the destructor does nothing after an explicit Dispose.
  disposed_ = true;
  last_.Reset();
  lastName_ = ShortName{};
  table_.Dispose();
  if (hasCache_) {
    // Remembered misses hold no valid function and have nothing to release.
    for (CachedFunction& entry : cache_)
      if (entry.function.valid()) entry.function.Dispose();
    cache_.clear();
    hasCache_ = false;
  }
}
