/*
 * Runs Facebook requests through its SDK and VK and Google requests through Java bridge classes.
 * Facebook answers arrive in lambdas; the bridges send JSON messages to a persistent receiver
 * object, where ReceiveMessage picks VKCallback or GooglePlusCallback by method name. A bridge
 * login takes two steps: initSDK is answered with act 1, which starts the login, and act 2 brings
 * its outcome. The waiting callbacks are static, one for each network, so a new request replaces
 * the previous callback.
 */
#include "platform_bridges/SocialNetworkConnector.h"

#include <exception>
#include <optional>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/FacebookSdk.h"
#include "foundation/Logger.h"
#include "foundation/Utils.h"
#include "platform_bridges/JavaAnswerReader.h"

using engine::FacebookSdk;
using Vantor::Utils;

namespace {

// The "err" value of a successful answer. A missing "err" reads as 0 and therefore counts as a
// failure.
constexpr int32_t kSuccess = 1;

// Initialises the SDK first when needed.
void WithSdk(std::function<void()> then) {
  // With the SDK ready, the action runs before this function returns; otherwise it is handed to
  // Init, so callers must not rely on it having run.
  if (FacebookSdk::IsInitialized()) {
    then();
  } else {
    FacebookSdk::Init(std::move(then));
  }
}

}  // namespace

void SocialNetworkConnector::Invoke(const TextCallback& stored, const std::string& text, const char* failTag) {
  if (!stored) return;
  // A copy: the callback may sign in again and so replace the stored one while it runs.
  const TextCallback callback = stored;
  // Without a tag, an exception from the callback travels on to whoever called Invoke; with one,
  // it is logged under that tag and stops here.
  if (failTag == nullptr) {
    callback(text);
    return;
  }
  try {
    callback(text);
  } catch (const std::exception& e) {
    Logger::LogError(std::string(failTag) + e.what());
  }
}

void SocialNetworkConnector::LoginFacebook(TextCallback callback) {
  // Stored before the SDK is touched, because LoginInternal takes no argument and reads this slot
  // when the outcome is known. A second login started meanwhile therefore also receives the first
  // one's answer.
  facebookCallback = std::move(callback);
  WithSdk(&LoginInternal);
}

void SocialNetworkConnector::LoginInternal() {
  // An existing session is answered at once with its user id, without a new login request.
  if (FacebookSdk::IsLoggedIn()) {
    Invoke(facebookCallback, FacebookSdk::CurrentUserId());
    return;
  }
  try {
    FacebookSdk::LogInWithReadPermissions({"public_profile"}, [](const FacebookSdk::Result* result) {
      // Stays empty when the result carries an error, so an empty id tells the caller that the
      // login failed. A null result falls back to the SDK's current user.
      std::string id;
      if (result == nullptr) {
        id = FacebookSdk::CurrentUserId();
      } else if (result->error.empty()) {
        id = result->userId;
      }
      Invoke(facebookCallback, id);
    });
  } catch (const std::exception& e) {
    // A login that cannot be started is answered with an empty id as well, so the caller is not
    // left waiting.
    Logger::LogWarning(std::string("Facebook login failed to start: ") + e.what());
    Invoke(facebookCallback, std::string());
  }
}

void SocialNetworkConnector::GetFacebookAppLinkData(TextCallback callback) {
  // The callback travels inside the lambdas instead of a static slot, so overlapping requests keep
  // their own. A null result is answered with an empty text.
  WithSdk([callback = std::move(callback)] {
    FacebookSdk::FetchAppLink([callback](const FacebookSdk::Result* result) {
      Invoke(callback, result != nullptr ? result->targetUrl : std::string());
    });
  });
}

void SocialNetworkConnector::InviteFacebookFriends(const std::string&, const std::string&, TextCallback) {
  // Only makes sure the SDK is initialised; the texts are ignored and the callback is never
  // called.
  WithSdk([] {});
}

void SocialNetworkConnector::LogoutFacebook() {
  // Checks for initialisation first, so a logout neither starts the SDK nor asks it about a
  // session before it is ready.
  if (FacebookSdk::IsInitialized() && FacebookSdk::IsLoggedIn()) FacebookSdk::LogOut();
}

void SocialNetworkConnector::ShareToFacebook(const std::string& contentUrl, const std::string& title,
                                             const std::string& description, const std::string& photoUrl,
                                             TextCallback callback) {
  FacebookSdk::ShareContent content{contentUrl, title, description, photoUrl};
  FacebookSdk::ShareLink(content, [callback = std::move(callback)](const FacebookSdk::Result* result) {
    // Errors, cancelled shares and empty results end silently: the callback hears only of a share
    // with a raw result, so a caller must not wait for a refusal.
    if (result == nullptr || !result->error.empty() || result->cancelled || result->rawResult.empty()) return;
    Invoke(callback, result->rawResult);
  });
}

engine::GameObject* SocialNetworkConnector::EnsureReceiver(engine::Ref<engine::GameObject>& slot, const char* name) {
  // An existing receiver is reused, so repeated logins do not pile up objects with the same name.
  // The slot belongs to one network, and the name must match the one passed to its bridge.
  if (engine::GameObject* existing = slot.get()) return existing;
  engine::GameObject* go = engine::GameObject::Create(name);
  engine::Object::DontDestroyOnLoad(go);
  go->AddComponent<SocialNetworkConnector>();
  slot = go;
  return go;
}

void SocialNetworkConnector::LoginVK(TextCallback callback) {
  vkCallback = std::move(callback);
  // The receiver has to exist before initSDK is called, since that call passes its name as the
  // address for answers.
  EnsureReceiver(vkObject, kVKObject);
  Utils::ExecutionAndroidApi(kVKBridge, "initSDK", {kVKObject, "VKCallback"});
}

void SocialNetworkConnector::LogoutVK() {
  // The receiver doubles as a sign that this network was used: before the first login, or after
  // DestoryAll, a logout does nothing.
  if (vkObject) Utils::ExecutionAndroidApi(kVKBridge, "logout");
}

void SocialNetworkConnector::LoginGooglePlus(TextCallback callback) {
  googleCallback = std::move(callback);
  EnsureReceiver(googleObject, kGooglePlusObject);
  Utils::ExecutionAndroidApi(kGoogleBridge, "initSDK", {kGooglePlusObject, "GooglePlusCallback"});
}

void SocialNetworkConnector::CheckGooglePlusGames(TextCallback callback) {
  // Shares the slot with LoginGooglePlus, so this check takes over the answers of a login still
  // under way.
  googleCallback = std::move(callback);
  EnsureReceiver(googleObject, kGooglePlusObject);
  Utils::ExecutionAndroidApi(kGoogleBridge, "checkGooglePlusGames");
}

void SocialNetworkConnector::LogoutGooglePlus() {
  if (googleObject) Utils::ExecutionAndroidApi(kGoogleBridge, "logout");
}

void SocialNetworkConnector::CleanGooglePlusAccount() {
  if (googleObject) Utils::ExecutionAndroidApi(kGoogleBridge, "cleanDefaultAccount");
}

void SocialNetworkConnector::showGoogleLeaderBoard() {
  if (googleObject) Utils::ExecutionAndroidApi(kGoogleBridge, "showGoogleLeaderBoard");
}

void SocialNetworkConnector::showGoogleAchievement() {
  if (googleObject) Utils::ExecutionAndroidApi(kGoogleBridge, "showGoogleAchievement");
}

void SocialNetworkConnector::unlockGoogleAchievement(const std::string& id) {
  if (googleObject) Utils::ExecutionAndroidApi(kGoogleBridge, "unlockGoogleAchievement", {id});
}

void SocialNetworkConnector::sendGoogleLeaderBoardScore(const std::string& boardId, int32_t score) {
  if (googleObject) Utils::ExecutionAndroidApi(kGoogleBridge, "sendGoogleLeaderBoardScore", {boardId, score});
}

// Answers immediately with an empty text, the same value a failed Facebook login gives.
void SocialNetworkConnector::LoginGameCenter(const TextCallback& callback) { Invoke(callback, std::string()); }

void SocialNetworkConnector::DestoryAll() {
  // Receivers are also found by the names the Java layer addresses them by (a scene may carry one).
  const std::pair<engine::Ref<engine::GameObject>*, const char*> receivers[] = {{&googleObject, kGooglePlusObject},
                                                                                {&vkObject, kVKObject}};
  for (const auto& [slot, name] : receivers) {
    if (engine::GameObject* receiver = slot->get()) engine::Object::Destroy(receiver);
    // An empty slot makes the next login create a new receiver and turns the calls guarded by it
    // into no-ops until then. The stored callbacks are kept; only ResetForTests clears them.
    slot->Reset();
    if (engine::GameObject* named = engine::GameObject::Find(name)) engine::Object::Destroy(named);
  }
}

void SocialNetworkConnector::ResetForTests() {
  DestoryAll();
  facebookCallback = nullptr;
  vkCallback = nullptr;
  googleCallback = nullptr;
  googleAvailable = false;
}

bool SocialNetworkConnector::ReceiveMessage(std::string_view method, const engine::MessageArg& arg) {
  // An argument that is not a text is treated as empty; the callback then drops it with a warning,
  // but the message still counts as handled.
  const std::string* text = std::get_if<std::string>(&arg);
  const std::string json = text != nullptr ? *text : std::string();
  if (method == "VKCallback") {
    VKCallback(json);
    return true;
  }
  if (method == "GooglePlusCallback") {
    GooglePlusCallback(json);
    return true;
  }
  return false;
}

void SocialNetworkConnector::VKCallback(std::string_view json) {
  std::optional<nlohmann::json> answer = JavaAnswerReader::Parse(json, "VKCallback");
  if (!answer) return;
  const int32_t act = JavaAnswerReader::Int(*answer, "act");
  if (act == 1) {
    // The second login step, taken only while a callback is stored to receive its outcome.
    if (vkCallback) Utils::ExecutionAndroidApi(kVKBridge, "login");
  } else if (act == 2) {
    if (JavaAnswerReader::Int(*answer, "err") != kSuccess) {
      Invoke(vkCallback, kLoginFailed);
    } else {
      // {"act":2,"err":1,"ext":"u5"} hands "u5" to the callback, while {"act":2} alone ends in
      // kLoginFailed above. The callback stays stored, so a later answer reaches it again.
      Invoke(vkCallback, JavaAnswerReader::Text(*answer, "ext"), "VKCallback Fail:");
    }
  }
}

void SocialNetworkConnector::GooglePlusCallback(std::string_view json) {
  std::optional<nlohmann::json> answer = JavaAnswerReader::Parse(json, "GooglePlusCallback");
  if (!answer) return;
  const int32_t act = JavaAnswerReader::Int(*answer, "act");
  const bool success = JavaAnswerReader::Int(*answer, "err") == kSuccess;
  switch (act) {
    case 1:
      // Recorded before the callback check, so the availability is updated even when nobody is
      // waiting.
      googleAvailable = JavaAnswerReader::Bool(*answer, "supportGP");
      if (!googleCallback) return;
      if (googleAvailable) {
        Utils::ExecutionAndroidApi(kGoogleBridge, "login");
      } else {
        // Without Play support there is no second step, so the waiting callback gets its final
        // answer here.
        Invoke(googleCallback, kGooglePlayUnavailable);
      }
      return;
    case 2:
      if (!success) {
        Invoke(googleCallback, kLoginFailed);
      } else {
        Invoke(googleCallback, JavaAnswerReader::Text(*answer, "ext"), "GooglePlusCallback Fail2:");
      }
      return;
    // Both outcomes are fixed texts; "ext" is not read for this kind.
    case 103:
      if (!success) {
        Invoke(googleCallback, kGamesFailed);
      } else {
        Invoke(googleCallback, kGamesSucceeded, "GooglePlusCallback Fail3:");
      }
      return;
    // Unknown kinds, including an answer without "act", which reads as 0, leave the callback and
    // the availability unchanged.
    default:
      return;
  }
}
