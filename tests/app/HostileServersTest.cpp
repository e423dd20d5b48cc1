// vantor-client plays the demo package against vantor-devserver whose directory and content network are
// hostile: answers without end or far larger than they can be, a remote manifest with records the client
// must refuse. Each is refused within its bounds; where the run can go on it plays, where it cannot it
// stops visibly, and the next start against honest servers on the same data folder plays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kBuild = VANTOR_BINARY_DIR;
const std::string kClient = kBuild + "/vantor-client";
const std::string kDevserver = kBuild + "/tools/devserver/vantor-devserver";
const std::string kDemo = kBuild + "/demo";
constexpr const char* kPlays = "Game: scripts v2 are running";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Played {
  int code = -1;
  long peakRss = 0;
  std::string log;
};

class HostileServersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& file : {kClient, kDevserver, kDemo + "/demo.pkg", kDemo + "/server/devserver.json"}) {
      ASSERT_TRUE(fs::exists(file)) << file << " is missing: build vantor-client, vantor-devserver and demo_package";
    }
    if (std::system("command -v xz >/dev/null 2>&1") != 0) GTEST_SKIP() << "xz is not installed";
    fs::copy_file(kDemo + "/server/remote_manifest.lzma", work_.File("remote_manifest.lzma"));
  }

  // The demo's server configuration, with its content folder where the build left it.
  static json DemoConfig() {
    json config = json::parse(ReadFile(kDemo + "/server/devserver.json"));
    config["content"]["root"] = kDemo + "/server/content";
    return config;
  }

  // Plays the package once against a devserver started with `config`, on the data folder `data`.
  Played Play(const json& config, const std::string& data, int maxSeconds = 60) {
    const std::string name = "run" + std::to_string(++runs_);
    std::ofstream(work_.File(name + ".json")) << config.dump();
    vtest::ChildProcess server({kDevserver, "--config", work_.File(name + ".json")}, "");
    EXPECT_TRUE(server.started());
    const json addresses = json::parse(server.ReadLine(), nullptr, false);
    EXPECT_TRUE(addresses.is_object() && addresses.contains("directory")) << "the devserver did not start";
    std::ofstream(work_.File(name + ".settings")) << json{{"sso_urls", addresses["directory"]}}.dump();
    vtest::ChildProcess client({kClient, "--package", kDemo + "/demo.pkg", "--data", data, "--settings",
                                work_.File(name + ".settings"), "--max-seconds", std::to_string(maxSeconds)},
                               work_.File(name + ".log"));
    Played run;
    run.code = client.Wait(&run.peakRss);
    run.log = ReadFile(work_.File(name + ".log"));
    return run;
  }

  // Nothing of the update's temporary files is left in the data folder.
  static void ExpectNoTemporaryFiles(const std::string& data) {
    for (const auto& entry : fs::directory_iterator(data)) {
      const std::string file = entry.path().filename().string();
      for (const char* part : {"_raw", "_v2", "_@decode@", "_@temp@", ".part.", ".~"}) {
        EXPECT_EQ(file.find(part), std::string::npos) << file;
      }
      EXPECT_NE(file, "temp");
    }
  }

  vtest::ScratchDir work_;
  int runs_ = 0;
};

// Answers the client refuses and retries elsewhere or again: the same run still plays, holding no more
// memory than an honest run does, give or take the limits.
TEST_F(HostileServersTest, RefusedAnswersAreRetriedAndTheRunStillPlays) {
  const Played honest = Play(DemoConfig(), work_.File("honest"));
  ASSERT_EQ(honest.code, 0) << honest.log;

  json config = DemoConfig();
  config["directory"]["urls"][0]["faults"] = json::array({json{{"mode", "endless"}, {"times", 1}}});
  config["content"]["urls"] = json::array({json{
      {"faults", json::array({json{{"mode", "endless"}, {"path", "lualocale_10"}, {"times", 1}},
                              json{{"mode", "oversize"}, {"path", "manifest2"}, {"bytes", 1 << 30}, {"times", 1}}})}}});
  const std::string data = work_.File("data");
  const Played hostile = Play(config, data);
  EXPECT_EQ(hostile.code, 0) << hostile.log;
  EXPECT_NE(hostile.log.find(kPlays), std::string::npos) << hostile.log;
  EXPECT_LT(hostile.peakRss, honest.peakRss + (256L << 20)) << "honest run: " << honest.peakRss;
  ExpectNoTemporaryFiles(data);
}

// A remote manifest whose required records are refused cannot give play its bundles: the start stops
// behind the manifest dialog (whose button quits) instead of sitting on the loading screen. The next start
// against an honest directory plays.
TEST_F(HostileServersTest, ARemoteManifestWithRefusedRequiredRecordsStopsTheStartThenAnHonestOnePlays) {
  const std::string text = work_.File("remote_manifest");
  ASSERT_EQ(std::system(("xz --format=lzma -dc " + Quote(work_.File("remote_manifest.lzma")) + " > " + Quote(text)).c_str()), 0);
  std::ofstream(work_.File("hostile_manifest")) << "../../evil,,0,5,x,0123456789ABCDEF0123456789ABCDEF=" << ReadFile(text);
  ASSERT_EQ(std::system(("xz --format=lzma -c " + Quote(work_.File("hostile_manifest")) + " > " +
                         Quote(work_.File("hostile_manifest.lzma"))).c_str()), 0);
  json config = DemoConfig();
  config["directory"]["answer"]["mf_d"] = "${BASE64:" + work_.File("hostile_manifest.lzma") + "}";

  const std::string data = work_.File("data");
  const Played stopped = Play(config, data);
  EXPECT_EQ(stopped.log.find(kPlays), std::string::npos) << stopped.log;
  EXPECT_EQ(stopped.log.find("--max-seconds"), std::string::npos) << "the start sat silent\n" << stopped.log;
  EXPECT_FALSE(fs::exists(data + "/evil"));
  ExpectNoTemporaryFiles(data);

  const Played next = Play(DemoConfig(), data);
  EXPECT_EQ(next.code, 0) << next.log;
  EXPECT_NE(next.log.find(kPlays), std::string::npos) << next.log;
}

}  // namespace
