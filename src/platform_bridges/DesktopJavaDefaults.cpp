#include "platform_bridges/DesktopJavaDefaults.h"

#include "engine/platform/JavaBridge.h"
#include "platform_bridges/Tracker.h"

void DesktopJavaDefaults::Install() {
  // Attribution and partner tracking: the SDKs behind these are not on a desktop.
  for (const char* method : {"sendTrackingWithEvent", "sendTrackingWithEventExt", "setCustomUserId",
                             "setTeagentRegister", "setTeagentUserUniqueID", "setTeagentPurchase"}) {
    engine::JavaBridge::Register(Tracker::kBridgeClass, method,
                                 [](const engine::JavaArgs&) { return engine::JavaValue(); });
  }
}
