/*
 * Runs the routine that copies a bundle out of the application package and decodes it into the
 * local folder. The fixture points the engine at a temporary package and data folder, each test
 * writes a zip with LZMA entries, and Run ticks frames until the routine ends. Success shows as
 * the bundle's name reaching the completion callback; a failure ends the routine without calling
 * it, so tests tell the two apart by the returned list, the files and the log.
 */
#include <gtest/gtest.h>
#include <lzma.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "bundle_update/DownLoadTask.h"
#include "engine/core/Behaviour.h"
#include "engine/io/Application.h"
#include "engine/io/ZipPackage.h"
#include "engine/log/LogCapture.h"
#include "resources/ResManager.h"
#include "support/ClientLog.h"
#include "support/EngineTest.h"

using engine::LogCapture;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Exists to have a behaviour on which the copy routine can be started.
class Host : public engine::Behaviour {};

// liblzma's alone encoder marks the decoded size as unknown, so the 8 size bytes at offset 5,
// behind the property byte and the dictionary size, are filled in afterwards, lowest byte first.
// For 300000 (0x493E0) they become E0 93 04 followed by five zeros.
Bytes Lzma(const std::string& text) {
  lzma_options_lzma options{};
  EXPECT_FALSE(lzma_lzma_preset(&options, 6));
  lzma_stream s = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_alone_encoder(&s, &options), LZMA_OK);
  // The fixed 1024 bytes cover the header and the overhead of very short texts, which encode to
  // more than their own length.
  Bytes out(text.size() + 1024);
  s.next_in = reinterpret_cast<const uint8_t*>(text.data());
  s.avail_in = text.size();
  s.next_out = out.data();
  s.avail_out = out.size();
  EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(s.total_out);
  lzma_end(&s);
  // The stated size of the decoded data, as the package's files carry it.
  for (int i = 0; i < 8; ++i) out[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(text.size()) >> (8 * i));
  return out;
}

// The application package: a zip with the given entries under "assets/".
void WritePackage(const std::string& path, const std::map<std::string, Bytes>& entries) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : entries) {
    // libzip does not copy the buffer (last argument 0); the map must keep it alive until
    // zip_close has written the archive.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(zip, ("assets/" + name).c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);
  // Tests rewrite the package under the same path, so a cached view of an earlier file has to be
  // dropped.
  engine::ZipPackage::ClearCache();
}

// The data folder and base.apk sit side by side under dir_, so the package never shows up in
// LocalFiles.
class DownLoadTaskInpackTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    vtest::EngineTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "inpack-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_ + "/data"));
    engine::Application::SetDataPath(dir_ + "/base.apk");
    ResManager::ResetForTests();
  }
  void TearDown() override {
    ResManager::ResetForTests();
    vtest::EngineTest::TearDown();
    engine::ZipPackage::ClearCache();
    // Points the engine away from the folder before it is deleted, so later tests do not inherit a
    // path that is gone.
    engine::Application::SetPersistentDataPath(fs::temp_directory_path().string());
    fs::remove_all(dir_);
  }

  std::string Local(const std::string& name) const { return dir_ + "/data/" + name; }
  // Returns an empty string for a file that cannot be opened.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> LocalFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ + "/data")) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted for comparison.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs RunInpack to its end; the names the completion got.
  std::vector<std::string> Run(const std::string& bundle) {
    Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
    // The callback writes here through a reference, so the routine must have ended before this
    // function returns.
    std::vector<std::string> completed;
    engine::RoutineHandle routine = host->StartCoroutine(
        DownLoadTask::RunInpack(bundle, [&](const std::string& name) { completed.push_back(name); }));
    // The bound only turns a hang into a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits for the routine's end, not for the callback, since a failed copy ends without calling
    // it.
    while (!routine.done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        // A fatal ASSERT needs a function returning void, so this records the failure and leaves
        // the loop.
        ADD_FAILURE() << "RunInpack did not end";
        break;
      }
      Frames(1);
      std::this_thread::yield();
    }
    return completed;
  }

  std::string dir_;
};

TEST_F(DownLoadTaskInpackTest, CopiesAndDecodesTheBundleIntoTheLocalFolder) {
  const std::string bundle(300000, 'b');
  WritePackage(dir_ + "/base.apk", {{"login", Lzma(bundle)}, {"text", Lzma("other")}});
  LogCapture log;
  EXPECT_EQ(Run("login"), (std::vector<std::string>{"login"}));
  EXPECT_EQ(ReadFile(Local("login")), bundle);
  EXPECT_EQ(LocalFiles(), (std::vector<std::string>{"login"}));  // no "login_@decode@" left behind
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("run inpack obb: login"));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Success to run inpack: login"));
}

TEST_F(DownLoadTaskInpackTest, MissingPackageEntryEndsWithoutCompletion) {
  WritePackage(dir_ + "/base.apk", {{"text", Lzma("other")}});
  LogCapture log;
  EXPECT_TRUE(Run("login").empty());
  EXPECT_FALSE(fs::exists(Local("login")));
  // Checked without the client-log condition, unlike the success lines: a failed load has to be
  // logged in either build.
  EXPECT_TRUE(log.Contains("Fail load file:"));
  EXPECT_GE(log.Count(engine::LogType::Error), 1u);
  EXPECT_FALSE(log.Contains("Success to run inpack"));

  // "text" was in the package, so its failure now comes from the missing file; clearing the cache
  // keeps an earlier opened package from answering.
  fs::remove(dir_ + "/base.apk");
  engine::ZipPackage::ClearCache();
  EXPECT_TRUE(Run("text").empty());  // no package at all
}

TEST_F(DownLoadTaskInpackTest, UndecodableEntryKeepsTheOldFile) {
  // Fifteen bytes hold a full 13-byte header's length and two more, so the entry can be copied but
  // holds no decodable bundle.
  WritePackage(dir_ + "/base.apk", {{"login", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}});
  // An ofstream does not create folders, so the data folder must exist before the old copy is
  // written.
  fs::create_directories(dir_ + "/data");
  std::ofstream(Local("login")) << "old copy";
  LogCapture log;
  EXPECT_TRUE(Run("login").empty());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to run inpack: login"));
  // The old file survives because the destination is not touched until decoding has succeeded.
  EXPECT_EQ(ReadFile(Local("login")), "old copy");
  EXPECT_EQ(LocalFiles(), (std::vector<std::string>{"login"}));
}

TEST_F(DownLoadTaskInpackTest, NamesUnfitForAPathAreRefused) {
  // The package really holds "manifest_", so its refusal comes from the name and not from a
  // missing entry.
  WritePackage(dir_ + "/base.apk", {{"manifest_", Lzma("x")}});
  for (const char* name : {"../login", "manifest_", "", ".hidden", "a/b"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_TRUE(Run(name).empty());
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Refused to copy a bundle with an unsafe name"));
    // This line appears when a copy begins, so its absence shows the name was refused before any
    // work started.
    EXPECT_FALSE(log.Contains("run inpack obb"));
  }
  EXPECT_FALSE(fs::exists(Local("manifest_")));
}

}  // namespace
