/*
 * Makes the foundation helpers callable from Lua. RegisterFoundationBindings hands
 * BindFoundationClasses to the client binding set, and that function fills the registry it is
 * given: static helpers under their own names, string helpers also as methods of strings, and
 * further methods on Rect and GameObject. Small lambdas adapt arguments where a helper's signature
 * does not suit a script call.
 */
#include "foundation/FoundationBindings.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/lua/LuaCoroutine.h"
#include "engine/log/Log.h"
#include "engine/lua/LuaFunction.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "foundation/Callback.h"
#include "foundation/DateTimeUtility.h"
#include "foundation/GameObjectExtension.h"
#include "foundation/RectExtension.h"
#include "foundation/StringExtension.h"

using engine::GameObject;
using Vantor::GameObjectExtension;

namespace {

// Strings share one metatable whose index is the string library, so a function put there is a method of
// every string: s:IsLower(). The member is the class's own function; putting it there is the side effect.
std::string StringMethod(const char* name) {
  // For IsLower this yields a function that is called on the spot: it reads cls.__IsLower, stores
  // it as string.IsLower and returns it as the member's value. The double-underscore entry must
  // therefore exist when the expression is evaluated, or nil would be stored.
  return std::string("(function() local f = cls.__") + name + " string." + name + " = f return f end)()";
}

}  // namespace

void RegisterFoundationBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindFoundationClasses); }

void BindFoundationClasses(engine::LuaRegistry& r) {
  using Vantor::DateTimeUtility;
  // Scripts see failures as plain values, an empty string or 0; the reason goes only to the log.
  r.BindStatic("DateTimeUtility")
      .Function("ConvertToLocalTime", &DateTimeUtility::ConvertToLocalTime)
      .Function("PassedTime", &DateTimeUtility::PassedTime)
      .Function("ConvertToUTCTime", &DateTimeUtility::ConvertToUTCTime);

  // Each name here has to match in three places: the double-underscore entry, the Lua member and
  // the StringMethod argument.
  r.BindStatic("StringExtension")
      .Function("__DecodeSlashChar", &StringExtension::DecodeSlashChar)
      .Function("__IsLower", &StringExtension::IsLower)
      .Function("__IsUpper", &StringExtension::IsUpper)
      .Function("__ToLowerFast", [](std::string text) { return StringExtension::ToLowerFast(std::move(text)); })
      .Lua(engine::LuaPlace::Function, "DecodeSlashChar", "(string) -> string", StringMethod("DecodeSlashChar"))
      .Lua(engine::LuaPlace::Function, "IsLower", "(string) -> boolean", StringMethod("IsLower"))
      .Lua(engine::LuaPlace::Function, "IsUpper", "(string) -> boolean", StringMethod("IsUpper"))
      .Lua(engine::LuaPlace::Function, "ToLowerFast", "(string) -> string", StringMethod("ToLowerFast"));

  r.ExtendClass<engine::Rect>()
      .Method("ContainsIncludeEdge", &Vantor::RectExtension::ContainsIncludeEdge)
      .Method("ContainsExcludeEdge", &Vantor::RectExtension::ContainsExcludeEdge);

  // The helpers take a pointer, so each lambda passes the address of the object the method was
  // called on.
  r.ExtendClass<GameObject>()
      .Method("GetAllChildren", [](GameObject& go) { return GameObjectExtension::GetAllChildren(&go); })
      .Method("RemoveAllChildren", [](GameObject& go) { GameObjectExtension::RemoveAllChildren(&go); })
      .Method("RemoveChildrenWithComponent",
              [](GameObject& go, std::string_view type, bool includeInactive) {
                GameObjectExtension::RemoveChildrenWithComponent(&go, type, includeInactive);
              })
      .Method("SetLayer", [](GameObject& go, std::string_view layer) { GameObjectExtension::SetLayer(&go, layer); })
      .Method("SetLayerRecursively",
              [](GameObject& go, int32_t layer) { GameObjectExtension::SetLayerRecursively(&go, layer); })
      .Method("SetLayerRecursively",
              [](GameObject& go, int32_t layer, int32_t onlyFrom) {
                GameObjectExtension::SetLayerRecursively(&go, layer, onlyFrom);
              })
      // A routine is a Lua coroutine; the factory form takes a function that answers one.
      .Method("StartCoroutineExt",
              [](GameObject& go, engine::LuaCoroutine routine) {
                GameObjectExtension::StartCoroutineExt(&go, engine::RunLuaCoroutine(std::move(routine)));
              })
      .Method("StartCoroutineExt",
              [](GameObject& go, const engine::LuaFunction& factory) {
                // An invalid function ends the call quietly, before any routine is started.
                if (!factory.valid()) return;
                // The function is captured by copy because the delegate may be called after this
                // reference parameter is gone.
                GameObjectExtension::StartCoroutineExt(&go, Vantor::EnumeratorDelegate([factory] {
                  const engine::LuaCoroutine made(factory.Call().AsRef());
                  // This only warns; the invalid coroutine is still passed to RunLuaCoroutine, so
                  // the delegate returns a Routine on this path too.
                  if (!made.valid()) engine::Log::Warning("StartCoroutineExt: the factory answered no coroutine");
                  return engine::RunLuaCoroutine(made);
                }));
              })
      .Method("EnsureComponent",
              [](GameObject& go, std::string_view type) { return GameObjectExtension::EnsureComponent(&go, type); });
}
