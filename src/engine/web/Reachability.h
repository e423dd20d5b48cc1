#pragma once
// The device's network reachability setting: set by the player and by tests, read by client code.
#include <cstdint>

namespace engine {

enum class NetworkReachability : uint8_t {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

class Reachability {
 public:
  // Readable from any thread; a desktop host reaches the network through its LAN by default.
  static NetworkReachability Get();
  static void Set(NetworkReachability value);
};

}  // namespace engine
