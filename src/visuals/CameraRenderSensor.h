#pragma once
// Lets the script bound to a camera hear its "OnPreCull", "OnPreRender" and "OnPostRender".
#include "engine/render/CameraCallbacks.h"
#include "script_host/LuaBehaviourBase.h"

namespace Vantor {

class CameraRenderSensor : public LuaBehaviourBase, public engine::CameraCallbacks {
 public:
  void OnPreCull() override { CallMethod("OnPreCull"); }
  void OnPreRender() override { CallMethod("OnPreRender"); }
  void OnPostRender() override { CallMethod("OnPostRender"); }
};

}  // namespace Vantor
