#pragma once
// The scripts' door to the guide engine: starts a guide from JSON text with a callback (1: finished,
// 2: a step's target did not show up in time) and drops everything when the game-server connection is lost.
// A restart of the client drops the facade, so that no handler of the old Lua state stays attached.
#include <memory>
#include <string>

#include "foundation/Callback.h"
#include "input_guide/GuideManager.h"

class GuideManagerWrapper {
 public:
  GuideManagerWrapper() = default;

  // The facade, made when missing.
  static std::shared_ptr<GuideManagerWrapper> Instance();
  // When a facade exists: logs "clean GuideManagerWrapper", detaches its handlers from the guide engine and
  // forgets it. A second call does nothing.
  static void DestroyAll();

  // Starts the guide at once; the name is not used. A guide of an earlier call that still runs ends without a
  // callback. A timeOut of 0 or more becomes the engine's limit, a negative one leaves it. False (nothing
  // attached) when the engine cannot read the text; a guide without steps calls back with 1 at once.
  bool ActiveGuide(const std::string& name, const std::string& json, Vantor::Callback<int> callback, float timeOut);
  // Resets the engine: no callback reaches the script afterwards.
  void LostConnection();

  // The handlers of the latest ActiveGuide call. Each call's finish and time-out handlers call back once and
  // then detach that call's three handlers; a new call detaches the previous call's handlers first.
  Guide::GuideManager::StepHandler stepHandler;
  Guide::GuideManager::VoidHandler finishHandler;
  Guide::GuideManager::VoidHandler timeOutHandler;

 private:
  struct CallHandlers;
  std::shared_ptr<CallHandlers> lastCall_;
  static inline std::shared_ptr<GuideManagerWrapper> instance;
};
