/*
 * Builds clips from a JSON description, turning each malformed input into a null result with an
 * error text that names the clip.
 */
#include "engine/video/VideoClip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

// The finite test comes first because std::max alone would let infinity through.
VideoClip::VideoClip(std::string name, double lengthSeconds, uint16_t audioTrackCount)
    : Asset(std::move(name)),
      length_(std::isfinite(lengthSeconds) ? std::max(lengthSeconds, 0.0) : 0.0),
      audioTrackCount_(audioTrackCount) {}

std::shared_ptr<VideoClip> VideoClip::FromJson(std::string name, std::string_view json, std::string& error) {
  // With exceptions turned off, a syntax error yields a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "video clip '" + name + "' is not a JSON object";
    return nullptr;
  }
  const auto length = doc.find("length");
  if (length == doc.end() || !length->is_number()) {
    error = "video clip '" + name + "' has no numeric \"length\"";
    return nullptr;
  }
  uint16_t tracks = 1;
  if (const auto it = doc.find("audioTracks"); it != doc.end()) {
    // Rejects negative and fractional counts. The limit is checked at 64 bits, before narrowing:
    // 65537 cast first would become 1.
    if (!it->is_number_unsigned() || it->get<uint64_t>() > 64) {
      error = "video clip '" + name + "' has a bad \"audioTracks\"";
      return nullptr;
    }
    tracks = static_cast<uint16_t>(it->get<uint64_t>());
  }
  return std::make_shared<VideoClip>(std::move(name), length->get<double>(), tracks);
}

}  // namespace engine
