#include "platform_bridges/Bill.h"

#include <charconv>

std::string Bill::ToString() const {
  // The shortest text that reads back as the same price ("0.99", not "0.98999999999999999").
  char price_text[32];
  const auto end = std::to_chars(price_text, price_text + sizeof price_text, price).ptr;
  return std::to_string(userId) + ":" + std::to_string(gid) + ":" + OrderId + ":" + std::string(price_text, end);
}
