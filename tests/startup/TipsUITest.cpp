/*
 * Checks the rotation of the start-up tips by stepping frames of a known length and reading the
 * tip number, the elapsed time and the label together. The fixture loads the English texts before
 * it makes the component, so that each number has a text to compare.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/UILabel.h"
#include "startup/ShellComponentsFixture.h"
#include "startup/TipsUI.h"

namespace {

class TipsUITest : public vtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AddEnglish();
    Boot();
    engine::GameObject* go = engine::GameObject::Create("Tips");
    label_ = go->AddComponent<engine::UILabel>();
    // Starts switched off, so the test can see that showing a tip turns the label on.
    label_->SetEnabled(false);
    tips_ = go->AddComponent<TipsUI>();
    tips_->gameTips = label_;
  }

  static std::string TipText(int n) {
    const char* names[] = {"", "Tip one", "Tip two", "Tip three", "Tip four"};
    return n >= 1 && n <= 4 ? names[n] : std::string();
  }

  engine::UILabel* label_ = nullptr;
  TipsUI* tips_ = nullptr;
};

TEST_F(TipsUITest, FirstTipShowsBeforeTheFirstFrameAndChangesAfterFiveSeconds) {
  EXPECT_FALSE(tips_->running);
  Frames(1, 0.5f);
  ASSERT_TRUE(tips_->running);
  const int first = tips_->currentTip;
  ASSERT_GE(first, 1);
  ASSERT_LE(first, 4);
  EXPECT_EQ(label_->text(), TipText(first));
  EXPECT_TRUE(label_->enabled());

  Frames(9, 0.5f);  // 5 s in all: not more than five yet
  EXPECT_EQ(tips_->currentTip, first);
  EXPECT_FLOAT_EQ(tips_->elapsed, 5.0f);
  // The eleventh half second makes 5.5 s, past the limit, so the tip changes and the time
  // restarts.
  Frames(1, 0.5f);
  EXPECT_NE(tips_->currentTip, first);
  EXPECT_EQ(tips_->elapsed, 0.0f);
  EXPECT_EQ(label_->text(), TipText(tips_->currentTip));
}

// The choice is random, so many rounds are drawn from tip 3 until the other three have surely
// appeared.
TEST_F(TipsUITest, TheNextTipIsAlwaysAnotherOne) {
  Frames(1);
  std::set<int> after3;
  for (int i = 0; i < 300; ++i) {
    tips_->currentTip = 3;
    // Beyond five seconds, so every call changes the tip.
    tips_->elapsed = 10.0f;
    tips_->LateUpdate();
    after3.insert(tips_->currentTip);
    ASSERT_EQ(label_->text(), TipText(tips_->currentTip));
  }
  EXPECT_EQ(after3, (std::set<int>{1, 2, 4}));
}

TEST_F(TipsUITest, NothingChangesWhileNotRunning) {
  Frames(1);
  tips_->running = false;
  const int tip = tips_->currentTip;
  // Fifteen seconds would be enough for several changes.
  Frames(30, 0.5f);
  EXPECT_EQ(tips_->currentTip, tip);
}

}  // namespace
