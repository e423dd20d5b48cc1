/*
 * Ties the audio classes to the asset loader and the component registry, so that both can make
 * them by name; calls after the first do nothing.
 */
#include "engine/audio/AudioTypes.h"

#include <string>

#include "engine/assets/AssetTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterAudioTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  AssetTypes::Register(
      "audio", AudioClip::StaticClass(), [](std::span<const uint8_t> bytes, const AssetLoadContext& context) {
        std::string error;
        // The JSON is parsed through a view of the loaded bytes, without copying them first. A
        // null clip becomes a failed load that carries the reason FromJson wrote.
        auto clip =
            AudioClip::FromJson(std::string(context.assetName),
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
        return clip != nullptr ? AssetLoadResult{clip, {}} : AssetLoadResult::Fail(error);
      });
  ComponentRegistry::Register<AudioSource>("AudioSource");
  ComponentRegistry::Register<AudioListener>("AudioListener");
}

}  // namespace engine
