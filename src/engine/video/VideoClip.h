#pragma once
// A video asset: its name, its length in seconds and its number of audio tracks. Nothing is decoded.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class VideoClip : public Asset {
 public:
  VANTOR_ASSET_CLASS(VideoClip, Asset)

  // Negative or non-finite lengths become 0.
  VideoClip(std::string name, double lengthSeconds, uint16_t audioTrackCount = 1);

  double length() const { return length_; }
  uint16_t audioTrackCount() const { return audioTrackCount_; }

  // Reads a clip description: {"length": seconds, "audioTracks": count (default 1)}. Null with the
  // reason in `error`.
  static std::shared_ptr<VideoClip> FromJson(std::string name, std::string_view json, std::string& error);

 private:
  double length_ = 0.0;
  uint16_t audioTrackCount_ = 1;
};

}  // namespace engine
