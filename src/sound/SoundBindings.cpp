/*
 * Publishes the sound service and its audio sources to Lua. Registration only queues the binding
 * function, which later fills the registry with two classes, both based on engine::Behaviour.
 * Scripts reach the manager through its static Instance property and then work with sounds by name
 * or through a returned source.
 */
#include "sound/SoundBindings.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "sound/SoundManager.h"

void RegisterSoundBindings() { engine::LuaBindings::Add(engine::LuaBindingSet::Client, &BindSoundClasses); }

void BindSoundClasses(engine::LuaRegistry& r) {
  using engine::AudioSource;
  // What the scripts do with a sound they got back: read its state, change its volume, stop it.
  r.BindClass<AudioSource, engine::Behaviour>("AudioSource")
      .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
      .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
      .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
      .Property("isPlaying", &AudioSource::isPlaying)
      .Property("time", &AudioSource::time, &AudioSource::SetTime)
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);

  // BkVolumn is bound as a plain field, so writing it touches no playing source; the playlist
  // reads it when it starts a track, and a change is heard from the next one. SoundEnable and
  // MusicEnable go through setters, because switching them also clears sounds or pauses and
  // resumes the playlist.
  r.BindClass<SoundManager, engine::Behaviour>("SoundManager")
      .StaticProperty("Instance", [] { return SoundManager::Instance(); })
      .Property("BkVolumn", &SoundManager::BkVolumn, &SoundManager::BkVolumn)
      .Property("SoundEnable", &SoundManager::SoundEnable, &SoundManager::SetSoundEnable)
      .Property("MusicEnable", &SoundManager::MusicEnable, &SoundManager::SetMusicEnable)
      .Method("Play", &SoundManager::Play)
      .Method("Warm", &SoundManager::Warm)
      .Method("GetSound", &SoundManager::GetSound)
      .Method("Stop", &SoundManager::Stop)
      .Method("PlayBkMusic", &SoundManager::PlayBkMusic)
      .Method("PlayBkMusic2", &SoundManager::PlayBkMusic2)
      .Method("StopBkMusic", &SoundManager::StopBkMusic)
      .Method("Clear", &SoundManager::Clear)
      .Method("ClearLoopsAndStopped", &SoundManager::ClearLoopsAndStopped);
}
