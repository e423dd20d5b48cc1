/*
 * Drives the start-up: it looks up the directory host, requests the server list, applies the
 * answer and creates "Main". The lookup callback only raises a flag; LateUpdate turns that into
 * the Connect coroutine, whose answer ends in ApplySuccess or ApplyError. Failed attempts go to
 * ReConnectSSO, which moves on to the next directory URL until failCount reaches their number and
 * then asks the player. RestartGame tears the services down and joins the same path at ConnectSSO.
 * Log capture stands apart: logging threads and the main thread share its callback and generation
 * number under logLock.
 */
#include "startup/GameStart.h"

#include <exception>
#include <optional>
#include <utility>

#include "bundle_update/MyDownloadingUI.h"
#include "engine/assets/AsciiFold.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SavedFields.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/io/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/threading/MainThreadQueue.h"
#include "engine/threading/ThreadPool.h"
#include "engine/web/Dns.h"
#include "engine/web/Reachability.h"
#include "foundation/Logger.h"
#include "input_guide/GuideManagerWrapper.h"
#include "net/WebClientTimer.h"
#include "platform_bridges/AIHelpSupport.h"
#include "platform_bridges/PaymentManager.h"
#include "platform_bridges/PlatformUtilies.h"
#include "platform_bridges/SocialNetworkConnector.h"
#include "platform_bridges/Tracker.h"
#include "resources/BundleManager.h"
#include "resources/ResManager.h"
#include "script_host/Lua.h"
#include "script_host/LuaManager.h"
#include "sound/SoundManager.h"
#include "startup/BaseDefine.h"
#include "startup/GameConfig.h"
#include "startup/HttpProtocol.h"
#include "startup/HttpServerApis.h"
#include "startup/LocalizationManager.h"
#include "startup/MessageBox.h"
#include "startup/SSOAnswerSteps.h"
#include "startup/UICommon.h"

namespace {

std::string Text(std::string_view key) { return LocalizationManager::GetString(key); }

// Telemetry never decides the start-up: a failing Java call is only logged.
template <class F>
void Telemetry(F post) {
  try {
    post();
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("Tracker call failed: ") + e.what());
  }
}

void CloseBox(MessageBox* box) {
  if (box != nullptr) box->Close();
}

bool IsWebUrl(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() > scheme.size() && engine::AsciiEqualsFolded(url.substr(0, scheme.size()), scheme)) return true;
  }
  return false;
}

}  // namespace

// Shared ownership: a lookup callback holds its own share and can still write its result after
// this component is gone.
GameStart::GameStart() : address_(std::make_shared<AddressState>()) {}

GameStart::~GameStart() = default;

// The Has test makes a second call do nothing.
void GameStart::Register() {
  if (!engine::ComponentRegistry::Has("GameStart")) engine::ComponentRegistry::Register<GameStart>("GameStart");
}

void GameStart::Awake() {
  // The scripts change scenes; a restart still needs this driver and its flags afterwards.
  KeepAcrossSceneLoads();
  // Has to come before current is overwritten, since current is the only way to reach the earlier
  // driver.
  if (GameStart* earlier = current.get(); earlier != nullptr && earlier != this) TakeOver(*earlier);
  current = this;
  engine::ThreadPool::Instance().SetMaxThreads(kWorkerThreads, kIoThreads);
  // Without a resource manager the client is not up yet, so the connection starts here. Otherwise
  // no new connection is made and only the sounds left from before are cleared.
  if (ResManager::Instance() == nullptr) {
    ConnectSSO();
  } else if (SoundManager* sound = SoundManager::Instance()) {
    sound->Clear();
  }
  // A missing preference counts as on. The source is only ever switched on here; with music off it
  // keeps the state it was saved with.
  if (engine::PlayerPrefs::GetInt("MusicOn", 1) == 1) {
    if (engine::AudioSource* audio = GetComponent<engine::AudioSource>()) audio->SetEnabled(true);
  }
}

void GameStart::KeepAcrossSceneLoads() {
  engine::GameObject* object = gameObject();
  // An object that already survives was marked by someone else. markedRoot_ then stays false, and
  // TakeOver will not remove a mark this component did not set.
  if (object->survivesSceneLoad()) return;
  // Only a root can be marked; marking the parent instead would keep the rest of the scene alive.
  if (transform()->parent() != nullptr) transform()->SetParent(nullptr);
  engine::Object::DontDestroyOnLoad(object);
  // Read back from the object, so it records whether the mark really took.
  markedRoot_ = object->survivesSceneLoad();
}

void GameStart::TakeOver(GameStart& earlier) {
  // Sharing the state means that a lookup begun by the earlier driver still raises the flag this
  // driver's LateUpdate reads. With failCount the current round of directory URLs goes on instead
  // of starting over, and lastRequestUrl keeps Masked working for that request.
  address_ = earlier.address_;
  failCount = earlier.failCount;
  lastRequestUrl = earlier.lastRequestUrl;
  // Its object belongs to the scene it came with again and goes with the next load.
  if (earlier.markedRoot_ && earlier.gameObject() != gameObject()) earlier.gameObject()->SetSurvivesSceneLoad(false);
  earlier.markedRoot_ = false;
  engine::Object::Destroy(&earlier);
}

void GameStart::OnDestroy() {
  // Only the driver in charge clears the reference; without the test, a replaced driver that is
  // destroyed later would erase its successor.
  if (current.get() == this) current.Reset();
}

void GameStart::LateUpdate() {
  // Taking and clearing the flag is one step, so one raised flag starts one Connect. The acquire
  // half pairs with the release store in the lookup callback, which makes the useIpv6 value
  // written before it visible here.
  if (address_->connectPending.exchange(false, std::memory_order_acq_rel)) StartCoroutine(Connect());
}

void GameStart::ConnectSSO() {
  Logger::Log("ConnectSSO");
  LuaManager::Instance().StartInit();
  if (MyDownloadingUI* ui = loadingUI.get()) ui->SetCameraEnabled(true);
  if (engine::Reachability::Get() != engine::NetworkReachability::NotReachable) {
    // The callback captures this share and not the component, which may be gone when the lookup
    // ends.
    const std::shared_ptr<AddressState> address = address_;
    engine::Dns::Resolve(BaseDefine::SSOHostName(), [address](const engine::DnsResult& result) {
      // A failed lookup is only logged. The request is still made, and its outcome decides whether
      // the attempt counts as failed.
      if (!result.ok()) {
        Logger::LogWarning("Directory host lookup failed (" + result.host + "): " + result.error);
      } else if (result.firstFamily() == engine::AddressFamily::InterNetworkV6) {
        address->useIpv6.store(true, std::memory_order_release);
      }
      // Stored last: whoever sees this flag must also see the address family written above.
      address->connectPending.store(true, std::memory_order_release);
    });
    return;
  }
  // Without a network no attempt is made, so failCount and the directory index stay as they are;
  // retry simply runs ConnectSSO again.
  const engine::Ref<GameStart> self(this);
  UICommon::ShowMessageBox(
      Text("connect_not_reachable"), Text("retry"),
      [self](MessageBox* box) {
        CloseBox(box);
        if (GameStart* driver = self.get()) driver->ConnectSSO();
      },
      Text("leave_game"), [](MessageBox*) { Lua::QuitGame(); }, false, 0);
}

engine::Routine GameStart::Connect() {
  const std::string url = HttpServerApis::SSOGetServerList(BaseDefine::GetAuthKey(), GameConfig::Version(),
                                                           BaseDefine::GetChannelName(), useIpv6());
  // Kept so that Masked can find this URL, which is built from the auth key, in later error texts.
  lastRequestUrl = url;
  Logger::Log("SSO " + HttpServerApis::MaskedUrl(url));
  auto timer =
      std::make_shared<Vantor::Network::WebClientTimer>(url, std::nullopt, kRequestTimeout, kMaxAnswerBytes);
  // The coroutine rests here until the request has ended; its shared pointer keeps the timer alive
  // meanwhile.
  co_await timer;
  if (timer->error) {
    Logger::LogWarning("Directory request failed: " + Masked(*timer->error));
    ReConnectSSO(*timer->error);
    co_return;
  }
  std::string error;
  // A missing body is passed on as empty text and takes the same path as any other answer. Being
  // static, it can be bound by reference without a temporary copy.
  static const std::string kNoAnswer;
  const std::optional<std::string>& answer = timer->DownloadString();
  if (!OnHttpRequestResponed(answer ? *answer : kNoAnswer, &error)) {
    Logger::LogError("Directory answer not applied: " + Masked(error));
    ReConnectSSO(error);
  }
}

// False means that the caller has to count a failed attempt. An exception thrown while parsing or
// applying also ends as false, with its text as the reason, and does not leave the coroutine.
bool GameStart::OnHttpRequestResponed(const std::string& text, std::string* error) {
  std::string reason;
  bool applied = false;
  try {
    std::optional<JsonObject> answer = JsonObject::Parse(text, &reason);
    if (answer && answer->succ) {
      applied = ApplySuccess(*answer, reason);
    } else if (answer) {
      ApplyError(*answer);
      // An error answer counts as applied because ApplyError has already shown a dialog or called
      // ReConnectSSO. Answering false would make Connect reconnect a second time.
      applied = true;
    }
  } catch (const std::exception& e) {
    reason = e.what();
    applied = false;
  }
  if (!applied && error != nullptr) *error = reason.empty() ? "the directory answer could not be applied" : reason;
  return applied;
}

bool GameStart::ApplySuccess(const JsonObject& answer, std::string& error) {
  Telemetry([] { Tracker::PostAppsFlyerData("SSOConnectSuccess", ""); });
  LuaManager& lua = LuaManager::Instance();
  // Cleared before anything is added, or a value set only by some answers, such as "SSOExtraData",
  // would linger from an earlier one.
  lua.ClearGlobalValues();

  if (answer.auto_gc) {
    engine::Resources::UnloadUnusedAssets();
    lua.LuaGC();
  }

  // A refusal here leaves before the account, the globals and the manifest are touched by this
  // answer.
  if (!SSOAnswerSteps::ApplyServers(answer, error)) return false;
  SSOAnswerSteps::ApplyAccount(answer);

  const std::string channel = BaseDefine::GetChannelName();
  // A missing key is passed as empty text, so the global is set either way; "FirstCreate" and
  // "SSOExtraData" below are left out when the answer lacks them.
  lua.AddGlobalValue("AuthKey", answer.au_k.value_or(std::string()));
  lua.AddGlobalValue("ChannelName", channel);
  lua.AddGlobalValue("DeviceId", BaseDefine::GetDeviceId());
  lua.AddGlobalValue("DeviceId2", HttpServerApis::GetDeviceUniqueIdentifier());
  lua.AddGlobalValue("Country", BaseDefine::GetCountry());
  lua.AddGlobalValue("PkgVersion", GameConfig::Version());
  if (answer.crn) lua.AddGlobalValue("FirstCreate", "FirstCreate");
  if (answer.ext0) lua.AddGlobalValue("SSOExtraData", *answer.ext0);
  lua.AddGlobalValue("RELEASE", "RELEASE");
  lua.AddGlobalValue("AIHELP", "AIHELP");

  AIHelpSupport::Init(BaseDefine::SupportAppKey(), BaseDefine::SupportDomain(), BaseDefine::SupportAppId());

  lua.AddGlobalValue("AppsFlyer", "AppsFlyer");
  const std::string userId = std::to_string(answer.uid);
  // Capturing by reference is fine because Telemetry runs the lambda before it returns.
  Telemetry([&userId] { Tracker::SetAppsFlyerUserID(userId); });

  SSOAnswerSteps::ApplyManifest(answer);

  // Only an answer applied to its end closes the pass: one that fails half-way (also when "Main" cannot
  // be made) still counts as a failed attempt, so a directory that keeps failing that way reaches the
  // "connect_fail" dialog.
  if (!answer.c_d_url) {
    if (!EnterGame(&error)) return false;
    failCount = 0;
    return true;
  }
  failCount = 0;
  const std::string upgradeUrl = *answer.c_d_url;
  // The dialog can outlast the driver, so its button holds a Ref and tests it before use.
  const engine::Ref<GameStart> self(this);
  UICommon::ShowMessageBox(
      Text("upgrade_msg"), Text("upgrade"), [upgradeUrl](MessageBox*) { OpenUpgradeUrl(upgradeUrl); },
      Text("update_later"),
      [self](MessageBox* box) {
        CloseBox(box);
        GameStart* driver = self.get();
        std::string reason;
        // ApplySuccess has long answered true when this button is pressed, so Connect cannot see a
        // failed entry; it has to be reported from here.
        if (driver != nullptr && !driver->EnterGame(&reason)) driver->ReConnectSSO(reason);
      },
      false, 0);
  return true;
}

void GameStart::ApplyError(const JsonObject& answer) {
  Logger::LogError("Server SSO Error Code : " + std::to_string(answer.err));
  // A closed server is a final answer: no other directory URL is tried, and the only button leaves
  // the game.
  if (answer.err == HttpProtocol::ErrorServerClosed || answer.err == HttpProtocol::ErrorServerHalvoClosed) {
    const char* key = answer.err == HttpProtocol::ErrorServerClosed ? "server_closed" : "halvo_closed";
    // A positive err_t is used as it is, so 90 gives 90; 0 or a negative number gives
    // kClosedCountdown.
    const int countdown = answer.err_t > 0 ? answer.err_t : kClosedCountdown;
    UICommon::ShowMessageBox(
        Text(key), Text("leave_game"), [](MessageBox*) { Lua::QuitGame(); }, std::nullopt, {}, false, countdown);
    return;
  }
  // Without an upgrade URL there is nothing to open, so the code falls through and is handled like
  // any other error, by reconnecting.
  if (answer.err == HttpProtocol::ErrorMustUpgrade && answer.c_d_url) {
    const std::string upgradeUrl = *answer.c_d_url;
    UICommon::ShowMessageBox(
        Text("upgrade_msg"), Text("upgrade"), [upgradeUrl](MessageBox*) { OpenUpgradeUrl(upgradeUrl); },
        Text("leave_game"), [](MessageBox*) { Lua::QuitGame(); }, false, 0);
    return;
  }
  ReConnectSSO(std::to_string(answer.err));
}

// The URL comes from the directory answer and would go to the platform as it is, so other schemes
// are stopped here. The log line leaves the URL out.
void GameStart::OpenUpgradeUrl(const std::string& url) {
  if (!IsWebUrl(url)) {
    Logger::LogError("Refused to open an upgrade URL that is not http or https");
    return;
  }
  engine::Application::OpenURL(url);
}

std::string GameStart::Masked(const std::string& text) const {
  // An empty search text is found at every position, so the loop below must not run with one.
  if (lastRequestUrl.empty()) return text;
  const std::string masked = HttpServerApis::MaskedUrl(lastRequestUrl);
  std::string out = text;
  // The search goes on behind the inserted text. If the masked form equals the URL, searching
  // again from the same place would find it for ever.
  for (size_t at = out.find(lastRequestUrl); at != std::string::npos; at = out.find(lastRequestUrl, at + masked.size())) {
    out.replace(at, lastRequestUrl.size(), masked);
  }
  return out;
}

void GameStart::ReConnectSSO(const std::string& error) {
  // Masked before anything is sent, since callers pass the raw error text, which may quote the
  // request URL.
  const std::string reason = Masked(error);
  const std::string userId = BaseDefine::GetUserId();
  const std::string deviceId = BaseDefine::GetDeviceId();
  // Put together before ChangeSSOPath, so ssoUrlIndex names the directory that failed and not the
  // next one.
  const std::string value = "error," + reason + ",uid," + userId + ",ssoUrlIndex," +
                            std::to_string(BaseDefine::SSOUrlIndex()) + ",deviceId," + deviceId + ",channelName," +
                            BaseDefine::GetChannelName();
  Telemetry([&value] { Tracker::PostAppsFlyerData3("SSOConnectError", value); });
  ++failCount;
  BaseDefine::ChangeSSOPath();
  // With three URLs the first and second failure reconnect at once; the third gives 3 < 3, which
  // is false, and brings up the dialog. With one URL or none the first failure does.
  if (failCount < BaseDefine::SERVER_SSO_COUNT()) {
    ConnectSSO();
    return;
  }
  // Reset so that retry gets a full round of all URLs again.
  failCount = 0;
  const std::string failed = "uid," + userId + ",deviceId," + deviceId;
  Telemetry([&failed] { Tracker::PostAppsFlyerData3("SSOConnectFailed", failed); });
  Logger::Log("Failed connect for " + std::to_string(BaseDefine::SERVER_SSO_COUNT()) + " times!");
  const engine::Ref<GameStart> self(this);
  UICommon::ShowMessageBox(
      Text("connect_fail"), Text("retry"),
      [self](MessageBox* box) {
        CloseBox(box);
        if (GameStart* driver = self.get()) driver->ConnectSSO();
      },
      Text("leave_game"), [](MessageBox*) { Lua::QuitGame(); }, false, 0);
}

bool GameStart::EnterGame(std::string* error) {
  // An existing "Main" is kept, not created again: only the bundle download is started anew, and
  // the directory index is not saved on this path.
  if (engine::GameObject::Find(MainGOName) != nullptr) {
    if (ResManager* resources = ResManager::Instance()) {
      resources->DownloadBundles();
    } else {
      Logger::LogError("\"Main\" carries no resource manager: the bundle update cannot restart");
    }
    return true;
  }
  std::shared_ptr<engine::ObjectTemplate> prefab =
      BundleManager::Instance().GetAsset<engine::ObjectTemplate>("Main.prefab");
  // A missing template never reaches Instantiate; both failures end in the same null test.
  engine::GameObject* main = prefab != nullptr ? engine::Instantiate(prefab) : nullptr;
  if (main == nullptr) {
    const std::string reason = "Cannot create \"Main\": no object template \"Main.prefab\" in the bundles";
    Logger::LogError(reason);
    if (error != nullptr) *error = reason;
    return false;
  }
  // Saved only once the answer led somewhere: the next start begins with a directory that worked.
  BaseDefine::SaveCurrentSSOIndex();
  // The name is what the Find above looks for, so a later EnterGame recognises this object.
  main->SetName(MainGOName);
  return true;
}

void GameStart::RestartGame() {
  // What the restart needs is checked first: tearing down without a driver to reconnect leaves a dead client.
  GameStart* driver = current.get();
  if (driver == nullptr || !driver->gameObject()->activeInHierarchy()) {
    Logger::LogError("RestartGame: no start-up driver can run the restart; nothing was torn down");
    return;
  }
  // Goes before the Lua state does: the captured callback is a script function and must be
  // released while its state still exists.
  RemoveLogHook();
  PlatformUtilies::StopBroadcast();
  PaymentManager::DestroyAll();
  SocialNetworkConnector::DestoryAll();
  GuideManagerWrapper::DestroyAll();
  if (ResManager* resources = ResManager::Instance()) resources->DestroyDontDestroyGo();
  // Runs as a coroutine on the driver because the rest has to wait for the next frame.
  driver->StartCoroutine(driver->RestartInternal());
}

engine::Routine GameStart::RestartInternal() {
  // If a script asked for the restart, it is still running at this point. The frame in between
  // lets it return before its Lua state is destroyed.
  co_await engine::NextFrame{};
  LuaManager::Instance().DestroyLuaState();
  // Begins with LuaManager's StartInit, so the old state has to be gone first.
  ConnectSSO();
}

void GameStart::CaptureError(LogCallback callback) {
  Logger::Log("open error");
  if (!callback) {
    Logger::LogWarning("CaptureError without a callback is ignored");
    return;
  }
  std::lock_guard<std::mutex> lock(logLock);
  // The first callback stays until RemoveLogHook; a later one is dropped, which also keeps a
  // second sink from being added.
  if (capturedLogCallback) return;
  capturedLogCallback = std::move(callback);
  ++captureGeneration;
  logSink = engine::Log::AddSink(
      [](const engine::LogEntry& entry) { OnLogMessage(entry.message, entry.stackTrace, entry.type); });
}

bool GameStart::IsLogCaptured() {
  std::lock_guard<std::mutex> lock(logLock);
  return static_cast<bool>(capturedLogCallback);
}

void GameStart::RemoveLogHook() {
  engine::Log::SinkId sink = 0;
  // Declared outside the locked block, so the callback is destroyed after the lock is released and
  // whatever its destructor runs cannot meet a held logLock.
  LogCallback released;
  {
    std::lock_guard<std::mutex> lock(logLock);
    if (!capturedLogCallback) return;
    released = std::move(capturedLogCallback);
    capturedLogCallback = nullptr;
    // Messages already posted carry the old number, so DeliverLogMessage drops them.
    ++captureGeneration;
    sink = std::exchange(logSink, 0);
  }
  // Outside the lock: removing waits for sinks still running, and they take the lock.
  if (sink != 0) engine::Log::RemoveSink(sink);
}

void GameStart::OnLogMessage(const std::string& text, const std::string& /*stackTrace*/, engine::LogType type) {
  // Only errors and exceptions reach the script; warnings and plain messages end here.
  if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(logLock);
    if (!capturedLogCallback) return;
    // Read under the same lock as the callback test, so the number belongs to the capture that was
    // active when the message was logged.
    generation = captureGeneration;
  }
  // The callback is a script function: it runs on the main thread, in the next frame, whichever thread
  // logged (and never inside the log call, which may come from the middle of a script).
  engine::MainThreadQueue::Instance().Post([text, generation] { DeliverLogMessage(text, generation); });
}

void GameStart::DeliverLogMessage(const std::string& text, uint64_t generation) {
  LogCallback callback;
  {
    std::lock_guard<std::mutex> lock(logLock);
    // A message posted at generation 3 is dropped after a removal (4) and a new capture (5),
    // although a callback is there again: it belongs to the earlier one.
    if (generation != captureGeneration || !capturedLogCallback) return;
    callback = capturedLogCallback;
  }
  // Called on a copy and outside the lock. The callback may log an error or call RemoveLogHook,
  // and both take logLock, which one thread cannot lock twice.
  callback(text);
}

// Only stores the account; it takes effect with the next Connect, which reads the key again. An
// empty key changes nothing.
void GameStart::ChangeAccount(const std::string& authKey, int64_t userId) { BaseDefine::SaveAuthKey(authKey, userId); }

void GameStart::ReadSavedFields(const engine::SavedFields& fields) {
  loadingUI = fields.GetComponent<MyDownloadingUI>("loadingUI");
}
