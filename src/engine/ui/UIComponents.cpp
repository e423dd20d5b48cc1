/*
 * Gives the UI component classes the names by which the component registry knows them, in one
 * guarded function that does its work on the first call.
 */
#include "engine/ui/UIComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UITweener.h"
#include "engine/ui/UIWidget.h"

namespace engine {

void RegisterUIComponents() {
  static bool done = false;
  // The flag is set before the first registration, so a later call returns here and no name is
  // entered twice.
  if (done) return;
  done = true;
  // The string is what saved data uses to name the type, so it must stay as it is even if the
  // class is renamed.
  ComponentRegistry::Register<UIRoot>("UIRoot");
  ComponentRegistry::Register<UIPanel>("UIPanel");
  ComponentRegistry::Register<UIWidget>("UIWidget");
  ComponentRegistry::Register<UILabel>("UILabel");
  ComponentRegistry::Register<UISprite>("UISprite");
  ComponentRegistry::Register<UITexture>("UITexture");
  ComponentRegistry::Register<UIButton>("UIButton");
  ComponentRegistry::Register<UIProgressBar>("UIProgressBar");
  ComponentRegistry::Register<UISlider>("UISlider");
  ComponentRegistry::Register<UIGrid>("UIGrid");
  ComponentRegistry::Register<UICamera>("UICamera");
  // UITweener is entered as an abstract type, unlike the concrete tweens after it.
  ComponentRegistry::RegisterAbstract<UITweener>("UITweener");
  ComponentRegistry::Register<TweenScale>("TweenScale");
  ComponentRegistry::Register<TweenAlpha>("TweenAlpha");
  ComponentRegistry::Register<TweenPosition>("TweenPosition");
}

}  // namespace engine
