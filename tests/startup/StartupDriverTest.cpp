// The start-up driver against the devserver's server directory on loopback: the success road to "Main", the
// pass over the directory URLs and its dialogs, the error answers, time-outs, the restart and the log hook.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/PlayerPrefs.h"
#include "engine/lua/LuaFunction.h"
#include "engine/threading/MainThreadQueue.h"
#include "engine/ui/UILabel.h"
#include "platform_bridges/PaymentManager.h"
#include "sound/SoundManager.h"
#include "startup/StartupDriverFixture.h"
#include "support/ClientLog.h"

namespace starttest {
namespace {

using engine::GameObject;

// Runs the whole success road: one request to the first URL, its answer applied, and the game
// object "Main" made without a dialog. The stored key holds "&", "=" and a space, so writing it
// unescaped would add a parameter "x" to the query.
TEST_F(StartupDriverTest, SuccessAnswerLeadsToMain) {
  StartDirectory(SuccessAnswer());
  // A key that would change the shape of the query if it were written as it stands.
  BaseDefine::SaveAuthKey("old&x=1 key", 77);
  engine::LogCapture log;
  GameStart* driver = MakeDriver();

  ASSERT_TRUE(Until([] { return GameObject::Find("Main") != nullptr; }));
  // Asserted rather than expected, because the next line indexes the first request.
  ASSERT_EQ(Requests(), 1u);
  const devserver::DirectoryRequest request = directory_->Requests()[0];
  EXPECT_EQ(request.url, 0u);
  EXPECT_EQ(request.Value("au_k"), "old&x=1 key");
  EXPECT_FALSE(request.Has("x"));
  std::vector<std::string> keys = request.Keys();
  std::erase(keys, "ipv6");   // the family "localhost" resolves to is the machine's
  std::erase(keys, "rl_in");  // the role is drawn at the first start
  // Compared as a vector, so the order of the query parameters is checked too, not just their
  // presence.
  EXPECT_EQ(keys, (std::vector<std::string>{"au_k", "v", "ch", "dev_id", "dev_id2", "bd_t"}));
  EXPECT_EQ(request.Has("ipv6"), driver->useIpv6());

  // The logged URL hides the key; the driver keeps the real one.
  EXPECT_EQ(log.Count("old&x=1"), 0u);
  // The escaped form must stay out of the log as well: "&" becomes %26 and "=" becomes %3D, which
  // would still reveal the key.
  EXPECT_EQ(log.Count("old%26x%3D1"), 0u);
  // With the client log off there is no line to find, so the check is conditional. The two counts
  // of zero above hold either way.
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("au_k=***"));
  EXPECT_NE(driver->lastRequestUrl.find("au_k=old%26x%3D1%20key"), std::string::npos);

  // The answer is applied and the resource manager on "Main" starts the update once.
  GameObject* main = GameObject::Find("Main");
  EXPECT_NE(main->GetComponent<ResManager>(), nullptr);
  EXPECT_EQ(ObjectsNamed("Main"), 1u);
  // The fixture counts update starts here. A second "Main" or a second start would raise it above
  // 1.
  EXPECT_EQ(updates_, 1);
  EXPECT_EQ(BaseDefine::SERVER_GAME_URL(), kGameServer);
  // The address is the base from the answer with the platform folder "android/" appended.
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://127.0.0.1:7002/android/");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "answer-key");
  EXPECT_EQ(BaseDefine::ServerId(), 3);
  // The default of -1 tells a stored index 0, the first URL, from nothing stored at all.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SSOIndex", -1), 0);
  EXPECT_EQ(driver->failCount, 0);
  EXPECT_EQ(EventCount("SSOConnectSuccess"), 1u);
  EXPECT_EQ(EventCount("SSOConnectError"), 0u);
  // LastInit() is dereferenced below, so the test has to stop here if the support service was not
  // started.
  ASSERT_EQ(AIHelpSupport::InitCount(), 1);
  EXPECT_EQ(AIHelpSupport::LastInit()->appKey, BaseDefine::SupportAppKey());
  EXPECT_EQ(AIHelpSupport::LastInit()->domain, BaseDefine::SupportDomain());
  EXPECT_EQ(AIHelpSupport::LastInit()->appId, BaseDefine::SupportAppId());
  EXPECT_TRUE(LuaManager::Instance().CanLoad());
  EXPECT_TRUE(shown_.empty());
}

// One pass tries each of the two URLs once and then asks the player. Every failed attempt sends
// SSOConnectError, while the failed pass as a whole sends SSOConnectFailed, which gives the counts
// 2 and 1.
TEST_F(StartupDriverTest, BothDirectoryUrlsFailingAskOnceThenRetryStartsANewPass) {
  const json fail = json::array({json{{"mode", "status"}, {"status", 500}}});
  StartDirectory(SuccessAnswer(), fail, fail);
  GameStart* driver = MakeDriver();

  ASSERT_TRUE(UntilShown(1));
  // Extra frames give a stray third request or a second dialog the chance to appear before the
  // counts are checked.
  Frames(3);
  ASSERT_EQ(Requests(), 2u);
  EXPECT_EQ(directory_->Requests()[0].url, 0u);
  EXPECT_EQ(directory_->Requests()[1].url, 1u);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "Cannot connect");
  EXPECT_EQ(shown_[0].buttons, (std::vector<std::string>{"Retry", "Leave"}));
  // The counter is back at zero when the dialog is up, so that "Retry" gets a full pass of two
  // attempts instead of failing at once.
  EXPECT_EQ(driver->failCount, 0);
  EXPECT_EQ(EventCount("SSOConnectError"), 2u);
  EXPECT_EQ(EventCount("SSOConnectFailed"), 1u);
  EXPECT_EQ(GameObject::Find("Main"), nullptr);

  // "retry" closes the box and starts a pass at the URL after the last one tried.
  ASSERT_TRUE(Press("Retry"));
  ASSERT_TRUE(UntilShown(2));
  ASSERT_EQ(Requests(), 4u);
  // The last URL tried was 1, so the next index wraps round to 0. Both URLs still answer with
  // status 500, which is why the second pass ends in a dialog too.
  EXPECT_EQ(directory_->Requests()[2].url, 0u);
  EXPECT_EQ(directory_->Requests()[3].url, 1u);
  // Two dialogs have been shown by now, but the first was closed by its button, so one box is
  // open.
  EXPECT_EQ(UICommon::messageBoxes.size(), 1u);

  ASSERT_TRUE(Press("Leave"));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(StartupDriverTest, AnAnswerFailingHalfWayCountsAsAFailedAttempt) {
  // No usable content-network URL: the answer fails after the pass counter would have been reset.
  json answer = SuccessAnswer();
  // The list is separated by semicolons, so this value holds nothing but empty entries and leaves
  // no base to use.
  answer["bd_url"] = ";;";
  StartDirectory(answer);
  engine::LogCapture log;
  GameStart* driver = MakeDriver();

  ASSERT_TRUE(UntilShown(1));
  Frames(3);
  // Both URLs serve this same answer, so the failure while applying it moves the driver to the
  // second URL and then to the dialog.
  EXPECT_EQ(Requests(), 2u);
  EXPECT_EQ(shown_[0].text, "Cannot connect");
  EXPECT_EQ(driver->failCount, 0);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No content-network URL is set"));
  EXPECT_EQ(GameObject::Find("Main"), nullptr);
}

TEST_F(StartupDriverTest, MalformedAnswerIsRetriedLikeAFailedTransfer) {
  // The transfer itself succeeds. The body breaks off inside the word "true", so the failure comes
  // from parsing and has to reach the same retry path.
  const json malformed = json::array({json{{"mode", "malformed"}, {"body", "{\"succ\": tru"}}});
  StartDirectory(SuccessAnswer(), malformed, malformed);
  engine::LogCapture log;
  MakeDriver();

  ASSERT_TRUE(UntilShown(1));
  EXPECT_EQ(Requests(), 2u);
  EXPECT_EQ(shown_[0].text, "Cannot connect");
  // One line for each of the two URLs, so neither parse failure is swallowed.
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("Directory answer not applied"), 2u);
  EXPECT_EQ(EventCount("SSOConnectSuccess"), 0u);
}

// The time-out runs on frame time, which the test steps by hand, so no real fifteen seconds pass.
TEST_F(StartupDriverTest, SilentDirectoryTimesOutAfterFifteenSecondsOfFrameTime) {
  const json stall = json::array({json{{"mode", "stall"}}});
  StartDirectory(SuccessAnswer(), stall, stall);
  MakeDriver();

  // The request must have reached the server before the clock is stepped; otherwise the count of
  // one below could fail for lack of real time.
  ASSERT_TRUE(UntilRequests(1));
  // Fourteen frames of one second stay under the limit of fifteen. The two frames further down
  // make sixteen and cross it.
  Frames(14, 1.0f);
  EXPECT_EQ(Requests(), 1u);
  EXPECT_TRUE(shown_.empty());
  Frames(2, 1.0f);
  ASSERT_TRUE(UntilRequests(2));
  EXPECT_EQ(directory_->Requests()[1].url, 1u);
  // The time starts afresh with the second request: thirty seconds have been stepped in all by
  // now, yet no dialog is up, because this attempt has used fourteen.
  Frames(14, 1.0f);
  EXPECT_TRUE(shown_.empty());
  Frames(2, 1.0f);
  ASSERT_TRUE(UntilShown(1));
  EXPECT_EQ(shown_[0].text, "Cannot connect");
  EXPECT_EQ(Requests(), 2u);
}

TEST_F(StartupDriverTest, NoReachabilityAsksBeforeAnyRequest) {
  StartDirectory(SuccessAnswer());
  engine::Reachability::Set(engine::NetworkReachability::NotReachable);
  MakeDriver();

  // There is no waiting here: the dialog is already up when MakeDriver returns, before a request
  // could have been sent.
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "No network");
  EXPECT_EQ(shown_[0].buttons, (std::vector<std::string>{"Retry", "Leave"}));
  // While the dialog waits for an answer, further frames must not start a connection behind it.
  Frames(5);
  EXPECT_EQ(Requests(), 0u);

  // Back online: "retry" runs the start-up through.
  engine::Reachability::Set(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  ASSERT_TRUE(Press("Retry"));
  ASSERT_TRUE(Until([] { return GameObject::Find("Main") != nullptr; }));
  EXPECT_EQ(Requests(), 1u);
  // The box of the first question has to be gone once the game has started.
  EXPECT_TRUE(UICommon::messageBoxes.empty());
  EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(StartupDriverTest, LeaveOnTheUnreachableDialogQuits) {
  StartDirectory(SuccessAnswer());
  engine::Reachability::Set(engine::NetworkReachability::NotReachable);
  MakeDriver();
  ASSERT_TRUE(Press("Leave"));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
}

// One row of the error table: what the directory answers and what the player then sees. The row's
// name also becomes the test's name, so it may hold nothing but letters, digits and underscores.
struct ErrorCase {
  const char* name;
  int err;
  // Sent along with the code, such as the closing time "err_t" or the download address "c_d_url".
  json fields;
  const char* text;                  // the dialog's text; empty: the error is retried instead
  std::vector<std::string> buttons;  // of the dialog
  const char* countdown;             // the timer label once the box runs; empty: no countdown
};

class StartupErrorAnswerTest : public StartupDriverTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StartupErrorAnswerTest, ShowsItsDialog) {
  const ErrorCase& c = GetParam();
  // Both URLs give the same error, so a wrong retry would show up as a second request and could
  // not end in a quiet success.
  const json error = json::array({json{{"mode", "error"}, {"err", c.err}, {"fields", c.fields}}});
  StartDirectory(SuccessAnswer(), error, error);
  engine::LogCapture log;
  MakeDriver();

  ASSERT_TRUE(UntilShown(1));
  Frames(3);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Server SSO Error Code : " + std::to_string(c.err)));
  // An empty text marks the rows whose error has no dialog of its own.
  if (std::string(c.text).empty()) {
    // Retried with the next URL like any failure, then the pass's dialog.
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(shown_[0].text, "Cannot connect");
    return;
  }
  // A single request shows that the dialog came from the first answer, with no attempt at the
  // second URL.
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(shown_[0].text, c.text);
  EXPECT_EQ(shown_[0].buttons, c.buttons);
  MessageBox* box = TopBox();
  ASSERT_NE(box, nullptr);
  engine::UILabel* timer = box->timerLabel.get();
  ASSERT_NE(timer, nullptr);
  if (std::string(c.countdown).empty()) {
    // The label belongs to every box, so without a countdown it is expected to be there but
    // switched off.
    EXPECT_FALSE(timer->gameObject()->activeSelf());
  } else {
    EXPECT_TRUE(timer->gameObject()->activeSelf());
    EXPECT_EQ(timer->text(), c.countdown);
    // Two frames of 0.6 s make 1.2 s, enough for the label to lose at least one second.
    Frames(2, 0.6f);
    EXPECT_NE(timer->text(), c.countdown);
  }
  // No retry follows the closed-server and forced-upgrade dialogs.
  Frames(30, 0.5f);
  // The thirty frames of half a second make 15 s, as long as a request may take, and stay well
  // below the shortest countdown of 42 s, so the box is still counting.
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(shown_.size(), 1u);
}

// Code 215 takes its seconds from "err_t": 42 shows as 00:00:42, while 0 falls back to the 300 s
// that code 214 uses, shown as 00:05:00. Code 203 needs "c_d_url" for its dialog; without it there
// is nothing to open, and the error is retried like an unknown code.
INSTANTIATE_TEST_SUITE_P(
    Codes, StartupErrorAnswerTest,
    ::testing::Values(
        ErrorCase{"ServerClosedCountsDownFrom300", 214, json::object(), "Server closed", {"Leave"}, "00:05:00"},
        ErrorCase{"PartnerClosedCountsDownItsTime", 215, json{{"err_t", 42}}, "Partner closed", {"Leave"}, "00:00:42"},
        ErrorCase{"PartnerClosedWithZeroTime", 215, json{{"err_t", 0}}, "Partner closed", {"Leave"}, "00:05:00"},
        ErrorCase{"MustUpgradeWithUrl", 203, json{{"c_d_url", "https://store.example/vantor"}}, "New version",
                  {"Upgrade", "Leave"}, ""},
        ErrorCase{"MustUpgradeWithoutUrlIsRetried", 203, json::object(), "", {}, ""},
        ErrorCase{"OtherCodesAreRetried", 500, json::object(), "", {}, ""}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Hands the answer straight to the driver, without a server, once for a web address and twice for
// addresses that the platform must not be asked to open.
TEST_F(StartupDriverTest, ForcedUpgradeOpensOnlyWebUrlsAndKeepsTheBoxOpen) {
  for (const char* url : {"https://store.example/vantor", "javascript:alert(1)", "file:///etc/passwd"}) {
    SCOPED_TRACE(url);
    engine::Application::ClearOpenedURLs();
    // The open boxes are shared by the whole process, so each round clears them; otherwise the
    // counts below would include the previous address.
    UICommon::ResetForTests();
    shown_.clear();
    GameStart* driver = MakeDriver();
    std::string error;
    // The result is true although "succ" is false: an error that got its dialog counts as handled
    // and is not retried.
    ASSERT_TRUE(driver->OnHttpRequestResponed(json{{"succ", false}, {"err", 203}, {"c_d_url", url}}.dump(), &error));
    ASSERT_EQ(shown_.size(), 1u);
    ASSERT_TRUE(Press("Upgrade"));
    const bool web = std::string(url).starts_with("https://");
    EXPECT_EQ(engine::Application::OpenedURLs(), web ? std::vector<std::string>{url} : std::vector<std::string>{});
    // The upgrade is compulsory, so pressing the button must not close the box, whether or not an
    // address was opened.
    EXPECT_EQ(UICommon::messageBoxes.size(), 1u);
    // Each round wakes a driver of its own, so the old one goes first. The frame after it lets the
    // removal finish.
    engine::Object::Destroy(driver->gameObject());
    Frames(1);
  }
}

// A good answer that also carries "c_d_url" offers the upgrade with "Later" in place of "Leave".
// The start waits for that choice.
TEST_F(StartupDriverTest, OptionalUpgradeEntersTheGameLater) {
  json answer = SuccessAnswer();
  answer["c_d_url"] = "http://store.example/vantor";
  StartDirectory(answer);
  MakeDriver();

  ASSERT_TRUE(UntilShown(1));
  EXPECT_EQ(shown_[0].text, "New version");
  EXPECT_EQ(shown_[0].buttons, (std::vector<std::string>{"Upgrade", "Later"}));
  ASSERT_TRUE(Press("Upgrade"));
  EXPECT_EQ(engine::Application::OpenedURLs(), std::vector<std::string>{"http://store.example/vantor"});
  // Opening the store page does not enter the game; the box stays open so that "Later" can still
  // be pressed.
  EXPECT_EQ(GameObject::Find("Main"), nullptr);
  ASSERT_TRUE(Press("Later"));
  // No frame is run in between: the press itself makes "Main".
  EXPECT_NE(GameObject::Find("Main"), nullptr);
  EXPECT_TRUE(UICommon::messageBoxes.empty());
}

// A restart tears down what the first start built, part of it inside the call and the rest one
// frame later, then connects again. It keeps the existing "Main" count at one and starts the
// update a second time.
TEST_F(StartupDriverTest, RestartWithMainRestartsTheUpdateAndEndsThePlatformServices) {
  StartDirectory(SuccessAnswer());
  MakeDriver();
  ASSERT_TRUE(Until([] { return GameObject::Find("Main") != nullptr; }));
  ASSERT_EQ(updates_, 1);

  // A Ref turns empty once its object is destroyed, so these handles show below which objects the
  // restart removed.
  const engine::Ref<GameObject> kept = GameObject::Create("kept");
  ResManager::Instance()->AddDontDestroyGo(kept.get());
  const engine::Ref<GameObject> payment = GameObject::Create(PaymentManager::kObjectName);
  payment->AddComponent<PaymentManager>();
  const engine::Ref<GameObject> vk = GameObject::Create("vkobj");
  const engine::Ref<GameObject> replay = GameObject::Create("game_replay_obj");
  GameStart::CaptureError([](const std::string&) {});
  ASSERT_TRUE(GameStart::IsLogCaptured());

  GameStart::RestartGame();
  // The log hook and the root of the kept objects are gone before the call returns.
  EXPECT_FALSE(GameStart::IsLogCaptured());
  EXPECT_EQ(ResManager::Instance()->GetDontDestroyRoot(), nullptr);
  EXPECT_TRUE(LuaManager::Instance().CanLoad());  // disposed one frame later
  Frames(1);
  EXPECT_FALSE(kept);
  EXPECT_FALSE(payment);
  EXPECT_FALSE(vk);
  EXPECT_FALSE(replay);

  // The second update comes after a second directory request, so the restart does not reuse the
  // first answer.
  ASSERT_TRUE(Until([this] { return updates_ == 2; }));
  EXPECT_EQ(Requests(), 2u);
  EXPECT_EQ(ObjectsNamed("Main"), 1u);
  EXPECT_TRUE(LuaManager::Instance().CanLoad());
}

// The restart must also work when the scene that held the driver at the start has been left, and
// when the order comes from a script.
TEST_F(StartupDriverTest, RestartAfterTheScriptsChangedSceneConnectsAgainAndRestartsTheUpdate) {
  StartDirectory(SuccessAnswer());
  MakeDriver();
  ASSERT_TRUE(Until([] { return GameObject::Find("Main") != nullptr; }));
  ASSERT_EQ(updates_, 1);

  // The scripts leave "Login" for a scene of their own, then restart the client from there.
  ASSERT_TRUE(RunScript("ResManager.Instance:LoadScene('Town')"));
  // The marker object stands for the finished load of "Town"; restarting earlier would test the
  // wrong scene.
  ASSERT_TRUE(Until([] { return GameObject::Find("TownMarker") != nullptr; }));
  const engine::Ref<GameObject> kept = GameObject::Create("kept");
  ResManager::Instance()->AddDontDestroyGo(kept.get());
  // The script runs in the Lua state that the restart disposes. Disposal waits for the next frame,
  // so the call can return first.
  ASSERT_TRUE(RunScript("GameStart.RestartGame()"));
  Frames(1);
  EXPECT_FALSE(kept);

  ASSERT_TRUE(Until([this] { return updates_ == 2; }));
  EXPECT_EQ(Requests(), 2u);
  EXPECT_EQ(ObjectsNamed("Main"), 1u);
  // Going back to the start-up must not leave a second driver beside the one in use.
  EXPECT_EQ(ObjectsNamed("GameStart"), 1u);
  EXPECT_TRUE(LuaManager::Instance().CanLoad());
}

// Without a driver nobody could connect again, so the restart has to leave everything as it is,
// the log hook included, rather than stop half way.
TEST_F(StartupDriverTest, RestartWithoutADriverTearsNothingDown) {
  StartDirectory(SuccessAnswer());
  // "Main" is built by hand here, which gives a resource manager without a driver.
  GameObject* main = GameObject::Create("Main");
  main->AddComponent<ResManager>();
  const engine::Ref<GameObject> kept = GameObject::Create("kept");
  ResManager::Instance()->AddDontDestroyGo(kept.get());
  const engine::Ref<GameObject> payment = GameObject::Create(PaymentManager::kObjectName);
  GameStart::CaptureError([](const std::string&) {});

  GameStart::RestartGame();
  // Destruction can come a frame after the call, so the handles are checked after two frames.
  Frames(2);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(payment);
  EXPECT_TRUE(GameStart::IsLogCaptured());

  // A driver of a "Login" loaded again takes over; the restart then runs.
  MakeIdleDriver();
  // The same call as before now has an effect, since a driver exists.
  GameStart::RestartGame();
  Frames(1);
  EXPECT_FALSE(kept);
  EXPECT_FALSE(GameStart::IsLogCaptured());
}

TEST_F(StartupDriverTest, ADriverWakingAgainTakesOverTheFlagsOfTheEarlierOne) {
  StartDirectory(SuccessAnswer());
  GameStart* first = MakeDriver();
  ASSERT_TRUE(Until([] { return GameObject::Find("Main") != nullptr; }));
  // A fresh driver starts at 0, so the value 1 can reach the second one only from the first.
  first->failCount = 1;
  const bool ipv6 = first->useIpv6();

  // The scripts load "Login" again: its driver wakes beside the resource manager and asks nothing.
  GameStart* second = MakeDriver();
  Frames(1);
  EXPECT_EQ(GameStart::Current(), second);
  EXPECT_EQ(second->failCount, 1);
  EXPECT_EQ(second->useIpv6(), ipv6);
  EXPECT_EQ(ObjectsNamed("GameStart"), 2u) << "the earlier object stays until the next scene load";
  // Still the one request of the first driver: with a resource manager present, the new driver
  // does not connect.
  EXPECT_EQ(Requests(), 1u);
  ASSERT_TRUE(RunScript("ResManager.Instance:LoadScene('Town')"));
  // The scene load removes the earlier object, while the current driver outlives it.
  ASSERT_TRUE(Until([] { return GameObject::Find("TownMarker") != nullptr; }));
  EXPECT_EQ(ObjectsNamed("GameStart"), 1u);
  EXPECT_EQ(GameStart::Current(), second);
}

// A driver that finds a resource manager knows the game has been started before. It stops the
// sounds left over and sends no request.
TEST_F(StartupDriverTest, DriverWakingBesideAResourceManagerClearsTheSoundInsteadOfConnecting) {
  StartDirectory(SuccessAnswer());
  GameObject* main = GameObject::Create("Main");
  main->AddComponent<ResManager>();
  auto* sound = main->AddComponent<SoundManager>();
  const engine::Ref<engine::AudioSource> loop = main->AddComponent<engine::AudioSource>();
  // Looping sounds have one source per name, one-shot sounds a list per name; both maps have to be
  // emptied.
  sound->loopSources["rain"] = loop.get();
  sound->oneShotSources["click"].push_back(main->AddComponent<engine::AudioSource>());
  ASSERT_EQ(SoundManager::Instance(), sound);

  MakeDriver();
  // The maps are empty as soon as the driver has woken; the source components themselves are
  // checked after a few frames.
  EXPECT_TRUE(sound->loopSources.empty());
  EXPECT_TRUE(sound->oneShotSources.empty());
  Frames(5);
  EXPECT_FALSE(loop);
  EXPECT_EQ(Requests(), 0u);
}

// Follows messages from the logging thread through the queue to the callback, and shows what a
// restart does to the hook and to that queue.
TEST_F(StartupDriverTest, CaptureErrorKeepsTheFirstCallbackAndCallsItOnTheMainThread) {
  struct Received {
    std::string text;
    std::thread::id thread;
  };
  std::vector<Received> first;
  std::vector<Received> second;
  MakeIdleDriver();  // the restarts below need one
  GameStart::CaptureError([&first](const std::string& m) { first.push_back({m, std::this_thread::get_id()}); });
  // While a hook is set, a further capture is ignored, so this callback must receive nothing until
  // the restart.
  GameStart::CaptureError([&second](const std::string& m) { second.push_back({m, std::this_thread::get_id()}); });

  // Of these three messages just the error is to be passed on; warnings and plain lines are not
  // captured.
  std::thread worker([] {
    engine::Log::Error("boom on a worker");
    engine::Log::Warning("only a warning");
    engine::Log::Info("only a line");
  });
  // Joining first makes sure the worker's message is queued before the one logged below, which
  // fixes the order checked later.
  worker.join();
  engine::Log::Exception("thrown here");
  EXPECT_TRUE(first.empty());  // delivered in the frame loop, not inside the log call
  Frames(1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].text, "boom on a worker");
  EXPECT_EQ(first[1].text, "thrown here");
  // The first message was logged on the worker, so equal thread ids prove that it was handed over.
  for (const Received& r : first) EXPECT_EQ(r.thread, std::this_thread::get_id());
  EXPECT_TRUE(second.empty());

  // After a restart the hook is gone, messages still queued are dropped, and a new capture takes effect.
  engine::Log::Error("queued before the restart");
  GameStart::RestartGame();
  engine::Log::Error("after the restart");
  Frames(1);
  // Neither message arrived: the one was dropped from the queue, the other found no hook.
  EXPECT_EQ(first.size(), 2u);
  GameStart::CaptureError([&second](const std::string& m) { second.push_back({m, std::this_thread::get_id()}); });
  engine::Log::Error("for the new callback");
  Frames(1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].text, "for the new callback");
  // The callback refers to a local vector, so the hook has to be removed before the test returns.
  GameStart::RestartGame();
}

// A Lua state may not be entered from another thread, so an error logged on a worker must reach
// the script's callback through the frame loop.
TEST_F(StartupDriverTest, ScriptsCaptureErrorsLoggedOnAnyThread) {
  LuaManager& lua = LuaManager::Instance();
  lua.DestroyLuaState();  // the next start binds the start-up's classes too
  MakeIdleDriver();       // starts the Lua state; the restart at the end needs it
  ASSERT_TRUE(lua.CanLoad());
  // The chunk gives back a function that sets the hook and in turn returns a reader. The reader
  // joins the captured messages with "|", so a message delivered twice would show.
  const std::string script =
      "return function()\n"
      "  assert(GameStart.MainGOName == 'Main' and GameStart.GATrackerName == 'GATracker')\n"
      "  Captured = {}\n"
      "  GameStart.CaptureError(function(m) Captured[#Captured + 1] = m end)\n"
      "  return function() return table.concat(Captured, '|') end\n"
      "end\n";
  engine::LuaFunction setUp = lua.DoFunction(std::span(reinterpret_cast<const uint8_t*>(script.data()), script.size()),
                                             "capture");
  ASSERT_TRUE(setUp.valid());
  engine::LuaFunction read = setUp.Call().AsFunction();
  ASSERT_TRUE(read.valid());
  engine::LogCapture log;

  std::thread worker([] { engine::Log::Error("from the worker"); });
  worker.join();
  // The script's callback runs in this frame, on the main thread.
  Frames(1);
  EXPECT_EQ(read.Call().AsString(), "from the worker");
  EXPECT_FALSE(log.Contains("Can't access lua in bg thread"));
  // Takes the hook off again, since its callback is a function of this Lua state.
  GameStart::RestartGame();
}

// The bundles lack "Main.prefab": a good answer leads nowhere, so it counts as a failed attempt.
class StartupWithoutMainTest : public StartupDriverTest {
 protected:
  // Set in the constructor because the test framework calls SetUp after it, so the fixture sees
  // the flag while preparing the bundles.
  StartupWithoutMainTest() { withMainPrefab_ = false; }
};

// Both answers are good, yet each attempt fails when "Main" cannot be made. The driver must end in
// the usual dialog instead of hanging or asking the directory for ever.
TEST_F(StartupWithoutMainTest, AGoodAnswerWithoutMainPrefabEndsInTheFailureDialogWithItsRetry) {
  StartDirectory(SuccessAnswer());
  GameStart* driver = MakeDriver();

  ASSERT_TRUE(UntilShown(1));
  Frames(3);
  EXPECT_EQ(Requests(), 2u);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "Cannot connect");
  EXPECT_EQ(shown_[0].buttons, (std::vector<std::string>{"Retry", "Leave"}));
  EXPECT_EQ(driver->failCount, 0);
  // The failure comes after the answer was received and is still reported once per URL.
  EXPECT_EQ(EventCount("SSOConnectError"), 2u);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SSOIndex", -1), -1) << "no directory is remembered as the one that worked";
  EXPECT_EQ(GameObject::Find("Main"), nullptr);

  ASSERT_TRUE(Press("Retry"));
  ASSERT_TRUE(UntilShown(2));
  EXPECT_EQ(Requests(), 4u);
  // The retry closed the first box, so the second dialog stands alone.
  EXPECT_EQ(UICommon::messageBoxes.size(), 1u);
}

// Here the attempt fails late, after the player has answered the offer. "Later" must then lead to
// the second URL, as any other failure does.
TEST_F(StartupWithoutMainTest, LaterOnTheUpgradeOfferWithoutMainPrefabTriesTheNextDirectory) {
  json answer = SuccessAnswer();
  answer["c_d_url"] = "http://store.example/vantor";
  StartDirectory(answer);
  MakeDriver();
  ASSERT_TRUE(UntilShown(1));
  ASSERT_TRUE(Press("Later"));
  ASSERT_TRUE(UntilRequests(2));
  EXPECT_EQ(directory_->Requests()[1].url, 1u);
  EXPECT_EQ(EventCount("SSOConnectError"), 1u);
  EXPECT_EQ(GameObject::Find("Main"), nullptr);
}

}  // namespace
}  // namespace starttest
