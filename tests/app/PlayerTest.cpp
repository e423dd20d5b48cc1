// The player's run on packages built here: the fatal errors of a missing or broken package and of bad settings,
// the layered settings, and the ends of the frame loop (the game quits, the time limit), on a clock of the test.
#include "app/Player.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/io/Application.h"
#include "engine/io/ZipPackage.h"
#include "resources/BundleManager.h"
#include "resources/ResManager.h"
#include "startup/BaseDefine.h"
#include "startup/Settings.h"
#include "support/LoopbackHttpServer.h"

namespace {

using nlohmann::json;

// Runs a real Player inside the test process. Messages go to a temporary file that Output() reads
// back, and time comes from now_, which moves only when the player sleeps, so a run of many
// seconds finishes without waiting.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These objects are shared by the whole process, so they are reset both here and in TearDown:
    // a test neither inherits state nor leaves any behind.
    engine::Engine::Instance().Reset();
    Settings::ResetToDefaults();
    BaseDefine::ResetForTests();
    ResManager::ResetForTests();
    BundleManager::Instance().ResetForTests();
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
  }
  void TearDown() override {
    std::fclose(out_);
    engine::Engine::Instance().Reset();
    engine::ZipPackage::ClearCache();
    // The test clock may have asked the application to quit. The request outlives the run, and
    // left standing it could end the next test's run early.
    engine::Application::ClearQuitRequest();
    Settings::ResetToDefaults();
    BaseDefine::ResetForTests();
    ResManager::ResetForTests();
    BundleManager::Instance().ResetForTests();
  }

  // A built-in bundle: a first scene holding one plain object, and the package's settings when given.
  static std::vector<uint8_t> Builtin(const std::optional<json>& settings, bool withScene = true) {
    // The writer produces a file, so the bundle is written to a scratch folder of its own and read
    // back as bytes. The folder is local to this call; the returned bytes don't depend on it.
    engine::BundleWriter writer;
    auto add = [&writer](const std::string& path, const std::string& type, const std::string& text) {
      EXPECT_TRUE(writer.Add(path, type, std::vector<uint8_t>(text.begin(), text.end())).ok());
    };
    if (withScene) add("Assets/Builtin/First.unity", "scene", R"({"objects": [{"id": 1, "name": "FirstObject"}]})");
    if (settings) add("Assets/Builtin/settings.json", "data", settings->dump());
    // Added in every case, so that a bundle without scene and settings still holds an asset and
    // differs from a good one only in what it lacks.
    add("Assets/Builtin/readme.txt", "text", "built-in");
    vtest::ScratchDir dir;
    EXPECT_TRUE(writer.WriteTo(dir.File("builtin")).ok());
    std::ifstream in(dir.File("builtin"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A zip of the entries, as the package.
  std::string Package(const std::map<std::string, std::vector<uint8_t>>& entries) {
    const std::string path = scratch_.File("game.pkg");
    // Tests that call this in a loop reuse the same path, so the previous case's package is
    // removed first.
    std::filesystem::remove(path);
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
      // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
      // zip_close. The bytes must therefore live until then, which holds because the entries
      // belong to the caller.
      zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
      EXPECT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(zip), 0);
    return path;
  }
  std::string GoodPackage(const std::optional<json>& settings = std::nullopt) {
    // An empty manifest_in is enough here: the entry has to exist, and these runs need nothing
    // listed in it.
    return Package({{"assets/manifest_in", {}}, {"assets/builtin", Builtin(settings)}});
  }

  PlayerOptions Options(const std::string& package) {
    PlayerOptions options;
    options.package = package;
    // Neither of the two folder levels is made here, so the run has to create them itself.
    options.data = scratch_.File("data/nested");
    options.fps = 10;
    options.logEnabled = false;
    return options;
  }

  // Each reading of the clock is one frame later; sleeping moves it to the time asked for.
  Player::Clock TestClock() {
    // The lambdas hold this fixture's address, so the clock must not outlive the test. Reading the
    // time doesn't advance it; only sleepUntil does.
    Player::Clock clock;
    clock.now = [this] {
      // Stands in for the game's scripts quitting. A negative quitAt_ means never; otherwise the
      // request is repeated at every reading from that time on.
      if (quitAt_ >= 0 && now_ >= quitAt_) engine::Application::Quit();
      return now_;
    };
    clock.sleepUntil = [this](double until) {
      ++sleeps_;
      now_ = until;
    };
    return clock;
  }

  int Run(const PlayerOptions& options) {
    // The player is local, so it is already destroyed when the caller looks at the engine or the
    // output.
    Player player(options, out_, -1, false, TestClock());
    return player.Run();
  }

  std::string Output() const {
    std::fflush(out_);
    // Rewinding moves the position without shortening the file. Reading to the end leaves the
    // position there, so a test that runs again rewinds first to write from the start.
    std::rewind(out_);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, out_)) > 0) text.append(buffer, got);
    return text;
  }

  vtest::ScratchDir scratch_;
  std::FILE* out_ = nullptr;
  // Starts away from zero, so a time limit has to be measured from the start of the run: with a
  // limit of 2 it ends near 102.
  double now_ = 100.0;
  double quitAt_ = -1;
  // One sleep per frame, so this counts the frames of a run.
  int sleeps_ = 0;
};

TEST_F(PlayerTest, BrokenPackagesAreOneLineErrors) {
  struct Case {
    const char* name;
    std::map<std::string, std::vector<uint8_t>> entries;  // none: no zip at all
    const char* says;
  };
  // Three bytes that are no bundle: the entry can be read from the zip, but its content cannot be
  // parsed.
  const std::vector<uint8_t> text{'n', 'o', 't'};
  const std::vector<Case> cases = {
      {"no manifest", {{"assets/builtin", Builtin(std::nullopt)}}, "has no assets/manifest_in"},
      {"no built-in bundle", {{"assets/manifest_in", {}}}, "cannot read assets/builtin"},
      {"corrupt built-in bundle", {{"assets/manifest_in", {}}, {"assets/builtin", text}}, "not a readable bundle"},
      {"no first scene",
       {{"assets/manifest_in", {}}, {"assets/builtin", Builtin(std::nullopt, /*withScene=*/false)}},
       "holds no scene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::rewind(out_);
    EXPECT_EQ(Run(Options(Package(c.entries))), Player::kFatal);
    const std::string output = Output();
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
  }
}

TEST_F(PlayerTest, MissingOrForeignPackageFilesAreFatal) {
  EXPECT_EQ(Run(Options(scratch_.File("missing.pkg"))), Player::kFatal);
  EXPECT_NE(Output().find("vantor-client: no package file"), std::string::npos);

  // This file exists but is no zip, and gets a different message from the missing one above.
  const std::string notZip = scratch_.File("plain.pkg");
  std::ofstream(notZip) << "plain text, not a zip";
  std::rewind(out_);
  EXPECT_EQ(Run(Options(notZip)), Player::kFatal);
  EXPECT_NE(Output().find("cannot open the package"), std::string::npos);
}

TEST_F(PlayerTest, SettingsFileIsLaidOverThePackagesSettings) {
  // The three keys cover each way of layering: game_server_url is only in the package and
  // survives, sso_host is in both and the file wins, sso_urls is only in the file and is added.
  const std::string package = GoodPackage(json{{"game_server_url", "10.0.0.1:9"}, {"sso_host", "packaged.host"}});
  const std::string overrides = scratch_.File("settings.json");
  std::ofstream(overrides) << R"({"sso_urls": ["http://127.0.0.1:1/api2/"], "sso_host": "override.host"})";
  PlayerOptions options = Options(package);
  options.settings = overrides;
  options.maxSeconds = 0.5;
  // Nothing quits in this run, so the limit ends it. The settings are read afterwards, as they
  // stay in place until TearDown.
  EXPECT_EQ(Run(options), Player::kTimeLimit);
  EXPECT_EQ(Settings::Current().gameServerUrl, "10.0.0.1:9");
  EXPECT_EQ(Settings::Current().ssoHost, "override.host");
  EXPECT_EQ(Settings::Current().ssoUrls, std::vector<std::string>{"http://127.0.0.1:1/api2/"});
  EXPECT_TRUE(std::filesystem::is_directory(options.data));
}

TEST_F(PlayerTest, UnusableSettingsAreFatal) {
  const std::string package = GoodPackage();
  // In turn: valid JSON that is not an object, a key with the wrong type, and text that is not
  // JSON.
  for (const char* text : {"[1, 2]", "{\"sso_urls\": \"not a list\"}", "{oops"}) {
    SCOPED_TRACE(text);
    const std::string file = scratch_.File("bad.json");
    std::ofstream(file) << text;
    PlayerOptions options = Options(package);
    options.settings = file;
    std::rewind(out_);
    EXPECT_EQ(Run(options), Player::kFatal);
    EXPECT_NE(Output().find("vantor-client: the settings"), std::string::npos);
  }
  PlayerOptions options = Options(package);
  // A settings file that was asked for must exist; its absence is not passed over in favour of the
  // package's settings.
  options.settings = scratch_.File("absent.json");
  EXPECT_EQ(Run(options), Player::kFatal);
}

TEST_F(PlayerTest, TimeLimitEndsTheRunWithCodeThree) {
  PlayerOptions options = Options(GoodPackage());
  options.maxSeconds = 2;
  EXPECT_EQ(Run(options), Player::kTimeLimit);
  EXPECT_NE(Output().find("vantor-client: stopped after --max-seconds 2 without the game quitting"), std::string::npos);
  // At 10 frames per second: about twenty frames of the first scene, which was booted.
  EXPECT_GE(sleeps_, 19);
  EXPECT_LE(sleeps_, 21);
}

TEST_F(PlayerTest, AnErrorThatStopsTheFrameLoopIsFatalAndTheRunIsTornDown) {
  Player::Clock clock = TestClock();
  // Thrown from inside the frame loop, after the scene was booted, so Run has to catch it and
  // still clean up.
  clock.sleepUntil = [](double) { throw std::runtime_error("the clock broke"); };
  Player player(Options(GoodPackage()), out_, -1, false, clock);
  EXPECT_EQ(player.Run(), Player::kFatal);
  EXPECT_NE(Output().find("vantor-client: fatal error: the clock broke\n"), std::string::npos) << Output();
  // The player is still alive here, so it was Run, not the destructor, that removed the objects.
  EXPECT_EQ(engine::Engine::Instance().objectCount(), 0u);
}

TEST_F(PlayerTest, TheGameQuittingEndsTheRunWithCodeZero) {
  PlayerOptions options = Options(GoodPackage());
  options.maxSeconds = 60;
  // The quit comes at 101, far before the limit at 160, so an end below 102 shows that the request
  // stopped the loop promptly.
  quitAt_ = now_ + 1.0;
  EXPECT_EQ(Run(options), 0);
  EXPECT_NE(Output().find("vantor-client: the game quit"), std::string::npos);
  EXPECT_LT(now_, 102.0);
  // The run tore the scene down.
  EXPECT_EQ(engine::Engine::Instance().objectCount(), 0u);
}

}  // namespace
