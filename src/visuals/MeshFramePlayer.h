#pragma once
// Plays one model's baked animations by swapping the mesh of a mesh filter, with speed, loop, pause,
// random start and frame callbacks; ticked by MeshFramePlayerManager while enabled.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshFilter.h"
#include "visuals/FrameCallbacks.h"
#include "visuals/MeshAnimationFrameResource.h"
#include "visuals/MeshFramePlayerManager.h"

class MeshFramePlayer : public engine::Behaviour {
 public:
  engine::Ref<engine::MeshFilter> _meshFilter;
  std::string _modelName;

  // Starts the named animation from its beginning (or a random point); resets the speed to 1.
  void Play(std::string_view name, bool randomStart = false) { PlayAnimation(name, randomStart); }
  void PlayAnimation(std::string_view name, bool randomStart);
  void SetLoop(bool loop) { _isLoop = loop; }
  // Speeds scripts may set: beyond this a frame would skip the whole of any animation.
  static constexpr float kMaxSpeed = 1000.0f;
  // A speed that is not a number, or beyond ±kMaxSpeed, is refused (the speed stays).
  void SetSpeed(float speed) {
    if (speed >= -kMaxSpeed && speed <= kMaxSpeed) _speed = speed;
  }
  float GetSpeed() const { return _speed; }
  void Stop() { _isStoped = true; }
  void Pause() { _isPaused = true; }
  // Does not undo Stop.
  void Resume() { _isPaused = false; }
  // Adds the callback at frame floor(frame count x position) of the named animation. A set made now is
  // seen by the animation from its next start.
  void RegisterCallback(std::string_view name, float position, const FrameCallbacks::CallBack& callback);
  void UnRegisterCallback(std::string_view name, const FrameCallbacks::CallBack& callback);

  void Tick(float dt);

  const std::shared_ptr<MeshAnimationFrameResource>& resource() const { return resource_; }
  const std::shared_ptr<MeshAnimationFrames>& current() const { return current_; }
  const std::string& currentName() const { return currentName_; }
  int shownFrame() const { return shownFrame_; }
  float time() const { return time_; }
  bool isLoop() const { return _isLoop; }
  bool isStoped() const { return _isStoped; }
  bool isPaused() const { return _isPaused; }
  size_t callbackSetCount() const { return callbacksById_.size(); }

  // Loads the model through the manager's Instance.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Fields "_meshFilter" (reference), "_modelName".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  MeshFramePlayerManager::UpdateHandler TickHandler();

  float _speed = 1.0f;
  std::shared_ptr<MeshAnimationFrameResource> resource_;
  std::shared_ptr<MeshAnimationFrames> current_;
  int shownFrame_ = -1;
  int frameIndex_ = 0;
  float duration_ = 0.0f;
  float frameDuration_ = 0.0f;
  float time_ = 0.0f;
  std::string currentName_;
  bool _isLoop = false;
  bool _isStoped = false;
  bool _isPaused = false;
  std::shared_ptr<FrameCallbacks> callbacks_;
  std::map<uint32_t, std::shared_ptr<FrameCallbacks>> callbacksById_;
  MeshFramePlayerManager::UpdateHandler tickHandler_;
};
