/*
 * Prepares a video player in Awake and starts it at once, after the base class has done its own
 * Awake. Without a player it logs an error and plays nothing.
 */
#include "startup/OpenCG.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SavedFields.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoClip.h"
#include "foundation/Logger.h"

void OpenCG::Awake() {
  LuaBehaviour::Awake();
  engine::VideoPlayer* player = video.get();
  if (player == nullptr) {
    Logger::LogError("OpenCG has no video player");
    return;
  }
  player->SetClip(engine::Resources::GetBuiltinResource<engine::VideoClip>(kClipName));
  // The sound source is added to the player's own object and bound to track 0 before Play.
  auto* sound = player->gameObject()->AddComponent<engine::AudioSource>();
  player->SetAudioOutputMode(engine::VideoPlayer::AudioOutputMode::AudioSource);
  player->SetTargetAudioSource(0, sound);
  player->Play();
}

void OpenCG::ReadSavedFields(const engine::SavedFields& fields) {
  LuaBehaviour::ReadSavedFields(fields);
  video = fields.GetComponent<engine::VideoPlayer>("video");
}
