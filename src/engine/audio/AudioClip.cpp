/*
 * Models the loading of a sound as a small state machine on the frame counter. LoadAudioData
 * either goes straight to Loaded or notes the frame at which the load will be done. loadState
 * turns Loading into Loaded when it is asked at or after that frame, so a clip needs no update of
 * its own.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"

namespace engine {
namespace {

// A value of another type counts as missing: "loadInBackground": 1 gives the fallback.
bool ReadBool(const nlohmann::json& doc, const char* key, bool fallback) {
  const auto it = doc.find(key);
  return it != doc.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

const char* AudioDataLoadStateName(AudioDataLoadState state) {
  switch (state) {
    case AudioDataLoadState::Unloaded: return "Unloaded";
    case AudioDataLoadState::Loading: return "Loading";
    case AudioDataLoadState::Loaded: return "Loaded";
    case AudioDataLoadState::Failed: return "Failed";
  }
  return "Unknown";
}

// std::max would let NaN through, as NaN compares false with 0, so finiteness is tested first.
AudioClip::AudioClip(std::string name, float lengthSeconds)
    : Asset(std::move(name)), length_(std::isfinite(lengthSeconds) ? std::max(lengthSeconds, 0.0f) : 0.0f) {}

void AudioClip::SetLoadInBackground(bool background, int loadFrames) {
  loadInBackground_ = background;
  loadFrames_ = std::max(loadFrames, 1);
}

// The change happens on reading, hence the mutable state_. Asked for in frame 10 with loadFrames_
// 1, the data reads Loading in frame 10 and Loaded from frame 11.
AudioDataLoadState AudioClip::loadState() const {
  if (state_ == AudioDataLoadState::Loading) {
    const int64_t now = Time::frameCount();
    // A clock reset (tests) leaves the frame count below the request: the load is done.
    if (now >= readyFrame_ || now < askedFrame_) state_ = AudioDataLoadState::Loaded;
  }
  return state_;
}

bool AudioClip::LoadAudioData() {
  const AudioDataLoadState state = loadState();
  // A load under way is left alone; asking again would push readyFrame_ back.
  if (state == AudioDataLoadState::Loaded || state == AudioDataLoadState::Loading) return true;
  // Only a new load meets this mark: a clip already Loaded stays so until it is unloaded. A Failed
  // clip comes through here again, so it can load once the mark is cleared.
  if (unreadable_) {
    state_ = AudioDataLoadState::Failed;
    return false;
  }
  if (!loadInBackground_) {
    state_ = AudioDataLoadState::Loaded;
    return true;
  }
  askedFrame_ = Time::frameCount();
  readyFrame_ = askedFrame_ + loadFrames_;
  state_ = AudioDataLoadState::Loading;
  return true;
}

bool AudioClip::UnloadAudioData() {
  state_ = AudioDataLoadState::Unloaded;
  return true;
}

std::shared_ptr<AudioClip> AudioClip::FromJson(std::string name, std::string_view json, std::string& error) {
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "audio clip '" + name + "' is not a JSON object";
    return nullptr;
  }
  const auto length = doc.find("length");
  if (length == doc.end() || !length->is_number()) {
    error = "audio clip '" + name + "' has no numeric \"length\"";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(std::move(name), length->get<float>());
  // Must come before the preload, which picks the immediate or the delayed path by this flag.
  clip->SetLoadInBackground(ReadBool(doc, "loadInBackground", false));
  if (ReadBool(doc, "preloadAudioData", true)) clip->LoadAudioData();
  return clip;
}

}  // namespace engine
