#pragma once
// The opening video: plays the built-in clip "ZEP" on its video player as soon as it is created.
#include "engine/core/Ref.h"
#include "engine/video/VideoPlayer.h"
#include "script_host/LuaBehaviour.h"

class OpenCG : public LuaBehaviour {
 public:
  static constexpr const char* kClipName = "ZEP";

  OpenCG() = default;
  ~OpenCG() override = default;

  engine::Ref<engine::VideoPlayer> video;

  void Awake() override;
  // Fields of LuaBehaviour and "video" (reference).
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
