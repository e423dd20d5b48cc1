/*
 * Connects the video classes to the asset and component registries; the loader passes a file's
 * bytes to VideoClip::FromJson and turns its result into a load result.
 */
#include "engine/video/VideoTypes.h"

#include <string>

#include "engine/assets/AssetTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"

namespace engine {

void RegisterVideoTypes() {
  static bool done = false;
  if (done) return;
  // Later calls return early, so neither type is registered twice.
  done = true;
  AssetTypes::Register(
      "video", VideoClip::StaticClass(), [](std::span<const uint8_t> bytes, const AssetLoadContext& context) {
        std::string error;
        // The bytes carry no terminating zero, so the view is given their size explicitly.
        auto clip =
            VideoClip::FromJson(std::string(context.assetName),
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
        return clip != nullptr ? AssetLoadResult{clip, {}} : AssetLoadResult::Fail(error);
      });
  ComponentRegistry::Register<VideoPlayer>("VideoPlayer");
}

}  // namespace engine
