#include "startup/CGManager.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoClip.h"
#include "foundation/Logger.h"

void CGManager::Awake() {
  LuaBehaviour::Awake();
  if (!instance) instance = this;
  GetVideo();
}

void CGManager::GetVideo() {
  if (videoPlayer) return;
  videoPlayer = GetComponent<engine::VideoPlayer>();
  gameObject()->SetActive(false);
}

void CGManager::PlayVideo(std::string_view resourceName, std::function<void()> finished) {
  GetVideo();
  engine::VideoPlayer* player = videoPlayer.get();
  if (player == nullptr) {
    Logger::LogError("CGManager has no video player for " + std::string(resourceName));
    return;
  }
  player->gameObject()->SetActive(true);
  player->SetClip(engine::Resources::GetBuiltinResource<engine::VideoClip>(resourceName));
  auto* sound = player->gameObject()->AddComponent<engine::AudioSource>();
  player->SetAudioOutputMode(engine::VideoPlayer::AudioOutputMode::AudioSource);
  player->SetTargetAudioSource(0, sound);
  player->SetEnabled(true);
  // One listener for the player: a second PlayVideo before the end replaces the first one's callback.
  if (endListener == 0) {
    endListener = player->AddLoopPointReached([self = engine::Ref<CGManager>(this)](engine::VideoPlayer&) {
      if (CGManager* manager = self.get()) manager->OnClipEnd();
    });
  }
  onFinished = std::move(finished);
  if (player->clip() == nullptr) {
    // Nothing would ever end: the scripts waiting for the cut-scene go on at once.
    Logger::LogError("No video clip: " + std::string(resourceName));
    OnClipEnd();
    return;
  }
  player->Play();
}

void CGManager::OnClipEnd() {
  std::function<void()> finished = std::move(onFinished);
  onFinished = nullptr;
  if (engine::VideoPlayer* player = videoPlayer.get()) {
    player->Stop();
    player->RemoveLoopPointReached(endListener);
    player->SetEnabled(false);
  }
  endListener = 0;
  videoPlayer.Reset();
  gameObject()->SetActive(false);
  // Last, so a callback that plays the next cut-scene is not undone by the clean-up above.
  if (finished) finished();
}

void CGManager::OnDestroy() {
  if (instance.get() == this) instance.Reset();
  videoPlayer.Reset();
  // The module is released without its "OnDestroy".
  ReleaseTable();
}
