#include "input_guide/GuideManagerWrapper.h"

#include "foundation/Logger.h"

void GuideManagerWrapper::DestroyAll() {
  if (instance == nullptr) return;
  Logger::Log("clean GuideManagerWrapper");
  // The facade subscribes no handlers to the guide engine yet, so there is nothing to detach.
  instance.reset();
}
