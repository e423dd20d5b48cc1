/*
 * Carries one client session from set-up to teardown. Run goes through SetUp, BootFirstScene and
 * Loop in that order and stops at the first that fails; a failing step has already printed its
 * reason through Fail, so the exit code simply stays kFatal. OpenPackage fills builtin_, which
 * LoadSettings, BootFirstScene and Shutdown then share. Much of the state touched is process-wide
 * (quit flag, preferences, built-in bundles, Lua state), so Shutdown follows whether the run
 * succeeded or not, leaving room for another Player in the same process.
 */
#include "app/Player.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/ProgressLine.h"
#include "app/ShellConsole.h"
#include "bundle_update/BundleUpdateComponents.h"
#include "bundle_update/MyDownloadingUI.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/ZipPackage.h"
#include "engine/log/Log.h"
#include "engine/threading/MainThreadQueue.h"
#include "engine/web/Reachability.h"
#include "engine/web/WebRequest.h"
#include "foundation/UnicodeTextModel.h"
#include "input_guide/InputGuideBindings.h"
#include "input_guide/InputGuideComponents.h"
#include "march/MarchBindings.h"
#include "net/NetBindings.h"
#include "net/NetworkStarter.h"
#include "platform_bridges/BridgeSettings.h"
#include "platform_bridges/BridgesBindings.h"
#include "platform_bridges/BridgesComponents.h"
#include "platform_bridges/DesktopJavaDefaults.h"
#include "resources/ResManager.h"
#include "resources/ResourcesBindings.h"
#include "script_host/ClientBindings.h"
#include "script_host/LuaManager.h"
#include "script_host/ScriptHostBindings.h"
#include "script_host/ScriptHostComponents.h"
#include "sound/SoundBindings.h"
#include "sound/SoundComponents.h"
#include "sound/SoundManager.h"
#include "startup/GameStart.h"
#include "startup/Initial.h"
#include "startup/Settings.h"
#include "startup/ShellComponents.h"
#include "startup/StartupBindings.h"
#include "tower_defence/TowerDefenceBindings.h"
#include "tower_defence/TowerDefenceComponents.h"
#include "visuals/EffectsBindings.h"
#include "visuals/SpriteManager.h"
#include "visuals/VisualsBindings.h"
#include "world_map/IslandComponents.h"
#include "world_map/WorldMapBindings.h"
#include "world_map/ZonedBindings.h"
#include "world_map/ZonedComponents.h"

namespace fs = std::filesystem;

// Every folder's registrations, once per process: the binding layer and the type registry keep them.
void Player::RegisterClient() {
  // A second Run in the same process passes through here without registering anything twice.
  static std::once_flag once;
  std::call_once(once, [] {
    // Component types; the engine's physics, UI and render components register themselves.
    RegisterShellComponents();
    Initial::Register();
    GameStart::Register();
    RegisterScriptHostComponents();
    RegisterBundleUpdateComponents();
    ResManager::Register();
    RegisterVisualsComponents();
    RegisterEffectsComponents();
    RegisterZonedComponents();
    RegisterInputGuideComponents();
    RegisterIslandComponents();
    RegisterTowerDefenceComponents();
    RegisterSoundComponents();
    RegisterBridgesComponents();
    // Lua bindings, before the Lua state starts.
    RegisterClientBindings();
    // The persistent "Network" object's processor.
    InstallNetworkStarter();
    // The sound hook looks its manager up at each call and does nothing while there is none, so a
    // scene may load before any sound object exists.
    ResManager::SetSceneLoadHooks(
        [] {
          if (SoundManager* sound = SoundManager::Instance()) sound->ClearLoopsAndStopped();
        },
        [] { SpriteManager::Instance()->ReleaseDestroyedGroups(); });
  });
}

namespace {

// On failure `error` holds a printable reason and `text` may be partly filled. An empty file
// counts as read; LoadSettings then rejects it, because empty text is not JSON.
bool ReadFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace

// Both functions count seconds from the steady clock's epoch, so a value from `now` plus an offset
// can go straight to `sleepUntil`. Changes of the system's time of day do not disturb the frame
// pacing.
Player::Clock Player::WallClock() {
  Clock clock;
  clock.now = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  clock.sleepUntil = [](double until) {
    // The standard library does not convert fractional seconds to whole clock ticks implicitly,
    // hence the explicit cast, which drops any part of a tick.
    const auto target = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(until)));
    std::this_thread::sleep_until(target);
  };
  // Loop reads this flag to switch the engine to its wall clock as well; a clock built without it
  // leaves the engine alone.
  clock.wall = true;
  return clock;
}

// `out` is borrowed and stays open after the player is gone.
Player::Player(PlayerOptions options, std::FILE* out, int input, bool interactive, Clock clock)
    : options_(std::move(options)), out_(out), input_(input), interactive_(interactive), clock_(std::move(clock)) {}

Player::~Player() = default;

// The result is false on every path, so a step can write `return Fail(...)`. Line breaks inside
// the reason become spaces to keep it to one line, and a live progress line is erased first so
// that the message does not land on its tail.
bool Player::Fail(const std::string& reason) {
  std::string line = reason;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (progress_ != nullptr) progress_->Clear();
  std::fprintf(out_, "vantor-client: %s\n", line.c_str());
  std::fflush(out_);
  return false;
}

int Player::Run() {
  // The request is process-wide: one left over from an earlier run would end Loop in its first
  // frame.
  engine::Application::ClearQuitRequest();
  int code = kFatal;
  try {
    if (SetUp() && BootFirstScene()) code = Loop();
  } catch (const std::exception& e) {
    // The ProgressLine lived on Loop's stack and unwinding has destroyed it, so Fail must not
    // reach for it.
    progress_ = nullptr;
    Fail(std::string("fatal error: ") + e.what());
    code = kFatal;
  }
  // Also reached after a SetUp that stopped halfway, which is why Shutdown copes with a missing
  // bundle.
  Shutdown();
  return code;
}

// The order matters: the preferences file lies in the data folder, the settings come out of the
// opened package, and the component types and bindings must be registered before BootFirstScene
// loads a scene that uses them.
bool Player::SetUp() {
  engine::Log::SetConsoleEnabled(options_.logEnabled);
  engine::Log::SetConsoleMinimum(options_.logMinimum);
  engine::MainThread::Set();

  std::error_code ec;
  fs::create_directories(options_.data, ec);
  // create_directories also answers false for a folder that already exists, so its result is
  // ignored; the error code and the folder test decide instead.
  if (ec || !fs::is_directory(options_.data)) {
    return Fail("cannot create the data folder " + options_.data + (ec ? ": " + ec.message() : std::string()));
  }
  // An absolute path keeps pointing to the same folder if the working directory changes later, and
  // normalising turns "/a/../b" into "/b".
  const std::string data = fs::absolute(options_.data, ec).lexically_normal().string();
  if (!engine::Application::SetPersistentDataPath(data)) return Fail("cannot use the data folder " + data);
  if (!engine::PlayerPrefs::Open(data + "/" + engine::PlayerPrefs::kFileName)) {
    return Fail("cannot open the preferences in " + data);
  }
  if (!OpenPackage() || !LoadSettings()) return false;

  DesktopJavaDefaults::Install();
  Vantor::Emoji::InstallUnicodeTextModel();
  RegisterClient();
  engine::Reachability::Set(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  return true;
}

// Only success registers the bundle and sets the data path. The messages quote the package as it
// was typed, not the absolute path made from it.
bool Player::OpenPackage() {
  std::error_code ec;
  const std::string path = fs::absolute(options_.package, ec).lexically_normal().string();
  if (!fs::is_regular_file(path, ec)) return Fail("no package file " + options_.package);
  std::string error;
  std::shared_ptr<engine::ZipPackage> package = engine::ZipPackage::Open(path, &error);
  if (package == nullptr) return Fail("cannot open the package " + options_.package + ": " + error);
  // Only the entry's presence is tested here; its content is not read.
  if (!package->Contains(kManifestEntry)) {
    return Fail("the package " + options_.package + " has no " + kManifestEntry);
  }
  std::vector<uint8_t> bytes;
  if (!package->Read(kBuiltinEntry, &bytes, &error)) {
    return Fail("cannot read " + std::string(kBuiltinEntry) + " of the package " + options_.package + ": " + error);
  }
  builtin_ = engine::AssetBundle::LoadFromMemory(std::move(bytes), "builtin");
  if (builtin_ == nullptr) {
    return Fail("the built-in bundle " + std::string(kBuiltinEntry) + " of the package is not a readable bundle");
  }
  // From here the engine's resource lookup and builtin_ share the bundle, so Shutdown has to clear
  // both.
  engine::Resources::AddBuiltinBundle(builtin_);
  engine::Application::SetDataPath(path);
  return true;
}

// Starts from an empty object, so a package without its own settings entry is accepted as long as
// the merged text passes the checks at the end. Needs builtin_ from OpenPackage.
bool Player::LoadSettings() {
  nlohmann::json merged = nlohmann::json::object();
  if (builtin_->Contains(kPackageSettings)) {
    std::shared_ptr<engine::DataAsset> packaged = builtin_->LoadAsset<engine::DataAsset>(kPackageSettings);
    if (packaged == nullptr || !packaged->data().is_object()) {
      return Fail(std::string("the package's ") + kPackageSettings + " is not a JSON object");
    }
    merged = packaged->data();
  }
  if (options_.settings) {
    std::string text;
    std::string error;
    if (!ReadFile(*options_.settings, text, error)) return Fail(error);
    // With exceptions off, malformed text yields a discarded value, which gets the same message as
    // valid JSON that is not an object.
    nlohmann::json overrides = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (overrides.is_discarded() || !overrides.is_object()) {
      return Fail("the settings file " + *options_.settings + " is not a JSON object");
    }
    // Only top-level keys are laid over, each replaced whole: {"a":{"x":1,"y":2}} with an override
    // of {"a":{"x":5}} becomes {"a":{"x":5}}, and "y" is gone.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) merged[it.key()] = it.value();
  }
  const std::string text = merged.dump();
  Settings checked;
  std::string error;
  // The trial parse into a throwaway object supplies the reason to print, and it runs first so
  // that unusable text ends the run before LoadText sees it.
  if (!Settings::Parse(text, checked, error)) return Fail("the settings are not usable: " + error);
  Settings::LoadText(text, "the package's settings");
  if (!BridgeSettings::LoadText(text, "the package's settings")) return Fail("the bridge settings are not usable");
  return true;
}

// The order of scenes in the built-in bundle decides: the first path is the one booted.
bool Player::BootFirstScene() {
  const std::vector<std::string> scenes = builtin_->GetAllScenePaths();
  if (scenes.empty()) return Fail("the package's built-in bundle holds no scene to start with");
  if (!engine::SceneManager::LoadScene(scenes.front())) return Fail("cannot load the first scene " + scenes.front());
  return true;
}

// The object is looked up by name in every frame, since scenes and scripts may create or destroy
// it at any time. Although const for the player, this adds a rate sample to `line`. Without a
// sample the view has no byte count, and the line shows only status, bar and percentage.
std::optional<ProgressView> Player::OpeningScreen(ProgressLine& line, double now) const {
  engine::GameObject* openning = engine::GameObject::Find("Openning");
  const MyDownloadingUI* screen = openning != nullptr ? openning->GetComponent<MyDownloadingUI>() : nullptr;
  if (screen == nullptr || !screen->Showing()) return std::nullopt;
  ProgressView view;
  view.status = screen->shownInfo();
  view.fraction = screen->shownProgress();
  // Bytes and rate while the update it shows fetches its manifest or its bundles.
  const bool downloading = !screen->updater.IsNull() && (screen->phase == MyDownloadingUI::Phase::Unknown ||
                                                         screen->phase == MyDownloadingUI::Phase::ManifestSuccess);
  if (downloading) line.AddRateSample(view, engine::WebRequest::ReceivedBytes(), now);
  return view;
}

int Player::Loop() {
  const char* term = std::getenv("TERM");
  // A terminal that calls itself "dumb" cannot be relied on for the erase sequence of the live
  // line, so it gets plain lines, like a file or a pipe.
  const bool terminal = ::isatty(::fileno(out_)) != 0 && !(term != nullptr && std::string(term) == "dumb");
  ProgressLine progress(out_, terminal);
  progress.WrapEngineLog();
  progress_ = &progress;
  // Declared after `progress` and so destroyed before it: progress_ is null again by the time the
  // ProgressLine goes, on a return as well as on an exception.
  struct Unset {
    ProgressLine*& pointer;
    ~Unset() { pointer = nullptr; }
  } unset{progress_};
  ShellConsole console(out_, input_, interactive_);
  // Capturing `progress` by reference works because the console is declared later and therefore
  // goes first.
  console.SetBeforeOutput([&progress] { progress.Clear(); });
  engine::Engine& engine = engine::Engine::Instance();
  if (clock_.wall) engine.UseWallClock(true);
  const double frame = 1.0 / static_cast<double>(options_.fps);
  const double start = clock_.now();
  double last = start;
  double next = start;
  while (true) {
    const double now = clock_.now();
    // The first tick gets a step of nearly zero, as `last` starts out equal to `start`.
    engine.Tick(static_cast<float>(now - last));
    last = now;
    // Polling after the tick and before the quit check lets a dialog shown in this tick be
    // answered, and a quit caused by that answer end the loop, within the same frame.
    console.Poll();
    if (engine::Application::IsQuitRequested()) {
      progress.Clear();
      if (std::optional<std::string> dialog = console.QuitDialog()) {
        Fail("the game quit from the dialog \"" + *dialog + "\"");
        return kDialogQuit;
      }
      std::fprintf(out_, "vantor-client: the game quit\n");
      std::fflush(out_);
      return 0;
    }
    progress.Show(OpeningScreen(progress, now), now);
    // Checked after the quit request, so a game that quits in the very frame the limit runs out
    // still counts as having quit.
    if (options_.maxSeconds > 0 && clock_.now() - start >= options_.maxSeconds) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", options_.maxSeconds);
      Fail(std::string("stopped after --max-seconds ") + seconds + " without the game quitting");
      return kTimeLimit;
    }
    next += frame;
    const double after = clock_.now();
    // A late frame moves the schedule instead of being made up for by a burst of short ones. At 10
    // fps, a first frame that ends at 0.25 s sets `next` to 0.25, goes on without sleeping, and
    // the following deadline is 0.35 rather than 0.2.
    if (next < after) next = after;
    clock_.sleepUntil(next);
  }
}

// Works from the users down to what they use: scene objects first, then the Lua state, then the
// bundles and the package cache. The preferences close last, so anything torn down before can
// still reach them.
void Player::Shutdown() {
  engine::Engine& engine = engine::Engine::Instance();
  engine.SetApplicationQuit();
  engine.Reset();
  engine.UseWallClock(false);
  LuaManager::Instance().DestroyLuaState();
  // Work posted for the objects just destroyed has nothing left to act on.
  engine::MainThreadQueue::Instance().Drain();
  // The fresh Lua state may have made its host object; the next run starts from an empty scene.
  engine.Reset();
  engine::Resources::ClearBuiltinBundles();
  // Null when the run failed before OpenPackage had loaded the bundle.
  if (builtin_ != nullptr) builtin_->Unload(false);
  builtin_.reset();
  engine::ZipPackage::ClearCache();
  engine::PlayerPrefs::Close();
}
