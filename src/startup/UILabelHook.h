#pragma once
// Called by every label of the UI toolkit at its creation: gives it the client's preferred font.
#include <string>

namespace engine {
class UILabel;
}

class UILabelHook {
 public:
  // Made on first use.
  static UILabelHook& Instance();
  // Makes every label's creation call Instance().OnLabelAwake.
  static void Install();

  // In simplified Chinese, labels with a bitmap font or the tag "InPack" keep their font; otherwise a
  // label's dynamic font becomes the resource manager's preferred font once a resource manager exists.
  // The font argument is not used.
  void OnLabelAwake(engine::UILabel& label, const std::string& font);

 private:
  UILabelHook() = default;
};
