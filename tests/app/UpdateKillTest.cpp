// The update survives being killed: vantor-client plays the demo package against vantor-devserver and is
// killed with SIGKILL at random moments of its run, over and over on one data folder. After every kill
// "manifest_" must describe the files it lists; the next start goes on from what the kill left, and the
// last one, left alone, completes the update with the same cache as an uninterrupted run.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bundle_update/MD5Hash.h"
#include "resources/FullManifest.h"
#include "support/ChildProcess.h"
#include "support/DemoRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using vtest::demo::ReadFile;
constexpr int kKilledRuns = 24;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Bundle name to the hash "manifest_" gives it, for the records that have one.
std::map<std::string, std::string> Hashes(const Vantor::AssetsRes::FullManifest& manifest) {
  std::map<std::string, std::string> out;
  for (const auto& record : manifest.GetABs()) {
    if (record->hash && !record->hash->empty()) out[record->bundle] = Upper(*record->hash);
  }
  return out;
}

// What a kill may leave: no "manifest_" yet, or one that reads and whose hashed records describe their
// files byte for byte. Identity files are whole or absent.
void ExpectConsistent(const std::string& data) {
  const std::string manifestPath = data + "/manifest_";
  for (const char* identity : {"dvid.bin", "uvid.bin"}) {
    if (fs::exists(data + "/" + identity)) EXPECT_GT(fs::file_size(data + "/" + identity), 0u) << identity;
  }
  if (!fs::exists(manifestPath)) return;
  auto onDisk = Vantor::AssetsRes::FullManifest::Read(manifestPath);
  ASSERT_NE(onDisk, nullptr) << "\"manifest_\" does not read";
  for (const auto& [bundle, hash] : Hashes(*onDisk)) {
    const std::string file = data + "/" + bundle;
    ASSERT_TRUE(fs::exists(file)) << bundle << " is listed with a hash but missing";
    const std::string bytes = ReadFile(file);
    const std::string actual = Upper(Vantor::MD5Hash::ComputeBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
    EXPECT_EQ(actual, hash) << bundle << " does not hold the bytes \"manifest_\" lists";
  }
}

class UpdateKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vtest::demo::Built());
    std::string pattern = (fs::temp_directory_path() / "vantor-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    work_ = pattern;

    // The demo's server, with content transfers slowed so that kills often land inside the update.
    json config = vtest::demo::Config();
    config["content"]["urls"] = json::array({json{{"faults", json::array({json{{"mode", "slow"}, {"rate", 8192}}})}}});
    server_ = std::make_unique<vtest::demo::Devserver>(config, work_);
    ASSERT_TRUE(server_->started()) << "the devserver did not start";
    server_->WriteSettings(work_ + "/settings.json");
  }
  void TearDown() override {
    server_.reset();
    std::error_code ec;
    fs::remove_all(work_, ec);
  }

  std::unique_ptr<vtest::ChildProcess> StartClient(const std::string& data, const std::string& log) {
    return std::make_unique<vtest::ChildProcess>(vtest::demo::ClientArgs(data, work_ + "/settings.json"), log);
  }

  std::string work_;
  std::unique_ptr<vtest::demo::Devserver> server_;
};

TEST_F(UpdateKillTest, KilledAtRandomMomentsTheCacheStaysConsistentAndTheNextStartCompletes) {
  // An uninterrupted run gives the run's length and the cache every start must end with.
  const std::string reference = work_ + "/reference";
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(StartClient(reference, work_ + "/reference.log")->Wait(), 0) << ReadFile(work_ + "/reference.log");
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
  auto expected = Vantor::AssetsRes::FullManifest::Read(reference + "/manifest_");
  ASSERT_NE(expected, nullptr);
  ASSERT_FALSE(Hashes(*expected).empty());

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("kill delays from seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Kills land in the first two thirds of an uninterrupted run's length: the update is early in it, and a
  // run that goes on from what an earlier kill left is shorter than the reference, so most must still be cut.
  std::uniform_int_distribution<int64_t> delay(0, length.count() * 2 / 3);
  const std::string data = work_ + "/data";
  int cut = 0;
  for (int run = 0; run < kKilledRuns; ++run) {
    SCOPED_TRACE("killed run " + std::to_string(run));
    const std::string log = work_ + "/run" + std::to_string(run) + ".log";
    auto client = StartClient(data, log);
    ASSERT_TRUE(client->started());
    // Waiting is the point here: the kill must land at an arbitrary moment of the run.
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    int code = -1;
    const bool killed = client->Kill(&code);
    ExpectConsistent(data);
    // A run that ended before its kill went on from what the kills before it left: it must have played. It
    // leaves nothing to repair, so the next one starts from a fresh install.
    if (killed) {
      ++cut;
    } else {
      EXPECT_EQ(code, 0) << "a run that ended on its own";
      fs::remove_all(data);
    }
    if (HasFatalFailure() || HasFailure()) FAIL() << "after the kill:\n" << ReadFile(log);
  }
  EXPECT_GE(cut, kKilledRuns / 3) << "the kills must cut runs short, not come after their end";

  ASSERT_EQ(StartClient(data, work_ + "/last.log")->Wait(), 0) << ReadFile(work_ + "/last.log");
  EXPECT_NE(ReadFile(work_ + "/last.log").find("Game: scripts v2 are running"), std::string::npos);
  ExpectConsistent(data);
  auto onDisk = Vantor::AssetsRes::FullManifest::Read(data + "/manifest_");
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(Hashes(*onDisk), Hashes(*expected));
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("_@temp@"), std::string::npos) << name;
  }
}

}  // namespace
