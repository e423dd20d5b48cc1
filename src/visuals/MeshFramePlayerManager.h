#pragma once
// The single ticker of the mesh-frame players: calls every registered handler once per frame with the
// frame time, or, with LimitFrameRate on, at most FrameRate times per second with the time gathered since
// the last call. Also caches the models ("<model>.asset") by name. Its object survives scene loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/lua/LuaFunction.h"
#include "visuals/MeshAnimationFrameResource.h"

class MeshFramePlayerManager : public engine::Behaviour {
 public:
  // A handler of OnPlayerUpdate, taking the elapsed seconds. Two are the same when they wrap the same
  // script function or are copies of one native handler.
  class UpdateHandler {
   public:
    UpdateHandler() = default;
    explicit UpdateHandler(std::function<void(float)> native)
        : native_(std::make_shared<std::function<void(float)>>(std::move(native))) {}
    explicit UpdateHandler(engine::LuaFunction script) : script_(std::move(script)) {}
    void operator()(float elapsed) const;
    explicit operator bool() const { return (native_ && *native_) || script_.valid(); }
    friend bool operator==(const UpdateHandler& a, const UpdateHandler& b) {
      return a.native_ == b.native_ && a.script_ == b.script_;
    }

   private:
    std::shared_ptr<std::function<void(float)>> native_;
    engine::LuaFunction script_;
  };

  MeshFramePlayerManager();
  ~MeshFramePlayerManager() override;

  // The last one constructed (null once it is gone).
  static MeshFramePlayerManager* Instance() { return instance_; }
  static bool LimitFrameRate() { return limitFrameRate_; }
  static void SetLimitFrameRate(bool on) { limitFrameRate_ = on; }
  static int FrameRate() { return frameRate_; }
  // 1 .. 59, and not the current value (both refusals are logged).
  static void SetFrameRate(int rate);
  static float frameInterval() { return frameInterval_; }
  // Restores the shared settings (tests).
  static void ResetSettings();

  // The cached model, or loaded through the resource manager as "<name>.asset"; a model not found is
  // asked for again next time.
  std::shared_ptr<MeshAnimationFrameResource> GetModelData(std::string_view modelName) {
    return LoadModelData(modelName);
  }
  std::shared_ptr<MeshAnimationFrameResource> LoadModelData(std::string_view modelName);

  // Add or remove a handler of OnPlayerUpdate on Instance (nothing without one).
  static void RegistUpdate(const UpdateHandler& handler);
  static void UnRegistUpdate(const UpdateHandler& handler);
  size_t handlerCount() const { return OnPlayerUpdate ? OnPlayerUpdate->size() : 0; }

  void Start() override;
  void Update() override;

 private:
  static inline MeshFramePlayerManager* instance_ = nullptr;
  static inline bool limitFrameRate_ = false;
  static inline int frameRate_ = 20;
  static inline float frameInterval_ = 1.0f / 20.0f;

  float elapsed = 0.0f;
  // Replaced whole on every change, so a tick walks the list as it was when it began.
  std::shared_ptr<const std::vector<UpdateHandler>> OnPlayerUpdate;
  std::map<std::string, std::shared_ptr<MeshAnimationFrameResource>, std::less<>> models;
};
