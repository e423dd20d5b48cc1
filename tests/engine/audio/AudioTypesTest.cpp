/*
 * Registers the audio types and checks what this makes available by name: an asset type called
 * Audio, whose loader turns a JSON description into a clip, and the two audio components.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/assets/AssetTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/ComponentRegistry.h"

namespace {

// The span only views the text and copies nothing, so the text must outlive it; the callers pass
// string literals, which do.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(AudioTypes, BundlesLoadClipsByTypeAndTemplatesNameTheComponents) {
  engine::RegisterAudioTypes();
  const engine::AssetTypeInfo* type = engine::AssetTypes::Find("Audio");
  ASSERT_NE(type, nullptr);
  engine::AssetLoadContext context;
  // The description holds no name: the clip takes it from this context, and so does the error text
  // for bad data.
  context.assetName = "click";
  const auto loaded = type->load(Bytes(R"({"length": 0.5})"), context);
  const auto clip = engine::AssetCast<engine::AudioClip>(loaded.asset);
  ASSERT_NE(clip, nullptr) << loaded.error;
  EXPECT_EQ(clip->name(), "click");
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);

  const auto bad = type->load(Bytes("RIFF...."), context);
  EXPECT_EQ(bad.asset, nullptr);
  EXPECT_NE(bad.error.find("click"), std::string::npos);
  EXPECT_TRUE(engine::ComponentRegistry::Has("AudioSource"));
  EXPECT_TRUE(engine::ComponentRegistry::Has("AudioListener"));
}

}  // namespace
