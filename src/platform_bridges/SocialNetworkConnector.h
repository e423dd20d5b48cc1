#pragma once
// Social sign-in and sharing for the scripts: the social-network SDK (sign-in, app-link data, link sharing)
// and the Java bridges of VK and Google sign-in, which answer with JSON texts as messages to the receiver
// objects "vkobj" and "googleplusobj" (each carrying this component). Sign-ins report to the callback the
// script passed; the callbacks survive a restart of the client, the receiver objects do not.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "foundation/Callback.h"

class SocialNetworkConnector : public engine::Behaviour {
 public:
  using TextCallback = Vantor::Callback<const std::string&>;

  static constexpr const char* kGooglePlusObject = "googleplusobj";
  static constexpr const char* kVKObject = "vkobj";
  static constexpr const char* kVKBridge = "com.vantorplay.vk.VKBridge";
  static constexpr const char* kGoogleBridge = "com.vantorplay.GooglePlusBridge";
  static constexpr const char* kGooglePlayUnavailable = "-100";
  static constexpr const char* kLoginFailed = "-200";
  static constexpr const char* kGamesSucceeded = "GamesSucc";
  static constexpr const char* kGamesFailed = "GameFail";

  // Facebook.
  static void LoginFacebook(TextCallback callback);
  // The app link's target URL, or an empty text.
  static void GetFacebookAppLinkData(TextCallback callback);
  // Initialises the SDK when needed; no invitation is sent and the callback is never called.
  static void InviteFacebookFriends(const std::string& url, const std::string& imageUrl, TextCallback callback);
  static void LogoutFacebook();
  // The callback gets the share's raw result text, only for a completed, uncancelled, error-free share.
  static void ShareToFacebook(const std::string& contentUrl, const std::string& title, const std::string& description,
                              const std::string& photoUrl, TextCallback callback);

  // VK.
  static void LoginVK(TextCallback callback);
  static void LogoutVK();

  // Google.
  static void LoginGooglePlus(TextCallback callback);
  static void CheckGooglePlusGames(TextCallback callback);
  static void LogoutGooglePlus();
  static void CleanGooglePlusAccount();
  static void showGoogleLeaderBoard();
  static void showGoogleAchievement();
  static void unlockGoogleAchievement(const std::string& id);
  static void sendGoogleLeaderBoardScore(const std::string& boardId, int32_t score);
  // "supportGP" of the latest Google answer of kind 1.
  static bool GooglePlayAvailable() { return googleAvailable; }

  // Game Center does not exist here.
  static void LoginGameCenter(const TextCallback& callback);
  static bool IsLoggin() { return false; }
  static std::string GetiOSDeviceToken() { return {}; }

  // Destroys "googleplusobj" and "vkobj" when present and forgets them.
  static void DestoryAll();
  // Forgets the stored callbacks and the availability flag as well (tests).
  static void ResetForTests();

  // Messages from the Java bridges.
  void VKCallback(std::string_view json);
  void GooglePlusCallback(std::string_view json);
  bool ReceiveMessage(std::string_view method, const engine::MessageArg& arg) override;

 private:
  static void LoginInternal();
  static engine::GameObject* EnsureReceiver(engine::Ref<engine::GameObject>& slot, const char* name);
  // Calls the callback when set; a failure inside it is logged with `failTag` when given, else dropped.
  static void Invoke(const TextCallback& callback, const std::string& text, const char* failTag = nullptr);

  static inline TextCallback facebookCallback;
  static inline TextCallback vkCallback;
  static inline TextCallback googleCallback;
  static inline bool googleAvailable = false;
  static inline engine::Ref<engine::GameObject> googleObject;
  static inline engine::Ref<engine::GameObject> vkObject;
};
