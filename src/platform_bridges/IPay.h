#pragma once
// A store channel: what the payment service asks of the platform's store.
#include <string>

#include "platform_bridges/Bill.h"

class IPay {
 public:
  virtual ~IPay() = default;
  // The store answers as messages to methodName on the object objectName.
  virtual void InitializePayment(const std::string& objectName, const std::string& methodName) = 0;
  virtual void GetChannelProducts(const std::string& products) = 0;
  virtual void ChannelPay(const Bill& bill) = 0;
  virtual void ConfirmPay(const std::string& productId) = 0;
  virtual void RestoreCompletedTransactions() = 0;
};
