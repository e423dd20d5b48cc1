#pragma once
// Asynchronous host-name resolution with the system resolver on an I/O thread of the pool.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class AddressFamily : uint8_t { InterNetwork, InterNetworkV6 };

struct IpAddress {
  AddressFamily family = AddressFamily::InterNetwork;
  std::string text;  // numeric form, "127.0.0.1" or "::1"
};

struct DnsResult {
  std::string host;
  std::vector<IpAddress> addresses;  // in the resolver's order, without repeats
  std::string error;                 // empty on success

  bool ok() const { return error.empty() && !addresses.empty(); }
  // The family of the first address, the one a caller would connect to.
  std::optional<AddressFamily> firstFamily() const {
    if (addresses.empty()) return std::nullopt;
    return addresses.front().family;
  }
};

class Dns {
 public:
  // Runs on the resolving thread; the caller decides how to reach its own thread (a flag, a queue).
  using Callback = std::function<void(const DnsResult&)>;

  // Queues a lookup of IPv4 and IPv6 addresses. The callback runs exactly once, with an error text
  // when the name does not resolve (on the calling thread when the pool is already shut down).
  static void Resolve(std::string host, Callback callback);
};

}  // namespace engine
