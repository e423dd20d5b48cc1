#pragma once
// The cut-scene player: plays a video clip of the built-in resources on its own object's video player,
// shown only while it plays, and calls back when the clip ends.
#include <functional>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/video/VideoPlayer.h"
#include "script_host/LuaBehaviour.h"

class CGManager : public LuaBehaviour {
 public:
  CGManager() = default;
  ~CGManager() override = default;

  // The first one created, until it is destroyed.
  static CGManager* Instance() { return instance.get(); }

  engine::Ref<engine::VideoPlayer> videoPlayer;
  std::function<void()> onFinished;

  // Shows the player's object and plays the clip; at its end the object is hidden again and then
  // onFinished (the one given last) runs once.
  void PlayVideo(std::string_view resourceName, std::function<void()> finished);
  // Finds the video player on this object (hiding the object) when none is known.
  void GetVideo();

  void Awake() override;
  // Clears Instance and the player; the script gets no "OnDestroy" from this component.
  void OnDestroy() override;

 private:
  void OnClipEnd();

  engine::VideoPlayer::HandlerId endListener = 0;
  static inline engine::Ref<CGManager> instance;
};
