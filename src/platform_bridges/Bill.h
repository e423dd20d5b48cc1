#pragma once
// One purchase order as the scripts give it to the store channel.
#include <cstdint>
#include <string>

class Bill {
 public:
  int64_t userId = 0;
  int32_t gid = 0;
  int32_t mojo = 0;
  double price = 0;
  std::string OrderId;
  std::string ProductId;
  std::string ProductName;
  std::string ExtData;
  // Messenger-payment fields; this client leaves them empty.
  std::string partnerId;
  std::string prepayId;
  std::string nonceStr;
  std::string timeStamp;
  std::string sign;
  int32_t subscription = 0;

  // "userId:gid:OrderId:price".
  std::string ToString() const;
};
