#pragma once
// The store channel of this platform: each operation is a static call on the Java class of the store bridge.
// Failures of the Java calls reach the caller.
#include <string>

#include "platform_bridges/IPay.h"

class GoogleCheckout : public IPay {
 public:
  static constexpr const char* kBridgeClass = "com.vantorplay.GoogleBridge";

  void InitializePayment(const std::string& objectName, const std::string& methodName) override;
  void GetChannelProducts(const std::string& products) override;
  void ChannelPay(const Bill& bill) override;
  void ConfirmPay(const std::string& productId) override;
  // The store restores by itself here.
  void RestoreCompletedTransactions() override {}
};
