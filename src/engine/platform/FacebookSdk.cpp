#include "engine/platform/FacebookSdk.h"

#include <stdexcept>
#include <utility>

namespace engine {
namespace {

struct State {
  bool autoAnswer = true;
  bool initialized = false;
  std::string userId;
  std::vector<std::function<void()>> pendingInit;
  FacebookSdk::Completion pendingLogin;
  FacebookSdk::Completion pendingAppLink;
  FacebookSdk::Completion pendingShare;
  std::vector<std::string> lastPermissions;
  std::optional<FacebookSdk::ShareContent> lastShare;
};

State& S() {
  static State state;
  return state;
}

// Runs a pending completion once: the slot is emptied first, so the completion may start the next operation.
void Finish(FacebookSdk::Completion& slot, const std::optional<FacebookSdk::Result>& result) {
  FacebookSdk::Completion completion = std::move(slot);
  slot = nullptr;
  if (completion) completion(result ? &*result : nullptr);
}

FacebookSdk::Result Unavailable() {
  FacebookSdk::Result r;
  r.error = "not available on this platform";
  return r;
}

}  // namespace

bool FacebookSdk::IsInitialized() { return S().initialized; }

void FacebookSdk::Init(std::function<void()> onInitComplete) {
  if (onInitComplete) S().pendingInit.push_back(std::move(onInitComplete));
  if (S().autoAnswer) CompleteInit();
}

bool FacebookSdk::IsLoggedIn() { return !S().userId.empty(); }
std::string FacebookSdk::CurrentUserId() { return S().userId; }
void FacebookSdk::LogOut() { S().userId.clear(); }

void FacebookSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions, Completion completion) {
  if (!S().initialized) throw std::runtime_error("the SDK is not initialised");
  S().lastPermissions = permissions;
  S().pendingLogin = std::move(completion);
  if (S().autoAnswer) CompleteLogin(Unavailable());
}

void FacebookSdk::FetchAppLink(Completion completion) {
  S().pendingAppLink = std::move(completion);
  if (S().autoAnswer) CompleteAppLink(std::nullopt);
}

void FacebookSdk::ShareLink(const ShareContent& content, Completion completion) {
  S().lastShare = content;
  S().pendingShare = std::move(completion);
  if (S().autoAnswer) CompleteShare(Unavailable());
}

void FacebookSdk::SetAutoAnswer(bool on) { S().autoAnswer = on; }

void FacebookSdk::CompleteInit() {
  S().initialized = true;
  std::vector<std::function<void()>> waiting = std::move(S().pendingInit);
  S().pendingInit.clear();
  for (auto& done : waiting) done();
}

void FacebookSdk::CompleteLogin(const std::optional<Result>& result) {
  if (result && result->error.empty() && !result->cancelled) S().userId = result->userId;
  Finish(S().pendingLogin, result);
}

void FacebookSdk::CompleteAppLink(const std::optional<Result>& result) { Finish(S().pendingAppLink, result); }
void FacebookSdk::CompleteShare(const std::optional<Result>& result) { Finish(S().pendingShare, result); }
void FacebookSdk::SetLoggedIn(const std::string& userId) { S().userId = userId; }
const std::vector<std::string>& FacebookSdk::LastPermissions() { return S().lastPermissions; }
const std::optional<FacebookSdk::ShareContent>& FacebookSdk::LastShare() { return S().lastShare; }

void FacebookSdk::ResetForTests() { S() = State(); }

}  // namespace engine
