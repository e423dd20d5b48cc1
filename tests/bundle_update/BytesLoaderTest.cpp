// The package-file copier against a package zip built here, through the desktop's Java reader, and its
// Java calls as a recorder sees them.
#include "bundle_update/BytesLoader.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/io/Application.h"
#include "engine/io/ZipPackage.h"
#include "engine/platform/JavaBridge.h"
#include "platform_bridges/BridgeTestSupport.h"
#include "platform_bridges/DesktopJavaDefaults.h"
#include "resources/ResManager.h"
#include "support/ScratchDir.h"

using engine::JavaValue;
using Vantor::BytesLoader;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves the file exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the package in scratch_ and the copies under data_, so listing data_ for leftovers never
// meets the package itself. The loader, the resource manager and the package cache hold state
// beyond one object, so it is reset on both sides of a test.
class BytesLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(data_.path()));
    ResManager::ResetForTests();
    BytesLoader::ResetForTests();
    engine::ZipPackage::ClearCache();
    // The explicit length 14 (8 + 1 + 5) keeps the zero byte in the middle; built from a plain
    // literal, the string would stop after "packaged" and a copy cut at the zero would go
    // unnoticed.
    WritePackage({{"assets/extra.bytes", std::string("packaged\0bytes", 14)}, {"assets/other.txt", "other"}});
  }
  void TearDown() override {
    BytesLoader::ResetForTests();
    // Handlers registered by a test capture its locals, so they must be gone before the next test
    // runs.
    engine::JavaBridge::ResetToDefaults();
    engine::ZipPackage::ClearCache();
    ResManager::ResetForTests();
  }

  // Entry names are taken as they stand, "assets/" included. The data path is set last, once the
  // archive is complete on disk.
  void WritePackage(const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string path = scratch_.File("game.pkg");
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : entries) {
      // The final 0 leaves the buffer with the caller, and libzip reads it no earlier than
      // zip_close, so the entries must stay alive until then.
      zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
      ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
    engine::Application::SetDataPath(path);
  }

  vtest::ScratchDir scratch_;
  vtest::ScratchDir data_;
};

TEST_F(BytesLoaderTest, CopiesThePackageFileBesideTheBundlesAndOwnsItUntilDisposed) {
  engine::JavaBridge::ResetToDefaults();
  DesktopJavaDefaults::Install();
  // A copy is named after the last part of the given path, with "@@" appended, in the local
  // resource folder.
  const std::string copy = ResManager::GetLocalPath("extra.bytes") + "@@";
  {
    // The archive this URL names does not exist; the copy still succeeds, because just the name
    // after the last slash is looked up in the package.
    BytesLoader loader(std::string("jar:file:///any/where!/assets/extra.bytes"));
    ASSERT_EQ(loader.outFile(), copy);
    EXPECT_EQ(ReadFile(copy), std::string("packaged\0bytes", 14));
    loader.Dispose();
    EXPECT_FALSE(loader.outFile());
    EXPECT_FALSE(std::filesystem::exists(copy));
    loader.Dispose();  // once only
  }
  {
    // No Dispose here: leaving the scope has to delete the copy.
    BytesLoader owner(std::string("other.txt"));
    ASSERT_TRUE(owner.outFile());
    EXPECT_EQ(ReadFile(*owner.outFile()), "other");
  }
  EXPECT_FALSE(std::filesystem::exists(ResManager::GetLocalPath("other.txt") + "@@")) << "gone with its owner";

  // Nothing to copy: a file the package lacks, a name unfit for a path, no path at all.
  for (const char* path : {"assets/missing.bytes", "assets/", "assets/..", "dir/manifest_"}) {
    SCOPED_TRACE(path);
    BytesLoader loader{std::string(path)};
    EXPECT_FALSE(loader.outFile());
  }
  BytesLoader none{std::nullopt};
  EXPECT_FALSE(none.outFile());
  EXPECT_TRUE(BytesLoader::HasReader());
  // Collects the names ending in "@@" still in the data folder; an empty list shows that neither
  // the disposed loaders nor the failed ones left a copy.
  EXPECT_EQ(std::vector<std::string>(), [&] {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(data_.path())) {
      if (entry.path().filename().string().ends_with("@@")) left.push_back(entry.path().filename());
    }
    return left;
  }());
}

TEST_F(BytesLoaderTest, OpensTheReaderOnceWithTheActivityAndCopiesThroughIt) {
  vtest::JavaRecorder java;
  const engine::JavaObject activity{"android.app.Activity", 42};
  // An empty JavaValue stands for a player that has no current activity yet.
  java.Field(engine::JavaBridge::kPlayerClass, engine::JavaBridge::kCurrentActivityField, JavaValue());
  java.Record(BytesLoader::kReaderClass, {"Open"});
  java.Record(BytesLoader::kReaderClass, {"ReadToFile"}, JavaValue(true));

  // No activity yet: the reader stays closed and nothing is copied.
  {
    BytesLoader loader(std::string("a/extra.bytes"));
    EXPECT_FALSE(loader.outFile());
    EXPECT_FALSE(BytesLoader::HasReader());
    EXPECT_TRUE(java.calls.empty());
  }

  java.Field(engine::JavaBridge::kPlayerClass, engine::JavaBridge::kCurrentActivityField, JavaValue(activity));
  BytesLoader first(std::string("a/extra.bytes"));
  BytesLoader second(std::string("b/other.txt"));
  // Two loaders cause one "Open": the reader is shared between them and stays open.
  EXPECT_EQ(java.Methods(), (std::vector<std::string>{"Open", "ReadToFile", "ReadToFile"}));
  ASSERT_EQ(java.calls.size(), 3u);
  EXPECT_EQ(java.calls[0].args, (engine::JavaArgs{JavaValue(activity)}));
  const std::string copy = ResManager::GetLocalPath("extra.bytes") + "@@";
  // The folder "a/" is dropped before the call; Java gets the bare name and the full path to write
  // to.
  EXPECT_EQ(java.calls[1].args, (engine::JavaArgs{JavaValue("extra.bytes"), JavaValue(copy)}));
  EXPECT_EQ(first.outFile(), copy);

  // A reader that reports failure, or fails, leaves no copy behind the loader.
  java.Record(BytesLoader::kReaderClass, {"ReadToFile"}, JavaValue(false));
  EXPECT_FALSE(BytesLoader(std::string("x/extra.bytes")).outFile());
  // Replaces the recorded method with one that throws; the exception must not leave the
  // constructor.
  engine::JavaBridge::Register(BytesLoader::kReaderClass, "ReadToFile",
                               [](const engine::JavaArgs&) -> JavaValue { throw std::runtime_error("io"); });
  EXPECT_FALSE(BytesLoader(std::string("x/extra.bytes")).outFile());
}

TEST_F(BytesLoaderTest, AReaderThatFailsToOpenIsTriedAgain) {
  vtest::JavaRecorder java;
  int opens = 0;
  // The first call throws and later ones succeed. Of three EnsureReader calls, the first fails,
  // the second opens and the third finds the reader open, so the counter ends at 2.
  engine::JavaBridge::Register(BytesLoader::kReaderClass, "Open", [&opens](const engine::JavaArgs&) -> JavaValue {
    if (++opens == 1) throw std::runtime_error("not ready");
    return JavaValue();
  });
  BytesLoader::EnsureReader();
  EXPECT_FALSE(BytesLoader::HasReader());
  BytesLoader::EnsureReader();
  BytesLoader::EnsureReader();
  EXPECT_TRUE(BytesLoader::HasReader());
  EXPECT_EQ(opens, 2);
}

}  // namespace
