#pragma once
// Stand-in for the social-network SDK of the phone build (sign-in, app-link data, link sharing). There is no
// such SDK here: by default every operation answers at once and neutrally (initialised, sign-in and sharing
// fail, no app link); with automatic answers off, operations wait until a test or the player completes them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FacebookSdk {
 public:
  // What a finished operation reports; none (a null pointer) when the SDK gave no result object.
  struct Result {
    std::string error;  // empty on success
    bool cancelled = false;
    std::string userId;     // the access token's user id (sign-in)
    std::string rawResult;  // sharing
    std::string targetUrl;  // app link
  };
  using Completion = std::function<void(const Result*)>;

  struct ShareContent {
    std::string contentUrl;
    std::string title;
    std::string description;
    std::string photoUrl;  // empty: none
  };

  static bool IsInitialized();
  // Completes at once with automatic answers, else at CompleteInit.
  static void Init(std::function<void()> onInitComplete);
  static bool IsLoggedIn();
  // The current access token's user id; empty when nobody is signed in.
  static std::string CurrentUserId();
  static void LogOut();
  // Throws std::runtime_error when the SDK is not initialised (as the phone SDK refuses then).
  static void LogInWithReadPermissions(const std::vector<std::string>& permissions, Completion completion);
  static void FetchAppLink(Completion completion);
  static void ShareLink(const ShareContent& content, Completion completion);

  // Test and player side.
  static void SetAutoAnswer(bool on);
  static void CompleteInit();
  // Finishes the pending sign-in; a successful result (no error) signs its user in.
  static void CompleteLogin(const std::optional<Result>& result);
  static void CompleteAppLink(const std::optional<Result>& result);
  static void CompleteShare(const std::optional<Result>& result);
  static void SetLoggedIn(const std::string& userId);
  static const std::vector<std::string>& LastPermissions();
  static const std::optional<ShareContent>& LastShare();
  static void ResetForTests();
};

}  // namespace engine
