/*
 * Checks how a flat list of image names is cut into groups of frames. The fixture fills a registry
 * with f0 to f6 and installs it as the static lookup of ImageRes, from which ImageResGroup gets
 * its images. TearDown removes the lookup, because the lambda refers to the fixture object.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/log/LogCapture.h"
#include "resources/ImageResGroup.h"
#include "support/ClientLog.h"

namespace {

class ImageResGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"f0", "f1", "f2", "f3", "f4", "f5", "f6"})
      registry_[name] = std::make_shared<ImageRes>(name, 1, 1, false, false);
    ImageRes::SetLookup([this](std::string_view name) -> std::shared_ptr<ImageRes> {
      auto it = registry_.find(name);
      return it == registry_.end() ? nullptr : it->second;
    });
  }
  void TearDown() override { ImageRes::SetLookup(nullptr); }

  std::map<std::string, std::shared_ptr<ImageRes>, std::less<>> registry_;
};

// Seven names in three groups give 7 / 3 = 2 frames each, cut to a whole number.
TEST_F(ImageResGroupTest, NamesAreCutIntoEqualConsecutiveLists) {
  ImageResGroup group({"f0", "f1", "f2", "f3", "f4", "f5", "f6"}, 3);
  EXPECT_EQ(group.Groups, 3);
  EXPECT_EQ(group.Frames, 2);
  ASSERT_EQ(group.Res.size(), 3u);
  const char* expected[3][2] = {{"f0", "f1"}, {"f2", "f3"}, {"f4", "f5"}};  // f6 is left out
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(group.Res[i].size(), 2u);
    for (size_t k = 0; k < 2; ++k) EXPECT_EQ(group.Res[i][k], registry_[expected[i][k]]) << i << "," << k;
  }
}

// Names are matched exactly, so F2 does not find f2. A missing image keeps its place as a null
// entry, which leaves f3 at index 1 of its list.
TEST_F(ImageResGroupTest, UnregisteredNamesLeaveEmptyEntries) {
  ImageResGroup group({"f0", "nope", "F2", "f3"}, 2);
  ASSERT_EQ(group.Res.size(), 2u);
  EXPECT_EQ(group.Res[0][0], registry_["f0"]);
  EXPECT_EQ(group.Res[0][1], nullptr);
  EXPECT_EQ(group.Res[1][0], nullptr);
  EXPECT_EQ(group.Res[1][1], registry_["f3"]);
}

TEST_F(ImageResGroupTest, FewNamesOrNoGroups) {
  // 2 / 3 gives no frames, yet the three lists are still made, so code that walks Groups finds an
  // empty list for each.
  ImageResGroup short_({"f0", "f1"}, 3);
  EXPECT_EQ(short_.Groups, 3);
  EXPECT_EQ(short_.Frames, 0);
  ASSERT_EQ(short_.Res.size(), 3u);
  for (const auto& list : short_.Res) EXPECT_TRUE(list.empty());

  ImageResGroup none({"f0", "f1"}, 0);
  EXPECT_EQ(none.Groups, 0);
  EXPECT_EQ(none.Frames, 0);
  EXPECT_TRUE(none.Res.empty());

  engine::LogCapture log;
  ImageResGroup negative({"f0"}, -2);
  EXPECT_EQ(negative.Groups, 0);
  EXPECT_EQ(negative.Frames, 0);
  EXPECT_TRUE(negative.Res.empty());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("negative group count"));

  // One above the limit is refused outright and not cut down to the limit.
  ImageResGroup huge({"f0"}, ImageResGroup::kMaxGroups + 1);
  EXPECT_EQ(huge.Groups, 0);
  EXPECT_TRUE(huge.Res.empty());
}

}  // namespace
