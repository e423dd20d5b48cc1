/*
 * Checks that registering the video types makes clips loadable from bytes and the player known by
 * name.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/assets/AssetTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoTypes.h"

namespace {

TEST(VideoTypes, BundlesLoadClipsByTypeAndTemplatesNameThePlayer) {
  // Has to come first: the lookups below find only what this registers.
  engine::RegisterVideoTypes();
  const engine::AssetTypeInfo* type = engine::AssetTypes::Find("video");
  ASSERT_NE(type, nullptr);
  engine::AssetLoadContext context;
  context.assetName = "ZEP";
  const std::string_view json = R"({"length": 4})";
  const auto loaded =
      type->load(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size()), context);
  const auto clip = engine::AssetCast<engine::VideoClip>(loaded.asset);
  ASSERT_NE(clip, nullptr) << loaded.error;
  // The name comes from the load context, since the JSON holds none.
  EXPECT_EQ(clip->name(), "ZEP");
  EXPECT_DOUBLE_EQ(clip->length(), 4.0);
  // With no audioTracks in the JSON the clip gets one track.
  EXPECT_EQ(clip->audioTrackCount(), 1);
  EXPECT_TRUE(engine::ComponentRegistry::Has("VideoPlayer"));
}

}  // namespace
