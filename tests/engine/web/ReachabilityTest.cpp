/*
 * Checks the network state that is set and read through static calls.
 */
#include "engine/web/Reachability.h"

#include <gtest/gtest.h>

using engine::NetworkReachability;
using engine::Reachability;

TEST(Reachability, DefaultsToLocalAreaNetworkAndKeepsWhatIsSet) {
  EXPECT_EQ(Reachability::Get(), NetworkReachability::ReachableViaLocalAreaNetwork);
  // The local network comes last, so the shared state ends at the default that the first check
  // expects.
  for (NetworkReachability value : {NetworkReachability::NotReachable,
                                    NetworkReachability::ReachableViaCarrierDataNetwork,
                                    NetworkReachability::ReachableViaLocalAreaNetwork}) {
    Reachability::Set(value);
    EXPECT_EQ(Reachability::Get(), value);
  }
}
