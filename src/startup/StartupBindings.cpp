/*
 * Describes the start-up classes to the script binding layer. Registration only hands over a
 * function pointer; the binding happens when the layer calls that function with its registry.
 * Lambdas adapt members whose C++ types need converting, such as shared pointers, references and
 * callbacks. Writing "Amount" from a script goes through SetAmount, so the material follows the
 * value at once.
 */
#include "startup/StartupBindings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/render/Material.h"
#include "script_host/LuaBehaviour.h"
#include "script_host/LuaBehaviourBase.h"
#include "startup/CGManager.h"
#include "startup/ClickButton.h"
#include "startup/CloseButton.h"
#include "startup/GameStart.h"
#include "startup/Transition.h"

void RegisterStartupBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindStartupClasses); }

void BindStartupClasses(engine::LuaRegistry& r) {
  r.BindClass<GameStart, engine::Behaviour>("GameStart")
      .Field("MainGOName", GameStart::MainGOName)
      .Field("GATrackerName", GameStart::GATrackerName)
      .Static("RestartGame", &GameStart::RestartGame)
      .Static("CaptureError",
              [](const std::function<void(std::string)>& callback) {
                // An empty callback is passed on as an empty handler. Wrapped in the lambda below,
                // it would look set and throw std::bad_function_call when invoked.
                if (!callback) {
                  GameStart::CaptureError({});
                  return;
                }
                // The wrapper holds its own copy of the callback, so it stays usable after this
                // call returns.
                GameStart::CaptureError([callback](const std::string& message) { callback(message); });
              })
      .Static("ChangeAccount", [](const std::string& authKey, int64_t userId) {
        GameStart::ChangeAccount(authKey, userId);
      });

  // The material crosses as an object; scripts reach its members through the Material class the effects bind.
  r.BindClass<Transition, LuaBehaviour>("Transition")
      .Method("EnableCameras", &Transition::EnableCameras)
      .Method("DisableCameras", &Transition::DisableCameras)
      .Property(
          "material", [](Transition& t) -> engine::Object* { return t.material.get(); },
          [](Transition& t, engine::Object* object) {
            // A null object or one of another type makes the cast yield null, which clears the
            // transition's material.
            auto* material = dynamic_cast<engine::Material*>(object);
            // Shares ownership with the material's existing owner. A shared_ptr built from the raw
            // pointer would start a second reference count and delete the material twice.
            t.material = material != nullptr
                             ? std::static_pointer_cast<engine::Material>(material->weak_from_this().lock())
                             : nullptr;
          })
      .Property("Amount", &Transition::Amount, &Transition::SetAmount);

  r.BindClass<CGManager, LuaBehaviour>("CGManager")
      .StaticProperty("Instance", [] { return CGManager::Instance(); })
      .Method("PlayVideo", [](CGManager& m, std::string_view name, const std::function<void()>& finished) {
        m.PlayVideo(name, finished);
      })
      .Method("GetVideo", &CGManager::GetVideo);

  r.BindClass<ClickButton, engine::Behaviour>("ClickButton")
      .Method("OnClick", &ClickButton::OnClick)
      .Property(
          "luaBehaviour", [](ClickButton& b) { return b.luaBehaviour.get(); },
          [](ClickButton& b, LuaBehaviourBase* behaviour) { b.luaBehaviour = behaviour; })
      .Property("luaFunction", &ClickButton::luaFunction, &ClickButton::luaFunction);
  r.BindClass<CloseButton, ClickButton>("CloseButton");
}
