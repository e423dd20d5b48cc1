/*
 * Publishes the script host to Lua in two steps: registration hands a function to the binding
 * layer, and that function later fills the registry it is given. The two behaviour classes are
 * bound as objects with their C++ base types, and `Lua` as a group of functions called without an
 * instance. Most entries forward directly to C++ members, with lambdas where a call must be
 * adapted.
 */
#include "script_host/ScriptHostBindings.h"

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "script_host/Lua.h"
#include "script_host/LuaBehaviour.h"
#include "script_host/LuaBehaviourBase.h"

using engine::LuaValue;

// Hands over only the function's address; no class is bound by this line itself.
void RegisterScriptHostBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindScriptHostClasses); }

void BindScriptHostClasses(engine::LuaRegistry& r) {
  // The lambda spells out the name and all four values, since a member pointer carries no default
  // arguments. The call goes to the object's own CallMethod, and its result returns to the script.
  r.BindClass<LuaBehaviourBase, engine::Behaviour>("LuaBehaviourBase")
      .Property("lua", &LuaBehaviourBase::lua)
      .Method("CallMethod", [](LuaBehaviourBase& b, std::string_view name, const LuaValue& a1, const LuaValue& a2,
                               const LuaValue& a3, const LuaValue& a4) { return b.CallMethod(name, a1, a2, a3, a4); });
  // Names LuaBehaviourBase as its base, so that class is bound first, above. The LuaTable property
  // runs its lambda on a read and has no setter.
  r.BindClass<LuaBehaviour, LuaBehaviourBase>("LuaBehaviour")
      .Property("LuaTable", [](LuaBehaviour& b) { return b.LuaTable(); })
      .Method("SetScript", &LuaBehaviour::SetScript);

  // The strings are the names scripts call, so their spelling is part of the script interface:
  // renaming a C++ function must leave its string alone, as with "SetTransformRotatioAngleAxis".
  // The last two entries have no counterpart in the C++ class: they make a static Java call on the
  // class named by Lua::kDeviceUtils, and the template argument fixes the result type, text for
  // GetCPU and a 32-bit integer for GetMaxCpuFreq. Nothing is cached here, so each script call
  // makes a new Java call.
  r.BindStatic("Lua")
      .Function("DontDestroyOnLoad", &Lua::DontDestroyOnLoad)
      .Function("IsNull", &Lua::IsNull)
      .Function("GetLua", &Lua::GetLua)
      .Function("AttachLua", &Lua::AttachLua)
      .Function("SetLua", &Lua::SetLua)
      .Function("AutoScaleCollider", &Lua::AutoScaleCollider)
      .Function("CreateGoFromRes", &Lua::CreateGoFromRes)
      .Function("CreateGoFromRes2", &Lua::CreateGoFromRes2)
      .Function("SetUISprite", &Lua::SetUISprite)
      .Function("PointScaleTexture", &Lua::PointScaleTexture)
      .Function("BilinearScaleTexture", &Lua::BilinearScaleTexture)
      .Function("RandomBool", &Lua::RandomBool)
      .Function("RandomFloat", &Lua::RandomFloat)
      .Function("RandomInt", &Lua::RandomInt)
      .Function("QuitGame", &Lua::QuitGame)
      .Function("SupportEmoji", &Lua::SupportEmoji)
      .Function("SetArabic", &Lua::SetArabic)
      .Function("SetArabic2", &Lua::SetArabic2)
      .Function("SetTransformPosition", &Lua::SetTransformPosition)
      .Function("SetTransformLocalPosition", &Lua::SetTransformLocalPosition)
      .Function("SetTransformScale", &Lua::SetTransformScale)
      .Function("SetTransformEulerAngles", &Lua::SetTransformEulerAngles)
      .Function("SetTransformLocalEulerAngles", &Lua::SetTransformLocalEulerAngles)
      .Function("SetTransformRotatioAngleAxis", &Lua::SetTransformRotatioAngleAxis)
      .Function("SetTransformLocalRotatioAngleAxis", &Lua::SetTransformLocalRotatioAngleAxis)
      .Function("SetTransformLocalRotationX", &Lua::SetTransformLocalRotationX)
      .Function("SetTransformLocalRotationY", &Lua::SetTransformLocalRotationY)
      .Function("SetTransformLocalRotationZ", &Lua::SetTransformLocalRotationZ)
      .Function("SetTransformLookAt", &Lua::SetTransformLookAt)
      .Function("SetGameObjectPosition", &Lua::SetGameObjectPosition)
      .Function("SetGameObjectLocalPosition", &Lua::SetGameObjectLocalPosition)
      .Function("SetGameObjectScale", &Lua::SetGameObjectScale)
      .Function("SetGameObjectRotationY", &Lua::SetGameObjectRotationY)
      .Function("SetParticleScaleAble", &Lua::SetParticleScaleAble)
      .Function("SetSimpleLineRenderer", &Lua::SetSimpleLineRenderer)
      .Function("SetLineRendererWidth", &Lua::SetLineRendererWidth)
      .Function("SetLineRendererXYZ", &Lua::SetLineRendererXYZ)
      // A failing Java call reaches the script as a Lua error.
      .Function("GetCPU", [] { return engine::JavaBridge::CallStatic<std::string>(Lua::kDeviceUtils, "GetCPU"); })
      .Function("GetMaxCpuFreq",
                [] { return engine::JavaBridge::CallStatic<int32_t>(Lua::kDeviceUtils, "GetMaxCpuFreq"); });
}
