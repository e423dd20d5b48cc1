#pragma once
// A sound asset: its name, its length in seconds and the load state of its audio data. Nothing is
// decoded here; loading is a state change, done at once or (loadInBackground) a frame later.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

enum class AudioDataLoadState : uint8_t { Unloaded, Loading, Loaded, Failed };

const char* AudioDataLoadStateName(AudioDataLoadState state);

class AudioClip : public Asset {
 public:
  VANTOR_ASSET_CLASS(AudioClip, Asset)

  // Negative or non-finite lengths become 0.
  AudioClip(std::string name, float lengthSeconds);

  float length() const { return length_; }

  // A background load finishes `loadFrames` frames after it was asked for (at least 1).
  bool loadInBackground() const { return loadInBackground_; }
  void SetLoadInBackground(bool background, int loadFrames = 1);

  AudioDataLoadState loadState() const;
  // Starts loading (or loads at once); true unless the data cannot be read, which fails the clip.
  bool LoadAudioData();
  // Back to Unloaded; a load under way is dropped.
  bool UnloadAudioData();

  // Marks the data unreadable: the next load fails (a corrupt clip; tests use it).
  void SetDataUnreadable(bool unreadable) { unreadable_ = unreadable; }

  // Reads a clip description: {"length": seconds, "loadInBackground": bool, "preloadAudioData": bool
  // (default true: the data is loaded with the asset)}. Null with the reason in `error`.
  static std::shared_ptr<AudioClip> FromJson(std::string name, std::string_view json, std::string& error);

 private:
  float length_ = 0.0f;
  bool loadInBackground_ = false;
  int loadFrames_ = 1;
  bool unreadable_ = false;
  mutable AudioDataLoadState state_ = AudioDataLoadState::Unloaded;
  int64_t readyFrame_ = 0;  // frame at which a background load is done
  int64_t askedFrame_ = 0;
};

}  // namespace engine
