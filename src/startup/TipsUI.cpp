/*
 * Picks a random tip at start, then counts frame time until the next switch. Both paths set
 * currentTip before calling Show, which builds the text key from it, for example "gameTips_3".
 */
#include "startup/TipsUI.h"

#include <string>

#include "engine/assets/SavedFields.h"
#include "engine/core/Time.h"
#include "engine/ui/UILabel.h"
#include "foundation/MathUtils.h"
#include "startup/LocalizationManager.h"

void TipsUI::Start() {
  currentTip = MathUtils::Random(1, 5);  // 1 to 4
  Show();
  if (engine::UILabel* label = gameTips.get()) label->SetEnabled(true);
  running = true;
}

void TipsUI::LateUpdate() {
  if (!running) return;
  elapsed += engine::Time::deltaTime();
  if (elapsed <= kTipSeconds) return;
  // Time past the limit is dropped, not carried into the next tip.
  elapsed = 0.0f;
  // One of the other three tips: a draw of 1 to 3 that skips the current one.
  int next = MathUtils::Random(1, 4);
  // Moves off the tip on screen, so it does not show twice running: with tip 3 showing, a draw of
  // 3 gives 4.
  if (next == currentTip) next += 1;
  if (next >= 6) next = 1;
  currentTip = next;
  Show();
}

void TipsUI::Show() {
  if (engine::UILabel* label = gameTips.get()) {
    label->SetText(LocalizationManager::GetString("gameTips_" + std::to_string(currentTip)));
  }
}

void TipsUI::ReadSavedFields(const engine::SavedFields& fields) {
  gameTips = fields.GetComponent<engine::UILabel>("gameTips");
}
