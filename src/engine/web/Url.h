#pragma once
// URL helpers: percent-encoding of query values and masking of secret query values for logs.
#include <string>
#include <string_view>

namespace engine {

class Url {
 public:
  // Percent-encodes every byte except the RFC 3986 unreserved ones (A-Z a-z 0-9 - . _ ~),
  // with upper-case hex digits, so the value cannot change the shape of the query.
  static std::string EscapeQueryValue(std::string_view value);

  // The URL with the value of every query parameter named `key` replaced by "***".
  // Names are compared exactly; the fragment and everything outside the query stay as they are.
  static std::string MaskQueryValue(std::string_view url, std::string_view key);
};

}  // namespace engine
