/*
 * Describes the input handler and the guide facade to the Lua binding layer.
 * RegisterInputGuideBindings only hands over a function pointer; the classes are bound when
 * BindInputGuideClasses runs with a registry.
 */
#include "input_guide/InputGuideBindings.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "input_guide/GuideManagerWrapper.h"
#include "input_guide/SimpleInputHandler.h"
#include "script_host/LuaBehaviour.h"

void RegisterInputGuideBindings() {
  engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindInputGuideClasses);
}

void BindInputGuideClasses(engine::LuaRegistry& r) {
  r.BindClass<SimpleInputHandler, LuaBehaviour>("SimpleInputHandler")
      .Method("AttachInput", &SimpleInputHandler::AttachInput);

  // ActiveGuide reports unusable text by returning false, which the lambda turns into an exception
  // so that the script's call itself fails. The callback arrives by value and is moved on, and a
  // successful call returns nothing to the script.
  r.BindClass<GuideManagerWrapper>("GuideManagerWrapper")
      .Constructor([] { return std::make_shared<GuideManagerWrapper>(); })
      .StaticProperty("Instance", [] { return GuideManagerWrapper::Instance(); })
      .Method("ActiveGuide",
              [](GuideManagerWrapper& w, std::string name, std::string json, std::function<void(int)> callback,
                 float timeOut) {
                // The script's call fails, as the guide engine's JSON reader would make it.
                if (!w.ActiveGuide(name, json, std::move(callback), timeOut))
                  throw std::invalid_argument("guide text is not a JSON array of steps");
              })
      .Method("LostConnection", &GuideManagerWrapper::LostConnection);
}
