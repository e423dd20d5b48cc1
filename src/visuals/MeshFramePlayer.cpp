/*
 * Turns gathered time into a frame index and gives the mesh filter another shared mesh when that
 * index changes. Awake loads the model, and without one OnEnable registers nothing, so Tick is
 * never driven by the manager. PlayAnimation picks the animation, resets the clock and takes that
 * animation's callback set; Tick then moves the clock, shows the frame and fires the callbacks.
 */
#include "visuals/MeshFramePlayer.h"

#include <cmath>

#include "engine/assets/SavedFields.h"
#include "engine/log/Log.h"
#include "foundation/MathUtils.h"

// Built once and cached, because handlers compare equal only when they share one native function:
// a fresh handler in OnDisable would match nothing and the registration would stay. The Ref is
// tested on each call since the manager may still be walking a list that holds this handler.
MeshFramePlayerManager::UpdateHandler MeshFramePlayer::TickHandler() {
  if (tickHandler_) return tickHandler_;
  tickHandler_ = MeshFramePlayerManager::UpdateHandler([self = engine::Ref<MeshFramePlayer>(this)](float dt) {
    if (MeshFramePlayer* p = self.get()) p->Tick(dt);
  });
  return tickHandler_;
}

void MeshFramePlayer::Awake() {
  MeshFramePlayerManager* manager = MeshFramePlayerManager::Instance();
  if (manager != nullptr) resource_ = manager->LoadModelData(_modelName);
  if (!resource_) engine::Log::Error("Can't Find Model : " + _modelName);
}

void MeshFramePlayer::OnEnable() {
  if (resource_) MeshFramePlayerManager::RegistUpdate(TickHandler());
}

// The clock and animation stay, so enabling again resumes where playback was. The callback map is
// emptied, so a later PlayAnimation finds no set unless callbacks are registered again.
void MeshFramePlayer::OnDisable() {
  if (resource_) MeshFramePlayerManager::UnRegistUpdate(TickHandler());
  callbacksById_.clear();
}

void MeshFramePlayer::PlayAnimation(std::string_view name, bool randomStart) {
  current_ = resource_ ? resource_->Item(name) : nullptr;
  if (!current_) {
    engine::Log::Error("Can't Find FrameData : " + std::string(name));
    return;
  }
  currentName_ = std::string(name);
  _isStoped = false;
  _isPaused = false;
  _speed = 1.0f;
  // No real index is -1, so the first Tick always shows a mesh.
  shownFrame_ = -1;
  time_ = randomStart ? MathUtils::Random(1.0f) * current_->Duration() : 0.0f;
  // 30 frames at 15 per second give a duration of 2 s and 1/15 s per frame.
  duration_ = static_cast<float>(current_->Length()) / current_->_framePerSecond;
  frameDuration_ = 1.0f / current_->_framePerSecond;
  auto it = callbacksById_.find(current_->_id);
  callbacks_ = it == callbacksById_.end() ? nullptr : it->second;
  // A new start is a new pass: without this a replayed animation that does not loop never fires again.
  if (callbacks_) callbacks_->NewLoop();
}

void MeshFramePlayer::RegisterCallback(std::string_view name, float position,
                                       const FrameCallbacks::CallBack& callback) {
  const auto animation = resource_ ? resource_->Item(name) : nullptr;
  if (!animation) {
    engine::Log::Warning("Can't Find FrameData : " + std::string(name));
    return;
  }
  auto& set = callbacksById_[animation->_id];
  if (!set) set = std::make_shared<FrameCallbacks>();
  // With 20 frames, position 0.5 gives frame 10. Position 1 gives 20, one past the last mesh,
  // which Tick still passes on when the end is reached.
  const float frame = std::floor(static_cast<float>(animation->Length()) * position);
  // The bounds are the largest floats that fit an int, so the cast is defined even for infinities;
  // NaN becomes the upper bound.
  set->AddCallback(static_cast<int>(std::fmax(std::fmin(frame, 2147483520.0f), -2147483520.0f)), callback);
}

void MeshFramePlayer::UnRegisterCallback(std::string_view name, const FrameCallbacks::CallBack& callback) {
  const auto animation = resource_ ? resource_->Item(name) : nullptr;
  if (!animation) return;
  auto it = callbacksById_.find(animation->_id);
  if (it != callbacksById_.end()) it->second->RemoveCallback(callback);
}

void MeshFramePlayer::Tick(float dt) {
  if (!current_ || _isStoped || _isPaused) return;
  const int count = current_->Length();
  if (count == 0) return;
  time_ += _speed * dt;
  // Negative speeds hold the first frame rather than index before it, and so does NaN (a frame rate that
  // is no number); huge times saturate.
  const float index = std::floor(time_ / frameDuration_);
  frameIndex_ = !(index > 0.0f) ? 0 : index >= 2147483520.0f ? 2147483520 : static_cast<int>(index);
  if (frameIndex_ == shownFrame_) return;
  shownFrame_ = frameIndex_;
  // Kept alive across the calls: a callback may disable this player, which drops its sets.
  const std::shared_ptr<FrameCallbacks> callbacks = callbacks_;
  bool wrapped = false;
  if (frameIndex_ >= count) {
    if (_isLoop) {
      shownFrame_ = 0;
      // With 10 frames at 10 per second, a time of 1.04 s gives index 10: frame 0 is shown and
      // 0.04 s carries over into the new loop.
      time_ -= duration_;
      wrapped = true;
    } else {
      _isStoped = true;
      shownFrame_ = count - 1;
    }
  }
  // The mesh changes before the callbacks run, so they already see the new frame.
  if (engine::MeshFilter* filter = _meshFilter.get()) filter->SetSharedMesh(current_->Item(shownFrame_));
  if (!callbacks) return;
  if (wrapped) {
    // The ending loop's remaining callbacks fire now; the new loop then fires each at its own frame.
    callbacks->TryCall(frameIndex_);
    callbacks->NewLoop();
    callbacks->TryCall(shownFrame_);
  } else {
    callbacks->TryCall(frameIndex_);
  }
}

// An absent field keeps its present value. The model name must be read before Awake, the one place
// that loads the model.
void MeshFramePlayer::ReadSavedFields(const engine::SavedFields& fields) {
  if (fields.Has("_meshFilter")) _meshFilter = fields.GetComponent<engine::MeshFilter>("_meshFilter");
  _modelName = fields.GetString("_modelName", _modelName);
}
