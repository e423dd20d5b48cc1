#pragma once
// The opening screen's view of the bundle update: the status line, the login progress bar and the
// first-start tip, driven by the update's phase and progress events.
#include <cstdint>
#include <optional>
#include <string>

#include "bundle_update/DownloadOpenningBundles.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

class LoginProcess;

class MyDownloadingUI : public engine::Behaviour {
 public:
  using Phase = DownloadOpenningBundles::Phase;

  MyDownloadingUI() = default;
  ~MyDownloadingUI() override = default;

  engine::Ref<engine::UILabel> infoLabel;           // the status line
  engine::Ref<LoginProcess> loginProcess;           // the progress bar
  engine::Ref<engine::UILabel> firstDownLoadLabel;  // the first-start tip
  engine::Ref<engine::UISprite> bansuSprite;        // not driven here
  Phase phase = Phase::Unknown;
  float phaseTime = -1.0f;  // seconds since the phase changed; -1 until attached
  engine::Ref<DownloadOpenningBundles> updater;

  // Follows this update's events (and no longer an earlier one's).
  void Attach(DownloadOpenningBundles* downloader);
  // Switches the camera among the object's children.
  void SetCameraEnabled(bool enabled);
  // What the screen shows, for a text view of it (the player's progress line): the status line, the bar's
  // fraction (0 to 1), and whether the screen is up (its camera on).
  const std::string& shownInfo() const { return shownInfo_; }
  float shownProgress() const { return shownProgress_; }
  bool Showing() const;

  void OnPhaseStep(Phase newPhase, const std::optional<std::string>& message);
  void OnDownloadingStep(int32_t done, int32_t required, const std::string& bundle);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Fields: "infoLabel", "loginProcess", "firstDownLoadLabel", "bansuSprite" (references).
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  void SetInfo(const std::string& text);
  void SetBar(float fraction);
  void Detach();

  uint64_t phaseSubscription_ = 0;
  uint64_t downloadingSubscription_ = 0;
  std::string shownInfo_;
  float shownProgress_ = 0.0f;
};
