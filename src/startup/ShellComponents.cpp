/*
 * Pairs each shell component class with the text name that saved objects use for it, then routes
 * label creation through the font hook. The text is the lookup key, so it has to match the
 * templates and scenes even when a C++ class is renamed.
 */
#include "startup/ShellComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "startup/CGManager.h"
#include "startup/ClickButton.h"
#include "startup/CloseButton.h"
#include "startup/FPS.h"
#include "startup/LoginProcess.h"
#include "startup/MessageBox.h"
#include "startup/MessageBoxButton.h"
#include "startup/OpenCG.h"
#include "startup/SimpleBehavior.h"
#include "startup/TipsUI.h"
#include "startup/ToastUI.h"
#include "startup/Transition.h"
#include "startup/UILabelHook.h"

void RegisterShellComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<MessageBox>("MessageBox");
  ComponentRegistry::Register<MessageBoxButton>("MessageBoxButton");
  ComponentRegistry::Register<ToastUI>("ToastUI");
  ComponentRegistry::Register<TipsUI>("TipsUI");
  ComponentRegistry::Register<LoginProcess>("LoginProcess");
  ComponentRegistry::Register<SimpleBehavior>("SimpleBehavior");
  ComponentRegistry::Register<FPS>("FPS");
  ComponentRegistry::Register<ClickButton>("ClickButton");
  ComponentRegistry::Register<CloseButton>("CloseButton");
  ComponentRegistry::Register<CGManager>("CGManager");
  ComponentRegistry::Register<OpenCG>("OpenCG");
  ComponentRegistry::Register<Transition>("Transition");
  // The hook acts only when a label wakes, so a label created before this call keeps its own font.
  UILabelHook::Install();
}
