/*
 * Turns the update's events into a status text and a bar fraction. Attach subscribes to the
 * updater's phase and progress events; a phase change restarts a clock that Update advances, and
 * Update moves the bar by time in the first and last phases. The bar runs in three stretches: 0 to
 * 0.2 while the phase is Unknown, 0.2 to 0.9 by done over required, and 0.9 to 1 after success.
 * SetInfo and SetBar remember what they were given, so it can be read back even when the label or
 * bar is missing.
 */
#include "bundle_update/MyDownloadingUI.h"

#include <algorithm>
#include <exception>

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "foundation/Logger.h"
#include "platform_bridges/Tracker.h"
#include "script_host/Lua.h"
#include "startup/LocalizationManager.h"
#include "startup/LoginProcess.h"
#include "startup/MessageBox.h"
#include "startup/UICommon.h"

void MyDownloadingUI::Attach(DownloadOpenningBundles* downloader) {
  // The old subscriptions must go first, since their numbers are overwritten below. A null
  // downloader thus only detaches and resets the phase and its clock.
  Detach();
  updater = downloader;
  if (downloader != nullptr) {
    engine::Ref<MyDownloadingUI> self(this);
    phaseSubscription_ = downloader->PhaseStep.Subscribe([self](Phase p, std::optional<std::string> message) {
      if (MyDownloadingUI* ui = self.get()) ui->OnPhaseStep(p, message);
    });
    downloadingSubscription_ =
        downloader->Downloading.Subscribe([self](int32_t done, int32_t required, std::string bundle) {
          if (MyDownloadingUI* ui = self.get()) ui->OnDownloadingStep(done, required, bundle);
        });
  }
  phase = Phase::Unknown;
  phaseTime = 0.0f;
}

// If the updater is already gone there is nothing to unsubscribe from, and just the stored numbers
// are cleared; a repeated call takes the same path.
void MyDownloadingUI::Detach() {
  if (DownloadOpenningBundles* old = updater.get()) {
    old->PhaseStep.Unsubscribe(phaseSubscription_);
    old->Downloading.Unsubscribe(downloadingSubscription_);
  }
  phaseSubscription_ = 0;
  downloadingSubscription_ = 0;
  updater.Reset();
}

void MyDownloadingUI::SetCameraEnabled(bool enabled) {
  if (engine::Camera* camera = gameObject()->GetComponentInChildren<engine::Camera>(true)) camera->SetEnabled(enabled);
}

void MyDownloadingUI::Start() {
  if (engine::PlayerPrefs::HasKey("language")) {
    // With a language already saved, the tip is flattened to zero height, which hides it without
    // disabling the object.
    if (engine::UILabel* tip = firstDownLoadLabel.get()) tip->transform()->SetLocalScale(engine::Vector3(1, 0, 1));
  } else {
    engine::PlayerPrefs::SetInt("FirstLoadGame", 1);
    if (engine::UILabel* tip = firstDownLoadLabel.get())
      tip->SetText(LocalizationManager::GetString("first_download_tip"));
  }
  SetBar(0.0f);
  SetInfo(LocalizationManager::GetString("FetchManifest"));
}

void MyDownloadingUI::Update() {
  phaseTime += engine::Time::deltaTime();
  if (phase == Phase::DownloadSuccess) {
    if (phaseTime > 0.4f) SetInfo(LocalizationManager::GetString("login_game"));
    // Starts at 0.9 and gains 0.03 a second: 2 seconds give 0.96, and the cap of 1 is reached
    // after about 3.3.
    SetBar(std::min(1.0f, phaseTime * 0.3f * 0.1f + 0.9f));
  } else if (phase == Phase::Unknown) {
    // Creeps to 0.2 in 5 seconds and stays there, which is where OnDownloadingStep begins; 2
    // seconds give 0.08.
    SetBar(std::min(1.0f, phaseTime * 0.2f) * 0.2f);
  }
}

void MyDownloadingUI::OnPhaseStep(Phase newPhase, const std::optional<std::string>& message) {
  // A repeated phase keeps its clock, so the time-driven bar does not start over, but the text and
  // actions below run again.
  if (newPhase != phase) {
    phase = newPhase;
    phaseTime = 0.0f;
  }
  switch (newPhase) {
    case Phase::ManifestSuccess:
      SetInfo(LocalizationManager::GetString("ManifestSuccess"));
      break;
    case Phase::ManifestFail: {
      const std::string text = message.value_or(std::string());
      SetInfo(LocalizationManager::GetString("ManifestFail"));
      Logger::LogError(text);
      // An exception from the tracker is logged and goes no further, so the message box, whose
      // callback quits the game, still appears.
      try {
        Tracker::PostAppsFlyerData("SSOManifestFail", "error," + text);
      } catch (const std::exception& e) {
        Logger::LogWarning(std::string("Tracker event SSOManifestFail failed: ") + e.what());
      }
      UICommon::ShowMessageBox(LocalizationManager::GetString("ManifestFail"), LocalizationManager::GetString("ok"),
                               [](MessageBox*) { Lua::QuitGame(); });
      break;
    }
    case Phase::DownloadSuccess:
      SetInfo(LocalizationManager::GetString("downloading") + (engine::UILabel::globalArabic ? ": %100" : ": 100%"));
      SetBar(0.9f);
      break;
    case Phase::Exception:
      SetInfo(message.value_or(std::string()));
      break;
    case Phase::Unknown:
      break;
  }
}

void MyDownloadingUI::OnDownloadingStep(int32_t done, int32_t required, const std::string& /*bundle*/) {
  if (required <= 0) return;  // nothing required: no fraction to show
  // Maps the fraction onto 0.2 to 0.9: 7 of 10 puts the bar at 0.69 while the text shows 70%.
  SetBar(static_cast<float>(done) / static_cast<float>(required) * 0.7f + 0.2f);
  // Whole percent, rounded down exactly (float division would drop 70% to 69%).
  const int64_t percent = static_cast<int64_t>(std::max(done, 0)) * 100 / required;
  SetInfo(LocalizationManager::GetString("downloading") + ": " + std::to_string(percent) + "%");
}

void MyDownloadingUI::OnDestroy() { Detach(); }

void MyDownloadingUI::ReadSavedFields(const engine::SavedFields& fields) {
  infoLabel = fields.GetComponent<engine::UILabel>("infoLabel");
  loginProcess = fields.GetComponent<LoginProcess>("loginProcess");
  firstDownLoadLabel = fields.GetComponent<engine::UILabel>("firstDownLoadLabel");
  bansuSprite = fields.GetComponent<engine::UISprite>("bansuSprite");
}

void MyDownloadingUI::SetInfo(const std::string& text) {
  shownInfo_ = text;
  if (engine::UILabel* label = infoLabel.get()) label->SetText(text);
}

void MyDownloadingUI::SetBar(float fraction) {
  shownProgress_ = fraction;
  if (LoginProcess* bar = loginProcess.get()) bar->SetProcess(fraction);
}

// An active object without a camera among its children counts as not showing.
bool MyDownloadingUI::Showing() const {
  if (!isActiveAndEnabled()) return false;
  const engine::Camera* camera = gameObject()->GetComponentInChildren<engine::Camera>(true);
  return camera != nullptr && camera->enabled();
}
