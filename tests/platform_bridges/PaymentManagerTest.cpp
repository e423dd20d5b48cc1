/*
 * Covers both directions of the payment bridge. Inbound, a JSON answer is read into a
 * PaymentAnswer, which ScriptCallFor turns into a script method name with arguments, or into
 * nothing. Outbound, PaymentManager passes its requests through a channel to the store's Java
 * methods, which a recorder replaces here. The scene object and the channel are static state with
 * separate lifetimes, so the fixture clears both around each test. InitProductList has to run
 * before Pay or FinishPay can reach the store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "platform_bridges/Bill.h"
#include "platform_bridges/BridgeTestSupport.h"
#include "platform_bridges/GoogleCheckout.h"
#include "platform_bridges/PaymentManager.h"
#include "support/EngineTest.h"

using engine::JavaArgs;

namespace {

using Call = PaymentScriptCall;
using Names = std::vector<std::string>;

// Both stages can give nullopt, so unreadable JSON and an answer without a script call look the
// same here. The rows that expect nullopt hold valid JSON, and unreadable text is tested on Read
// itself.
std::optional<Call> CallFor(const std::string& json) {
  std::optional<PaymentAnswer> answer = PaymentAnswer::Read(json);
  if (!answer) return std::nullopt;
  return PaymentManager::ScriptCallFor(*answer);
}

TEST(PaymentAnswerTest, EachAnswerKindCallsItsScriptMethodWithItsArguments) {
  // The same two products are flattened in two ways: a restore joins the skus to "A;B", a price
  // update alternates sku and price to "A;0.99;B;1.99".
  const std::string products = R"("products": [{"sku": "A", "pri": "0.99"}, {"sku": "B", "pri": "1.99"}])";
  struct Case {
    std::string json;
    std::optional<Call> expected;
  };
  // "act" selects the kind of answer and "err" the outcome within it. For act 4, err 11 gives
  // PayPalSuccess with the auth text, err 1 gives PaySuccess without it, and err 7 gives PayFailed
  // with the code itself. A restore with an empty product list still calls the script, with an
  // empty text.
  const std::vector<Case> cases = {
      {R"({"act": 1, "supportGP": true, "perf": 3})", Call{"SetGooglePlayAvaiable", {true, 3}}},
      {R"({"act": 2, "err": 1})", std::nullopt},
      {R"({"act": 3})", std::nullopt},
      {R"({"act": 4, "err": 11, "pt": "p", "orderid": "o", "auth": "a", "ext": "e"})",
       Call{"PayPalSuccess", {std::string("p"), std::string("o"), std::string("a"), std::string("e")}}},
      {R"({"act": 4, "err": 1, "pt": "p", "orderid": "o", "ext": "e"})",
       Call{"PaySuccess", {std::string("p"), std::string("o"), std::string("e")}}},
      {R"({"act": 4, "err": 7, "ext": "e"})", Call{"PayFailed", {7, std::string("e")}}},
      {R"({"act": 5, "err": 2, "ext": "e"})", Call{"RestoreFailed", {std::string("e")}}},
      {R"({"act": 5, "err": 1, )" + products + "}", Call{"RestoreCompleted", {std::string("A;B")}}},
      {R"({"act": 5, "err": 1, "products": []})", Call{"RestoreCompleted", {std::string()}}},
      {R"({"act": 6, "ext": "bye"})", Call{"ShowQuitDialog", {std::string("bye")}}},
      {R"({"act": 100, )" + products + "}", Call{"UpdateLocalPrice", {std::string("A;0.99;B;1.99")}}},
      {R"({"act": 101, "ext": "r", "appsflyerId": "af"})",
       Call{"SetGoogleRefer", {std::string("r"), std::string("af")}}},
      {R"({"act": 102, "ext": "ad"})", Call{"GetGoogleAdId", {std::string("ad")}}},
      {R"({"act": 77})", std::nullopt},
  };
  // The JSON is printed on a mismatch, since a bare line number would not tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(CallFor(c.json), c.expected) << c.json;
}

TEST(PaymentAnswerTest, UnknownKeysAreIgnoredAndMissingOrMistypedOnesTakeTheirDefaults) {
  std::optional<PaymentAnswer> a =
      PaymentAnswer::Read(R"({"act": 4, "err": "1", "ext": 5, "new": [1, 2], "products": [7, {"sku": "A"}]})");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->act, 4);
  // The text "1" is not converted to a number. The default 0 matters for act 4: 1 would announce a
  // successful payment, while 0 ends in PayFailed.
  EXPECT_EQ(a->err, 0);
  EXPECT_EQ(a->ext, "");
  EXPECT_FALSE(a->supportGP);
  // The entry 7 is not an object and is skipped; the sku-only entry stays, with an empty price.
  ASSERT_EQ(a->products.size(), 1u);
  EXPECT_EQ(a->products[0].sku, "A");
  EXPECT_EQ(a->products[0].pri, "");
  // Failure code 0 with empty ext.
  EXPECT_EQ(PaymentManager::ScriptCallFor(*a), (Call{"PayFailed", {0, std::string()}}));

  // Text that does not parse and valid JSON whose top level is not an object are both refused as a
  // whole, unlike a single bad field.
  EXPECT_FALSE(PaymentAnswer::Read("not json").has_value());
  EXPECT_FALSE(PaymentAnswer::Read("[1, 2]").has_value());
}

TEST(BillTest, TextIsUserGidOrderAndPrice) {
  Bill bill;
  // Larger than 4294967295, so an id narrowed to 32 bits on its way into the text would show.
  bill.userId = 9000000001;
  bill.gid = 3;
  bill.OrderId = "ord-1";
  bill.price = 0.99;
  EXPECT_EQ(bill.ToString(), "9000000001:3:ord-1:0.99");
}

class PaymentManagerTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PaymentManager::DestroyAll();
    // Needed besides DestroyAll(), which removes the object but leaves the channel in place; a
    // leftover channel would let Pay reach the store in the test that expects silence.
    PaymentManager::SetChannel(nullptr);
    java_.Record(GoogleCheckout::kBridgeClass, {"initSDK", "initProductList", "pay", "consumeProduct"});
  }
  void TearDown() override {
    PaymentManager::DestroyAll();
    PaymentManager::SetChannel(nullptr);
    EngineTest::TearDown();
  }
  vtest::JavaRecorder java_;
};

TEST_F(PaymentManagerTest, InitProductListMakesTheObjectAndChannelOnceAndInitialisesTheStoreEachTime) {
  PaymentManager::InitProductList("sku1,sku2");
  engine::GameObject* object = engine::GameObject::Find("paymentmanager");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetComponent<PaymentManager>(), nullptr);
  IPay* channel = PaymentManager::Channel();
  ASSERT_NE(channel, nullptr);

  // The second call reuses the object and the channel but runs initSDK and initProductList again,
  // which makes four recorded calls in all.
  PaymentManager::InitProductList("sku3");
  EXPECT_EQ(PaymentManager::Channel(), channel);
  EXPECT_EQ(engine::GameObject::Find("paymentmanager"), object);
  EXPECT_EQ(java_.Methods(), (Names{"initSDK", "initProductList", "initSDK", "initProductList"}));
  // The store is told the object name and the method name to answer to, so renaming either breaks
  // the way back for its answers.
  EXPECT_EQ(java_.calls[0].args, (JavaArgs{"paymentmanager", "PaymentCallback"}));
  EXPECT_EQ(java_.calls[1].args, JavaArgs{"sku1,sku2"});
}

TEST_F(PaymentManagerTest, PayAndFinishPayReachTheStoreWithOrderProductAndSubscription) {
  PaymentManager::InitProductList("x");
  java_.calls.clear();
  // Of the nine arguments, the bridge gets the order, the product and the subscription value. The
  // order comes first there, although Pay takes the product first.
  PaymentManager::Pay(42, 1, "gem_pack", "order-7", 4.99, 100, "Gems", "ext", 1);
  PaymentManager::FinishPay("gem_pack");
  ASSERT_EQ(java_.Methods(), (Names{"pay", "consumeProduct"}));
  EXPECT_EQ(java_.calls[0].args, (JavaArgs{"order-7", "gem_pack", 1}));
  EXPECT_EQ(java_.calls[1].args, JavaArgs{"gem_pack"});
}

TEST_F(PaymentManagerTest, WithoutAChannelPayAndFinishPayCallNothing) {
  // SetUp left no channel, and Pay does not create one: neither a bridge call nor the scene object
  // may appear.
  PaymentManager::Pay(42, 1, "gem_pack", "order-7", 4.99, 100, "Gems", "ext", 0);
  PaymentManager::FinishPay("gem_pack");
  EXPECT_TRUE(java_.calls.empty());
  EXPECT_EQ(engine::GameObject::Find("paymentmanager"), nullptr);
}

TEST_F(PaymentManagerTest, DestroyAllTakesTheObjectButKeepsTheChannelAndTheNextInitMakesItAgain) {
  PaymentManager::InitProductList("x");
  IPay* channel = PaymentManager::Channel();
  PaymentManager::DestroyAll();
  // The object is looked up after a frame has passed, which gives the destruction time to
  // complete.
  Frames(1);
  EXPECT_EQ(engine::GameObject::Find("paymentmanager"), nullptr);
  EXPECT_EQ(PaymentManager::Instance(), nullptr);
  // The very same channel survives, so the next InitProductList only has to make the object again.
  EXPECT_EQ(PaymentManager::Channel(), channel);

  PaymentManager::InitProductList("x");
  EXPECT_NE(engine::GameObject::Find("paymentmanager"), nullptr);
  EXPECT_EQ(PaymentManager::Channel(), channel);
}

}  // namespace
