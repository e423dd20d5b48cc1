/*
 * Applies the preferred font as labels wake. Install gives the label class a forwarding lambda,
 * and the single instance behind it decides for each label whether its font is replaced.
 */
#include "startup/UILabelHook.h"

#include <memory>

#include "engine/assets/Font.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UILabel.h"
#include "resources/ResManager.h"
#include "startup/LocalizationManager.h"

UILabelHook& UILabelHook::Instance() {
  static UILabelHook instance;
  return instance;
}

void UILabelHook::Install() {
  engine::UILabel::SetAwakeHook(
      [](engine::UILabel& label, const std::string& font) { Instance().OnLabelAwake(label, font); });
}

void UILabelHook::OnLabelAwake(engine::UILabel& label, const std::string& /*font*/) {
  // Both conditions are needed: in any other language, bitmap-font and "InPack" labels go on to
  // the replacement too.
  if (LocalizationManager::GetLanguage() == LocalizationManager::ChineseSimplified &&
      (!label.bitmapFont().empty() || label.CompareTag("InPack"))) {
    return;
  }
  ResManager* resManager = ResManager::Instance();
  // A label that wakes before the resource manager or its preferred font exists keeps its font;
  // the hook does not return to it later.
  if (resManager == nullptr) return;
  if (std::shared_ptr<engine::Font> preferred = resManager->PreferredFont()) label.SetTrueTypeFont(preferred->name());
}
