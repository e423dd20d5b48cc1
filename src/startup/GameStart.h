#pragma once
// The start-up driver of scene "Login": starts the Lua state, asks the server directory where to go (with
// fail-over over the directory URLs and blocking dialogs), applies the answer, then creates the main object
// "Main" from the bundles or, after a restart, restarts the bundle update. Offers the scripts a restart of the
// whole client, a hook on the engine's error log and a way to store a new account.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "startup/SSOAnswer.h"

class MyDownloadingUI;

class GameStart : public engine::Behaviour {
 public:
  using JsonObject = GameStartJsonObject;
  // The script's log callback: receives the text of each error and exception logged.
  using LogCallback = std::function<void(const std::string& message)>;

  static constexpr const char* MainGOName = "Main";
  static constexpr const char* GATrackerName = "GATracker";
  static constexpr int kWorkerThreads = 16;
  static constexpr int kIoThreads = 16;
  static constexpr float kRequestTimeout = 15.0f;
  // The directory answer is a small JSON object whose largest value is the remote manifest (Base64
  // of at most MyManifest::kMaxTextSize decoded bytes, LZMA-compressed); a longer answer is refused.
  static constexpr uint64_t kMaxAnswerBytes = uint64_t{8} << 20;
  // Countdown of the closed-server dialogs when the answer names none.
  static constexpr int kClosedCountdown = 300;

  GameStart();
  ~GameStart() override;

  engine::Ref<MyDownloadingUI> loadingUI;  // the opening screen, editor-set
  // Failed directory attempts in the current pass over the directory URLs.
  int failCount = 0;
  // The last directory request URL (not logged as it stands: it carries the auth key).
  std::string lastRequestUrl;

  // The directory host resolved to IPv6 once; never cleared while the component lives.
  bool useIpv6() const { return address_->useIpv6.load(std::memory_order_acquire); }
  // The address lookup finished; the next late-frame step sends the request.
  bool connectPending() const { return address_->connectPending.load(std::memory_order_acquire); }

  // ---- Script operations. They act on the driver that woke last (it outlives the scenes the scripts load).
  // Unhooks the log capture, ends the platform services, destroys the persistent root, then (one frame on)
  // disposes the Lua state and connects to the directory again. Without a driver that can run the restart,
  // nothing is torn down.
  static void RestartGame();
  // Forwards errors and exceptions of the engine log to the callback, on the main thread, until a restart.
  // A second call before a restart, or an empty callback, is ignored.
  static void CaptureError(LogCallback callback);
  // Stores the account; it takes effect at the next directory request.
  static void ChangeAccount(const std::string& authKey, int64_t userId);

  // ---- The start-up, main thread.
  void ConnectSSO();
  engine::Routine Connect();
  // Parses and applies the answer. False, with the reason, when the text is not a usable answer or applying
  // it failed: the caller counts the attempt as failed. Error answers are handled here (dialogs or retry).
  bool OnHttpRequestResponed(const std::string& text, std::string* error = nullptr);
  void ReConnectSSO(const std::string& error);
  // Restarts the update on "Main", or creates "Main" from "Main.prefab". False, with the reason, when neither
  // can be done: the answer then counts as a failed attempt.
  bool EnterGame(std::string* error = nullptr);
  engine::Routine RestartInternal();
  // The engine's log hook (any thread): queues error and exception texts for the captured callback.
  static void OnLogMessage(const std::string& text, const std::string& stackTrace, engine::LogType type);

  // The driver that scripts reach, or null.
  static GameStart* Current() { return current.get(); }
  static bool IsLogCaptured();
  // Registers the type as "GameStart" with the component type registry; safe to call repeatedly.
  static void Register();

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  // Field: "loadingUI" (reference).
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  // Written by the lookup's completion on a pool thread; shared so it outlives the component.
  struct AddressState {
    std::atomic<bool> useIpv6{false};
    std::atomic<bool> connectPending{false};
  };

  // Marks the driver's object to survive scene loads (moving it to the top when it has a parent).
  void KeepAcrossSceneLoads();
  // A driver woke while an earlier one lives (the scripts loaded "Login" again): this one takes the earlier
  // one's flags, and the earlier one goes.
  void TakeOver(GameStart& earlier);
  bool ApplySuccess(const JsonObject& answer, std::string& error);
  void ApplyError(const JsonObject& answer);
  // Logs and posts the failure text without the request's auth key.
  std::string Masked(const std::string& text) const;
  static void OpenUpgradeUrl(const std::string& url);
  static void RemoveLogHook();
  static void DeliverLogMessage(const std::string& text, uint64_t generation);

  std::shared_ptr<AddressState> address_;
  bool markedRoot_ = false;  // this driver set its object's survival mark

  static inline engine::Ref<GameStart> current;
  // Serialises the log hook: the callback, its sink and its generation.
  static inline std::mutex logLock;
  static inline LogCallback capturedLogCallback;
  static inline engine::Log::SinkId logSink = 0;
  // Raised at every capture and release, so messages queued for an earlier callback are dropped.
  static inline uint64_t captureGeneration = 0;
};
