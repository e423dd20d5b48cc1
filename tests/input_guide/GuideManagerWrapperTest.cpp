#include "input_guide/GuideManagerWrapper.h"

#include <gtest/gtest.h>

#include <vector>

#include "GuideFixture.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/UICamera.h"
#include "support/ClientLog.h"

namespace {

using engine::GameObject;

class GuideManagerWrapperTest : public guidetest::GuideTest {
 protected:
  Vantor::Callback<int> Record() {
    return [this](int result) { results.push_back(result); };
  }
  std::vector<int> results;
};

TEST_F(GuideManagerWrapperTest, AFinishedGuideCallsBackOnceWithOneAndDetachesTheHandlers) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  auto facade = GuideManagerWrapper::Instance();
  EXPECT_EQ(GuideManagerWrapper::Instance(), facade);
  ASSERT_TRUE(facade->ActiveGuide("tutorial", Array({Click("UIRoot/Ok")}), Record(), -1));
  EXPECT_EQ(manager().OnGuideFinish.size(), 1u);
  EXPECT_EQ(manager().onNextStep.size(), 1u);
  engine::UICamera::Click(ok);
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
  EXPECT_TRUE(manager().FindTargetTimeOutCallback.empty());
}

// The next guide started from the callback keeps its own handlers.
TEST_F(GuideManagerWrapperTest, AGuideStartedFromTheFinishCallbackIsHeardToo) {
  GameObject* first = AddTarget("First", 0, 0, 100, 100);
  GameObject* second = AddTarget("Second", 200, 0, 100, 100);
  auto facade = GuideManagerWrapper::Instance();
  auto next = [&](int result) {
    results.push_back(result);
    auto heard = [&](int r) { results.push_back(10 + r); };
    EXPECT_TRUE(facade->ActiveGuide("two", Array({Click("UIRoot/Second")}), heard, -1));
  };
  ASSERT_TRUE(facade->ActiveGuide("one", Array({Click("UIRoot/First")}), next, -1));
  engine::UICamera::Click(first);
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_EQ(manager().OnGuideFinish.size(), 1u);
  EXPECT_EQ(manager().onNextStep.size(), 1u);
  engine::UICamera::Click(second);
  EXPECT_EQ(results, (std::vector<int>{1, 11}));
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
}

TEST_F(GuideManagerWrapperTest, ATimeOutCallsBackWithTwoAndNoFinishFollows) {
  auto facade = GuideManagerWrapper::Instance();
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Missing")}), Record(), 5));
  EXPECT_FLOAT_EQ(manager().TimeOutLimit, 5.0f);
  Seconds(4.9f);
  EXPECT_TRUE(results.empty());
  Seconds(0.3f);
  EXPECT_EQ(results, std::vector<int>{2});
  EXPECT_FALSE(manager().InGuide());
  Seconds(1.0f);
  EXPECT_EQ(results, std::vector<int>{2});

  // A negative limit keeps the last one; 0 times out at the first retry.
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Missing")}), Record(), -1));
  EXPECT_FLOAT_EQ(manager().TimeOutLimit, 5.0f);
  manager().Reset();
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Missing")}), Record(), 0));
  Seconds(0.15f);
  EXPECT_EQ(results, (std::vector<int>{2, 2}));
}

TEST_F(GuideManagerWrapperTest, AnEmptyGuideFinishesBeforeItsHandlersAreAttached) {
  auto facade = GuideManagerWrapper::Instance();
  std::vector<int> first;
  ASSERT_TRUE(facade->ActiveGuide("t", "[]", [&](int r) { first.push_back(r); }, -1));
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(manager().OnGuideFinish.size(), 1u);
  // The stale handler runs with the next guide's own.
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Ok")}), Record(), -1));
  engine::UICamera::Click(ok);
  EXPECT_EQ(first, std::vector<int>{1});
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
}

TEST_F(GuideManagerWrapperTest, LostConnectionDropsTheGuideWithoutACallback) {
  GameObject* ok = AddTarget("Ok", 0, 0, 100, 100);
  auto facade = GuideManagerWrapper::Instance();
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Ok")}), Record(), 1));
  facade->LostConnection();
  EXPECT_FALSE(manager().InGuide());
  EXPECT_TRUE(ColliderOn(ok));
  EXPECT_TRUE(input->enabled());
  Seconds(2.0f);
  engine::UICamera::Click(ok);
  EXPECT_TRUE(results.empty());
}

TEST_F(GuideManagerWrapperTest, UnreadableTextAttachesNoFinishOrTimeOutHandler) {
  auto facade = GuideManagerWrapper::Instance();
  EXPECT_FALSE(facade->ActiveGuide("t", "{oops", Record(), 3));
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().FindTargetTimeOutCallback.empty());
  EXPECT_FLOAT_EQ(manager().TimeOutLimit, 20.0f);
}

TEST_F(GuideManagerWrapperTest, DestroyAllDetachesTheFacadeOnceAndTheNextInstanceIsNew) {
  engine::LogCapture log;
  GuideManagerWrapper::DestroyAll();  // no facade: nothing
  EXPECT_FALSE(log.Contains("clean GuideManagerWrapper"));
  auto facade = GuideManagerWrapper::Instance();
  ASSERT_TRUE(facade->ActiveGuide("t", Array({Click("UIRoot/Missing")}), Record(), 1));
  GuideManagerWrapper::DestroyAll();
  GuideManagerWrapper::DestroyAll();
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("clean GuideManagerWrapper"), 1u);
  EXPECT_TRUE(manager().OnGuideFinish.empty());
  EXPECT_TRUE(manager().onNextStep.empty());
  EXPECT_TRUE(manager().FindTargetTimeOutCallback.empty());
  EXPECT_NE(GuideManagerWrapper::Instance(), facade);
  Seconds(1.2f);  // the guide still times out, but nobody of the old state hears it
  EXPECT_TRUE(results.empty());
}

}  // namespace
