#pragma once
// The loading screen's tips: shows one of the four "gameTips_" texts and switches to another every five seconds.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UILabel;
}

class TipsUI : public engine::Behaviour {
 public:
  static constexpr float kTipSeconds = 5.0f;

  TipsUI() = default;
  ~TipsUI() override = default;

  engine::Ref<engine::UILabel> gameTips;
  int currentTip = 1;
  float elapsed = 0.0f;
  bool running = false;

  void Start() override;
  void LateUpdate() override;
  // Fields: "gameTips" (reference).
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void Show();
};
