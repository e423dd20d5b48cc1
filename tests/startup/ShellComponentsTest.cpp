/*
 * Checks that after RegisterShellComponents the engine's ComponentRegistry can create each listed
 * shell component from its name, which is how object templates refer to them. A new component
 * needs its line here.
 */
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UILabel.h"
#include "startup/CGManager.h"
#include "startup/ClickButton.h"
#include "startup/CloseButton.h"
#include "startup/FPS.h"
#include "startup/LoginProcess.h"
#include "startup/MessageBox.h"
#include "startup/MessageBoxButton.h"
#include "startup/OpenCG.h"
#include "startup/ShellComponents.h"
#include "startup/SimpleBehavior.h"
#include "startup/TipsUI.h"
#include "startup/ToastUI.h"
#include "startup/Transition.h"

namespace {

// True when the object made is a T and the registry also knows it under that name. For an unknown
// name the cast of a null pointer gives null, so IsA is not reached.
template <class T>
bool Makes(const char* name) {
  std::unique_ptr<engine::Component> made = engine::ComponentRegistry::Create(name);
  return dynamic_cast<T*>(made.get()) != nullptr && engine::ComponentRegistry::IsA(made.get(), name);
}

TEST(ShellComponents, EveryTypeIsMadeByItsName) {
  RegisterShellComponents();
  RegisterShellComponents();  // again: harmless
  EXPECT_TRUE(Makes<MessageBox>("MessageBox"));
  EXPECT_TRUE(Makes<MessageBoxButton>("MessageBoxButton"));
  EXPECT_TRUE(Makes<ToastUI>("ToastUI"));
  EXPECT_TRUE(Makes<TipsUI>("TipsUI"));
  EXPECT_TRUE(Makes<LoginProcess>("LoginProcess"));
  EXPECT_TRUE(Makes<SimpleBehavior>("SimpleBehavior"));
  EXPECT_TRUE(Makes<FPS>("FPS"));
  EXPECT_TRUE(Makes<ClickButton>("ClickButton"));
  EXPECT_TRUE(Makes<CloseButton>("CloseButton"));
  // The registry must know the base type as well, so that a CloseButton is accepted where a
  // ClickButton is asked for.
  EXPECT_TRUE(engine::ComponentRegistry::IsA(engine::ComponentRegistry::Create("CloseButton").get(), "ClickButton"));
  EXPECT_TRUE(Makes<CGManager>("CGManager"));
  EXPECT_TRUE(Makes<OpenCG>("OpenCG"));
  EXPECT_TRUE(Makes<Transition>("Transition"));
  // This test has no fixture to tidy up after it, and the label hook is static: one left set would
  // remain for later tests in the same process.
  engine::UILabel::SetAwakeHook({});
}

}  // namespace
