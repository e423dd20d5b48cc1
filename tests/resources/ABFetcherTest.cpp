#include "resources/ABFetcher.h"

#include <gtest/gtest.h>

#include "resources/FullManifest.h"

using Vantor::AssetsRes::FullManifest;

TEST(ABFetcher, FindDependencyCycleFollowsRecordsAndIgnoresMissingOnes) {
  auto m = FullManifest::ReadFromString(
      "a==0=x=b,missing=1=h==H\n"
      "b==0=y=c=1=h==H\n"
      "c==0=z==1=h==H\n"
      "d==0=w=c,b=1=h==H\n");
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->FindDependencyCycle(*m->Get("a")).empty());
  EXPECT_TRUE(m->FindDependencyCycle(*m->Get("d")).empty());  // diamond, not a loop

  auto replacement = AB::Parse("c==0=z=A=1=h==H");
  EXPECT_EQ(m->FindDependencyCycle(*replacement), (std::vector<std::string>{"c", "a", "b", "c"}));
  EXPECT_EQ(DescribeCycle({"c", "a", "b", "c"}), "c -> a -> b -> c");
  auto self = AB::Parse("s==0=z=S=1=h==H");
  EXPECT_EQ(m->FindDependencyCycle(*self).size(), 2u);
}
