/*
 * Holds one process-wide atomic value that Get loads and Set stores, so threads share it without a
 * lock.
 */
#include "engine/web/Reachability.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<NetworkReachability> gReachability{NetworkReachability::ReachableViaLocalAreaNetwork};

}  // namespace

NetworkReachability Reachability::Get() { return gReachability.load(std::memory_order_acquire); }

void Reachability::Set(NetworkReachability value) { gReachability.store(value, std::memory_order_release); }

}  // namespace engine
