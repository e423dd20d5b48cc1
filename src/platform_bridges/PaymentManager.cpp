/*
 * Carries purchases from the scripts to the store channel and the store's answers back to the
 * scripts. InitProductList creates the receiving object and the channel and gives the store the
 * object and method names to answer to. An answer then arrives in ReceiveMessage, is read into a
 * PaymentAnswer, mapped to a script call by ScriptCallFor and sent by Deliver. The instance and
 * the channel are static, and the channel outlives the object.
 */
#include "platform_bridges/PaymentManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "foundation/Logger.h"
#include "platform_bridges/GoogleCheckout.h"
#include "platform_bridges/JavaAnswerReader.h"

namespace {

// One flat list separated by semicolons: products a at 1.99 and b at 2.99 give "a;b", or
// "a;1.99;b;2.99" with prices.
std::string JoinSkus(const std::vector<PaymentAnswer::Product>& products, bool withPrices) {
  std::string joined;
  for (const PaymentAnswer::Product& p : products) {
    if (!joined.empty()) joined += ';';
    joined += p.sku;
    if (withPrices) joined += ';' + p.pri;
  }
  return joined;
}

engine::LuaValue ToLua(const PaymentScriptCall::Arg& arg) {
  return std::visit([](const auto& v) { return engine::LuaValue(v); }, arg);
}

}  // namespace

std::optional<PaymentAnswer> PaymentAnswer::Read(std::string_view json) {
  std::optional<nlohmann::json> object = JavaAnswerReader::Parse(json, "PaymentCallback");
  if (!object) return std::nullopt;
  const nlohmann::json& o = *object;
  PaymentAnswer a;
  a.act = JavaAnswerReader::Int(o, "act");
  a.pt = JavaAnswerReader::Text(o, "pt");
  a.orderid = JavaAnswerReader::Text(o, "orderid");
  a.err = JavaAnswerReader::Int(o, "err");
  a.ext = JavaAnswerReader::Text(o, "ext");
  a.supportGP = JavaAnswerReader::Bool(o, "supportGP");
  a.appsflyerId = JavaAnswerReader::Text(o, "appsflyerId");
  a.perf = JavaAnswerReader::Int(o, "perf");
  a.auth = JavaAnswerReader::Text(o, "auth");
  if (auto it = o.find("products"); it != o.end() && it->is_array()) {
    for (const nlohmann::json& p : *it) {
      // Array entries that are not objects are skipped; an entry without "sku" or "pri" is kept
      // with an empty text in that place.
      if (!p.is_object()) continue;
      a.products.push_back({JavaAnswerReader::Text(p, "sku"), JavaAnswerReader::Text(p, "pri")});
    }
  }
  return a;
}

// The module name is set here so that it is in place before LuaBehaviour::Awake runs.
PaymentManager::PaymentManager() { lua = kScriptModule; }

void PaymentManager::Awake() {
  instance = this;
  LuaBehaviour::Awake();
}

bool PaymentManager::ReceiveMessage(std::string_view method, const engine::MessageArg& arg) {
  if (method != kCallbackMethod) return LuaBehaviour::ReceiveMessage(method, arg);
  const std::string* text = std::get_if<std::string>(&arg);
  // An argument that is not a text becomes an empty one, which Read rejects with a warning; the
  // message still counts as handled.
  PaymentCallback(text != nullptr ? *text : std::string());
  return true;
}

void PaymentManager::Initialize() {
  if (instance) return;
  engine::GameObject* go = engine::GameObject::Create(kObjectName);
  engine::Object::DontDestroyOnLoad(go);
  instance = go->AddComponent<PaymentManager>();
}

void PaymentManager::DestroyAll() {
  if (PaymentManager* manager = instance.get()) engine::Object::Destroy(manager->gameObject());
  instance.Reset();
}

void PaymentManager::InitProductList(const std::string& products) {
  // The receiver is made before the store is contacted, so an answer finds an object to arrive at.
  Initialize();
  if (!channel) channel = std::make_unique<GoogleCheckout>();
  channel->InitializePayment(kObjectName, kCallbackMethod);
  channel->GetChannelProducts(products);
}

void PaymentManager::Pay(int64_t userId, int32_t gid, const std::string& productId, const std::string& orderId,
                         double price, int32_t mojo, const std::string& productName, const std::string& extData,
                         int32_t subscription) {
  if (!channel) {
    // Reports the same method and argument order as a failed purchase from the store, with
    // kNoChannel as the error. Without an instance nothing is reported.
    if (PaymentManager* manager = instance.get()) manager->Deliver({"PayFailed", {kNoChannel, std::string()}});
    return;
  }
  Bill bill;
  bill.userId = userId;
  bill.gid = gid;
  bill.mojo = mojo;
  bill.price = price;
  bill.OrderId = orderId;
  bill.ProductId = productId;
  bill.ProductName = productName;
  bill.ExtData = extData;
  bill.subscription = subscription;
  channel->ChannelPay(bill);
}

void PaymentManager::FinishPay(const std::string& productId) {
  if (channel) channel->ConfirmPay(productId);
}

std::optional<PaymentScriptCall> PaymentManager::ScriptCallFor(const PaymentAnswer& a) {
  // The kind of answer picks the method, and for kinds 4 and 5 "err" decides the outcome. With act
  // 4, err 1 gives PaySuccess, 11 gives PayPalSuccess and anything else PayFailed. A missing "err"
  // reads as 0 and so counts as a failure; a missing "act" reads as 0 and calls nothing.
  switch (a.act) {
    case 1:
      return PaymentScriptCall{"SetGooglePlayAvaiable", {a.supportGP, a.perf}};
    case 4:
      if (a.err == kPayPalSuccess) return PaymentScriptCall{"PayPalSuccess", {a.pt, a.orderid, a.auth, a.ext}};
      if (a.err == kSuccess) return PaymentScriptCall{"PaySuccess", {a.pt, a.orderid, a.ext}};
      return PaymentScriptCall{"PayFailed", {a.err, a.ext}};
    case 5:
      if (a.err != kSuccess) return PaymentScriptCall{"RestoreFailed", {a.ext}};
      return PaymentScriptCall{"RestoreCompleted", {JoinSkus(a.products, false)}};
    case 6:
      return PaymentScriptCall{"ShowQuitDialog", {a.ext}};
    case 100:
      return PaymentScriptCall{"UpdateLocalPrice", {JoinSkus(a.products, true)}};
    case 101:
      return PaymentScriptCall{"SetGoogleRefer", {a.ext, a.appsflyerId}};
    case 102:
      return PaymentScriptCall{"GetGoogleAdId", {a.ext}};
    default:
      return std::nullopt;
  }
}

void PaymentManager::PaymentCallback(std::string_view json) {
  std::optional<PaymentAnswer> answer = PaymentAnswer::Read(json);
  if (!answer) return;
  if (std::optional<PaymentScriptCall> call = ScriptCallFor(*answer)) Deliver(*call);
}

void PaymentManager::Deliver(const PaymentScriptCall& call) {
  // Four slots fit the longest call, PayPalSuccess; unused slots stay default values. A call with
  // a fifth argument needs this array, the loop limit and the CallMethod line extended together.
  engine::LuaValue args[4];
  for (size_t i = 0; i < call.args.size() && i < 4; ++i) args[i] = ToLua(call.args[i]);
  CallMethod(call.method, args[0], args[1], args[2], args[3]);
}
