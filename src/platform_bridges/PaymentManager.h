#pragma once
// The store service: the scripts' purchase operations, the store channel behind them, and the script-bound
// component on the persistent object "paymentmanager" that turns the store's JSON answers into script calls
// (module "UI/PayMent/PaymentProxy"). A restart of the client destroys the object; the channel stays.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"
#include "platform_bridges/IPay.h"
#include "script_host/LuaBehaviour.h"

// One answer of the store bridge, read from its JSON text.
struct PaymentAnswer {
  struct Product {
    std::string sku;
    std::string pri;  // the localised price
  };
  int32_t act = 0;
  std::string pt;
  std::string orderid;
  int32_t err = 0;
  std::string ext;
  bool supportGP = false;
  std::string appsflyerId;
  std::vector<Product> products;
  int32_t perf = 0;
  std::string auth;

  // None for text that is not a JSON object.
  static std::optional<PaymentAnswer> Read(std::string_view json);
};

// A script method and its arguments.
struct PaymentScriptCall {
  using Arg = std::variant<bool, int32_t, std::string>;
  std::string method;
  std::vector<Arg> args;
  bool operator==(const PaymentScriptCall&) const = default;
};

class PaymentManager : public LuaBehaviour {
 public:
  static constexpr const char* kObjectName = "paymentmanager";
  static constexpr const char* kCallbackMethod = "PaymentCallback";
  static constexpr const char* kScriptModule = "UI/PayMent/PaymentProxy";
  static constexpr int32_t kSuccess = 1;
  static constexpr int32_t kPayPalSuccess = 11;
  static constexpr int32_t kNoChannel = -100;

  PaymentManager();
  ~PaymentManager() override = default;

  // Script operations.
  // Makes the payment object and the channel when missing, then initialises the store and asks for the
  // products (a text agreed between the scripts and the Java layer, passed on unchanged).
  static void InitProductList(const std::string& products);
  static void Pay(int64_t userId, int32_t gid, const std::string& productId, const std::string& orderId, double price,
                  int32_t mojo, const std::string& productName, const std::string& extData, int32_t subscription);
  // Consumes the bought product in the store; nothing before the channel exists.
  static void FinishPay(const std::string& productId);
  // Accepted and ignored on this platform.
  static void CheckAppStore(bool) {}
  static void WXPay(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&) {}
  static void RestoreCompletedTransactions() {}

  // Client side: makes the persistent object "paymentmanager" with this component, once.
  static void Initialize();
  // Destroys the payment object and forgets the instance; the store channel stays. Nothing without one.
  static void DestroyAll();

  static PaymentManager* Instance() { return instance.get(); }
  // The store channel, or null before the first InitProductList.
  static IPay* Channel() { return channel.get(); }
  // Replaces the store channel (tests).
  static void SetChannel(std::unique_ptr<IPay> replacement) { channel = std::move(replacement); }

  // The store's answer (message "PaymentCallback"): calls the script method it stands for.
  void PaymentCallback(std::string_view json);
  // The script call an answer stands for; none for the kinds that call nothing.
  static std::optional<PaymentScriptCall> ScriptCallFor(const PaymentAnswer& answer);

  void Awake() override;
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;

 private:
  void Deliver(const PaymentScriptCall& call);

  static inline engine::Ref<PaymentManager> instance;
  static inline std::unique_ptr<IPay> channel;
};
