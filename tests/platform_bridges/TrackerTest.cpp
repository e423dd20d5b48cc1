/*
 * Sorts the Tracker functions into those that call the Java bridge and those that do nothing, and
 * checks what the first group sends and how failures come back. Handlers live in the process-wide
 * JavaBridge, so each test starts from the reset table and registers what it needs: recording
 * handlers, a failing one, the desktop defaults, or none at all. With no handler registered a
 * bridge call throws, which is how the last test notices a function that should have stayed
 * silent.
 */
#include "platform_bridges/Tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"
#include "platform_bridges/DesktopJavaDefaults.h"

using engine::JavaArgs;
using engine::JavaBridge;
using engine::JavaValue;

namespace {

struct Call {
  std::string method;
  JavaArgs args;
};

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override { JavaBridge::ResetToDefaults(); }
  // The recording handlers hold a pointer to this fixture, so they must be gone before it is
  // destroyed.
  void TearDown() override { JavaBridge::ResetToDefaults(); }

  // Records every call of the bridge methods.
  void Record() {
    for (const char* method : {"sendTrackingWithEvent", "sendTrackingWithEventExt", "setCustomUserId",
                               "setTeagentRegister", "setTeagentUserUniqueID", "setTeagentPurchase"}) {
      // The method name is captured by value; it points to a string literal, so it stays valid
      // after the loop. One handler per name is needed because a handler receives the arguments
      // but not the name it was called under.
      JavaBridge::Register(Tracker::kBridgeClass, method, [this, method](const JavaArgs& args) {
        calls_.push_back({method, args});
        return JavaValue();
      });
    }
  }

  std::vector<Call> calls_;
};

}  // namespace

TEST_F(TrackerTest, CallsWithAnEffectReachTheBridgeWithTheirArgumentsInOrder) {
  Record();
  Tracker::PostAppsFlyerData("SSOConnectSuccess", "");
  Tracker::PostAppsFlyerData3("SSOConnectError", "error,timeout,uid,0");
  Tracker::SetAppsFlyerUserID("42");
  Tracker::TeagentRegister("acct", true);
  Tracker::SetTeagentUserUniqueID("u-1");
  // Mixes texts, numbers and a flag and uses a negative last number, so swapped arguments or a
  // lost sign would show in the comparison.
  Tracker::SetTeagentPurchase("a", "b", "c", 7, "d", "e", false, -3);

  // Stops the test on a wrong count, since the lines below index up to calls_[5].
  ASSERT_EQ(calls_.size(), 6u);
  EXPECT_EQ(calls_[0].method, "sendTrackingWithEvent");
  EXPECT_EQ(calls_[0].args, (JavaArgs{"SSOConnectSuccess", ""}));
  EXPECT_EQ(calls_[1].method, "sendTrackingWithEventExt");
  EXPECT_EQ(calls_[1].args, (JavaArgs{"SSOConnectError", "error,timeout,uid,0"}));
  EXPECT_EQ(calls_[2].method, "setCustomUserId");
  EXPECT_EQ(calls_[2].args, JavaArgs{"42"});
  EXPECT_EQ(calls_[3].method, "setTeagentRegister");
  EXPECT_EQ(calls_[3].args, (JavaArgs{"acct", true}));
  EXPECT_EQ(calls_[4].method, "setTeagentUserUniqueID");
  EXPECT_EQ(calls_[4].args, JavaArgs{"u-1"});
  EXPECT_EQ(calls_[5].method, "setTeagentPurchase");
  // The numbers are spelled out as int32_t to fix the kind of value expected, because Java tells
  // an int argument from a long one.
  const JavaArgs purchase{"a", "b", "c", JavaValue(int32_t{7}), "d", "e", false, JavaValue(int32_t{-3})};
  EXPECT_EQ(calls_[5].args, purchase);
  // Checks the type tag itself, so the number must have gone out as an Int and not merely have the
  // right value.
  EXPECT_EQ(calls_[5].args[3].type(), JavaValue::Type::Int);
}

TEST_F(TrackerTest, BridgeFailuresReachTheCaller) {
  // Nothing is registered after the reset, so this call fails for lack of a handler; the next case
  // fails inside one.
  EXPECT_THROW(Tracker::PostAppsFlyerData("ConnectGSMsFail", ""), engine::JavaException);
  JavaBridge::Register(Tracker::kBridgeClass, "setCustomUserId",
                       [](const JavaArgs&) -> JavaValue { throw std::runtime_error("sdk down"); });
  // The handler throws a std::runtime_error, but the caller sees a JavaException: the bridge
  // converts what a handler throws, so callers have one type to catch.
  EXPECT_THROW(Tracker::SetAppsFlyerUserID("1"), engine::JavaException);
}

TEST_F(TrackerTest, DesktopDefaultsAcceptEveryBridgeCall) {
  // Has to come after the reset in SetUp(), which would remove the handlers again. It covers the
  // same six functions as the recording test.
  DesktopJavaDefaults::Install();
  EXPECT_NO_THROW({
    Tracker::PostAppsFlyerData("e", "v");
    Tracker::PostAppsFlyerData3("e", "x");
    Tracker::SetAppsFlyerUserID("1");
    Tracker::TeagentRegister("t", false);
    Tracker::SetTeagentUserUniqueID("u");
    Tracker::SetTeagentPurchase("a", "b", "c", 1, "d", "e", true, 2);
  });
}

// The loop passes every event number from -1 to 11, so values at and beyond both ends are shown to
// be ignored like the rest. A function that starts using the bridge has to move from this list to
// the recording test, and its method needs a desktop default.
TEST_F(TrackerTest, CallsWithoutEffectNeverReachTheBridge) {
  // No handler is registered for the bridge class: any call that reached it would throw.
  EXPECT_NO_THROW({
    Tracker::PostAppsFlyerData2("n", "k", "v");
    Tracker::PostGASSOEvent("c", "a", 1);
    Tracker::PostGABundleEvent("a", "b");
    Tracker::PostGAEvent("c", "a", "l", 2);
    Tracker::PostGAScreen("s");
    Tracker::PostGAPayment("a", "b", 0.99);
    Tracker::PostGAPaymentEx("a", "b", "c", 1.5);
    Tracker::PostGATiming("c", 30, "n");
    Tracker::PostGASocial("n", "a", "t");
    Tracker::PostAdwroksEventConversion("id", "l", "v", true);
    Tracker::PostAdworkdsRemarketConversion("id", "x");
    Tracker::TalkingDataRegister("acct");
    Tracker::TalkingDataLogin("acct");
    Tracker::TalkingDataPay("acct", "order", 4.99, "USD", "store");
    for (int n = -1; n <= 11; ++n) Tracker::TalkingDataCustEvent(n);
    Tracker::TrakingInit("key", "ch");
    Tracker::TrakingIORegister("acct");
    Tracker::TrakingIOLogin("acct");
    Tracker::TrakingIOPayStart("order", 1.0, "USD", "store");
    Tracker::TrakingIOPayEnd("order", 1.0, "USD", "store");
    Tracker::TrakingIOSetEvent("e");
  });
}
