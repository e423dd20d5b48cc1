#pragma once
// The client's sound service: the looped and one-shot audio sources it plays by name on its child object
// "Sound", the clips it has loaded, its fades and the background-music playlist. Trimmed before every scene
// change (the current music track stays) and cleared when the client restarts. Main thread only.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "sound/QueueMusic.h"

class SoundManager : public engine::Behaviour {
 public:
  // The component constructed last, until it goes; null when there is none.
  static SoundManager* Instance() { return instance; }

  SoundManager();
  ~SoundManager() override;

  // Volume of the music tracks.
  float BkVolumn = 0.6f;
  // Gates Play and Warm; switching it off trims the sources (ClearLoopsAndStopped).
  bool SoundEnable() const { return soundEnable_; }
  void SetSoundEnable(bool enable);
  // Gates the playlist: off pauses it, on starts it again from its first track.
  bool MusicEnable() const { return musicEnable_; }
  void SetMusicEnable(bool enable);

  // The child object that carries every source of the service.
  engine::Ref<engine::GameObject> soundRoot;
  std::unique_ptr<Vantor::Sound::QueueMusic> musicQueue;
  // Clips by exact name.
  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> clipCache;
  // The looped source of each name (an entry may hold none: a second loop of the name is still refused).
  std::unordered_map<std::string, engine::Ref<engine::AudioSource>> loopSources;
  // The one-shot sources of each name, oldest first.
  std::unordered_map<std::string, std::deque<engine::Ref<engine::AudioSource>>> oneShotSources;

  // Script operations.
  void Play(const std::string& name, bool loop, float volume, bool single);
  // Loads and caches the clip ahead of its first play.
  void Warm(const std::string& name);
  // The first one-shot of the name still playing (stopped ones ahead of it are dropped), else its loop.
  engine::AudioSource* GetSound(const std::string& name);
  // Destroys the name's sources and unloads its clip's data (the clip stays cached).
  void Stop(const std::string& name);
  void PlayBkMusic(const std::string& name, float gap);
  void PlayBkMusic2(const std::string& name1, const std::string& name2, float gap, bool shuffle);
  void StopBkMusic();
  // Destroys every source, empties the clip cache and stops the playlist.
  void Clear();
  // Before a scene change: destroys the looped sources and, in every one-shot queue, the stopped sources
  // ahead of the first one still playing; queues left empty go. The current music track is kept.
  void ClearLoopsAndStopped();

  // For the playlist. A one-shot is refused (none) when the oldest source of the name started less than
  // 0.1 s ago, or, with `single`, while it plays; a loop when the name has one.
  engine::AudioSource* PlayInternal(const std::string& name, bool loop, float volume, bool single);
  // Lowers the volume of GetSound(name) by 1.0 per second, then stops the name.
  engine::RoutineHandle FadeOut(const std::string& name);

  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::AudioClip> GetClip(const std::string& name);
  engine::AudioSource* StartSource(float volume, bool loop, const std::shared_ptr<engine::AudioClip>& clip);
  engine::AudioSource* CreateSource(float volume, bool loop, const std::shared_ptr<engine::AudioClip>& clip);
  engine::Routine WaitPlay(engine::Ref<engine::AudioSource> source, std::shared_ptr<engine::AudioClip> clip);
  engine::Routine FadeOutInternal(std::string name);
  void UnloadClipData(const std::string& name);
  engine::GameObject* EnsureSoundRoot();
  // Stops the source, clears its clip and destroys the component; nothing for none.
  static void DestroySource(engine::AudioSource* source);

  bool soundEnable_ = true;
  bool musicEnable_ = true;
  static inline SoundManager* instance = nullptr;
};
