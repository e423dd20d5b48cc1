/*
 * These tests drive the platform bridges from Lua and check what comes back through a global Lua
 * list, Calls. SetUp loads a bundle with two recording scripts, one standing in for the payment
 * proxy and one for an image picker; each bridge callback they receive becomes one line such as
 * "PayFailed|-100|". Calls to the checkout class on the Java side land in java_ instead. A test
 * therefore runs some Lua or posts a Java answer, then compares Calls() or java_.calls with the
 * expected order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/JavaBridge.h"
#include "platform_bridges/BridgeTestSupport.h"
#include "platform_bridges/BridgesBindings.h"
#include "platform_bridges/GoogleCheckout.h"
#include "platform_bridges/ImageSelectProxy.h"
#include "platform_bridges/NotificationManager.h"
#include "platform_bridges/OfflineNotifier.h"
#include "platform_bridges/PaymentManager.h"
#include "platform_bridges/TranslateApi.h"
#include "script_host/ScriptHostFixture.h"

namespace {

// The payment proxy and a picker script note every call in the global list Calls.
const char* kRecorder = R"lua(
  local M = {}
  local function note(name, ...)
    local parts = { name }
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring(select(i, ...)) end
    table.insert(Calls, table.concat(parts, "|"))
  end
  for _, name in ipairs({ "PaySuccess", "PayFailed", "PayPalSuccess", "UpdateLocalPrice", "SetGooglePlayAvaiable",
                          "OnReceiveImagePath" }) do
    M[name] = function(self, ...) note(name, ...) end
  end
  return M
)lua";

class BridgesScriptTest : public vtest::ScriptHostTest {
 protected:
  // The bindings are registered before the scripts start, and payment and translation state left
  // by an earlier test is cleared first, since both are static. The checkout methods are recorded
  // with an empty answer.
  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    RegisterBridgesBindings();
    PaymentManager::DestroyAll();
    PaymentManager::SetChannel(nullptr);
    TranslateApi::ResetForTests();
    java_.Record(GoogleCheckout::kBridgeClass, {"initSDK", "initProductList", "pay", "consumeProduct"});
    StartWithScripts("lua_bridges", {Script("UI/PayMent/PaymentProxy", kRecorder), Script("Picker", kRecorder)});
    Host_().LoadLuaBundle("lua_bridges");
    Host_().Initiate();
    // The recorder's note function inserts into the global Calls, so the table must exist before
    // the first bridge callback reaches a script.
    Run("Calls = {}");
  }
  void TearDown() override {
    PaymentManager::DestroyAll();
    PaymentManager::SetChannel(nullptr);
    TranslateApi::ResetForTests();
    OfflineNotifier::DeviceToken.clear();
    vtest::ScriptHostTest::TearDown();
  }
  // Reading also empties the list, so a second call in the same test sees just what was noted in
  // between.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    const engine::LuaTable calls = lua().GetTable("Calls");
    for (int i = 1; i <= calls.Length(); ++i) out.push_back(calls.Get(i).AsString());
    Run("Calls = {}");
    return out;
  }
  using Names = std::vector<std::string>;
  // The handlers registered by Record capture this object. It is a member, so it outlives
  // TearDown, and its destructor then resets the bridge.
  vtest::JavaRecorder java_;
};

// The act field selects the script method: act 4 with err 1 gives PaySuccess with pt, orderid and
// ext, and act 1 gives SetGooglePlayAvaiable with supportGP and perf. Act 2 without further fields
// and text that is not JSON reach no script method, so four answers leave two lines.
TEST_F(BridgesScriptTest, StoreAnswersReachThePaymentScriptByMethodName) {
  Run("PaymentManager.InitProductList('a,b')");
  engine::JavaBridge::PostAnswer("paymentmanager", "PaymentCallback",
                                 R"({"act": 4, "err": 1, "pt": "p", "orderid": "o", "ext": "e"})");
  engine::JavaBridge::PostAnswer("paymentmanager", "PaymentCallback", R"({"act": 1, "supportGP": true, "perf": 2})");
  engine::JavaBridge::PostAnswer("paymentmanager", "PaymentCallback", R"({"act": 2})");
  engine::JavaBridge::PostAnswer("paymentmanager", "PaymentCallback", "garbage");
  Frames(1);
  EXPECT_EQ(Calls(), (Names{"PaySuccess|p|o|e", "SetGooglePlayAvaiable|true|2"}));
}

// The closing bar in "PayFailed|-100|" is an empty second argument: note joins the name, -100 and
// "" with bars. Nothing may reach the Java side.
TEST_F(BridgesScriptTest, PayWithoutAChannelTellsAnExistingPaymentScriptMinus100) {
  PaymentManager::Initialize();
  Run("PaymentManager.Pay(1, 2, 'sku', 'order', 0.99, 10, 'name', 'ext', 0)");
  EXPECT_EQ(Calls(), Names{"PayFailed|-100|"});
  EXPECT_TRUE(java_.calls.empty());
}

// Two messages are sent but one line is expected, because an empty path is not passed on to the
// script.
TEST_F(BridgesScriptTest, APickedImagePathGoesToTheObjectsScript) {
  engine::GameObject* go = engine::GameObject::Create("Picker");
  auto* script = go->AddComponent<LuaBehaviour>();
  script->SetScript("Picker");
  go->AddComponent<ImageSelectProxy>();
  go->SendMessage("OnReceiveImagePath", std::string(""));
  go->SendMessage("OnReceiveImagePath", std::string("/pics/me.png"));
  EXPECT_EQ(Calls(), Names{"OnReceiveImagePath|/pics/me.png"});
}

// No frame runs before the list is read, so the login callback must fire within the call itself,
// here with an empty token.
TEST_F(BridgesScriptTest, ScriptsReachTheStaticFacades) {
  Run(R"(
    SocialNetworkConnector.LoginGameCenter(function(t) table.insert(Calls, "gc:" .. t) end)
    table.insert(Calls, TranslateApi.TK("hi", "654321.9876543210", ""))
    table.insert(Calls, tostring(ChannelErrors.NETWORK_ERROR))
    table.insert(Calls, tostring(PlatformUtilies.IsSupportRecord()))
    OfflineNotifier.DeviceToken = "tok"
  )");
  EXPECT_EQ(Calls(), (Names{"gc:", "987266.453491", "20001", "false"}));
  // The assignment in Lua has to land in the C++ static, which is why TearDown clears it.
  EXPECT_EQ(OfflineNotifier::DeviceToken, "tok");
}

// A script's due time far outside the clock's range is held at its edge, not wrapped.
TEST_F(BridgesScriptTest, NotificationDueTimesOutOfRangeKeepTheirSign) {
  // The fixture records just the checkout class, so the notification method needs its own handler
  // here.
  java_.Record(NotificationManager::kBridgeClass, {NotificationManager::kBridgeMethod});
  Run(R"(
    NotificationManager.NotificationMessage("late", "", 1e300, false, 1)
    NotificationManager.NotificationMessage("early", "", -1e300, false, 2)
  )");
  // Stops the test before the lambda below indexes calls that were not made.
  ASSERT_EQ(java_.calls.size(), 2u);
  // The bridge gets one JSON text as its first argument; tm is the due time in it. 1e300 lies far
  // beyond the 64-bit range, so the sign shows whether it was clamped or wrapped.
  const auto tm = [&](size_t i) { return nlohmann::json::parse(*java_.calls[i].args.at(0).As<std::string>())["tm"]; };
  EXPECT_GT(tm(0).get<int64_t>(), 0);
  EXPECT_LT(tm(1).get<int64_t>(), 0);
}

}  // namespace
