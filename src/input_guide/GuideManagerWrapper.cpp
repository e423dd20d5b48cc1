#include "input_guide/GuideManagerWrapper.h"

#include <limits>

#include "foundation/Logger.h"

namespace {

using Guide::GuideManager;
using VoidFn = Guide::GuideEvent<>::Handler;

// One do-nothing step handler shared by every call.
const GuideManager::StepHandler& SharedStepHandler() {
  static const auto handler =
      std::make_shared<const Guide::GuideEvent<engine::GameObject*, int>::Handler>([](engine::GameObject*, int) {});
  return handler;
}

}  // namespace

// The handlers one ActiveGuide call subscribed, held weakly: a handler no event holds any more is not
// subscribed, so there is nothing to remove. Detached once: the step handler is shared, so a second removal
// would take a later call's subscription.
struct GuideManagerWrapper::CallHandlers {
  std::weak_ptr<const VoidFn> finish;
  std::weak_ptr<const VoidFn> timeOut;
  bool detached = false;

  void Detach() {
    if (detached) return;
    detached = true;
    GuideManager& manager = GuideManager::Instance();
    manager.onNextStep.Remove(SharedStepHandler());
    manager.OnGuideFinish.Remove(finish.lock());
    manager.FindTargetTimeOutCallback.Remove(timeOut.lock());
  }
};

std::shared_ptr<GuideManagerWrapper> GuideManagerWrapper::Instance() {
  if (instance == nullptr) instance = std::make_shared<GuideManagerWrapper>();
  return instance;
}

void GuideManagerWrapper::DestroyAll() {
  if (instance == nullptr) return;
  Logger::Log("clean GuideManagerWrapper");
  if (instance->lastCall_ != nullptr) instance->lastCall_->Detach();
  instance.reset();
}

bool GuideManagerWrapper::ActiveGuide(const std::string& /*name*/, const std::string& json,
                                      Vantor::Callback<int> callback, float timeOut) {
  GuideManager& manager = GuideManager::Instance();
  // The engine ends a running guide when this one starts; its handlers must not hear how this one ends.
  if (lastCall_ != nullptr) lastCall_->Detach();
  // A handler detaches its own call's handlers, not the facade's latest ones: a script that starts its next
  // guide from the callback still hears how that guide ends.
  auto handlers = std::make_shared<CallHandlers>();
  lastCall_ = handlers;
  auto report = [handlers, callback](int result) {
    if (callback) callback(result);
    handlers->Detach();
  };
  stepHandler = SharedStepHandler();
  finishHandler = std::make_shared<const VoidFn>([report] { report(1); });
  timeOutHandler = std::make_shared<const VoidFn>([report] { report(2); });
  handlers->finish = finishHandler;
  handlers->timeOut = timeOutHandler;
  manager.onNextStep.Add(stepHandler);
  if (!manager.ActiveGuideJSON(json)) {
    handlers->Detach();
    return false;
  }
  // A guide without steps finished inside the start: it is reported here, as any finished guide is.
  if (!manager.InGuide() && manager.currentGuide() != nullptr && manager.currentGuide()->GuideList.empty()) {
    if (timeOut > -std::numeric_limits<float>::denorm_min()) manager.TimeOutLimit = timeOut;
    report(1);
    return true;
  }
  manager.OnGuideFinish.Add(finishHandler);
  manager.FindTargetTimeOutCallback.Add(timeOutHandler);
  if (timeOut > -std::numeric_limits<float>::denorm_min()) manager.TimeOutLimit = timeOut;
  return true;
}

void GuideManagerWrapper::LostConnection() { GuideManager::Instance().Reset(); }
