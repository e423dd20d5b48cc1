/*
 * Checks the paths and URLs ResManager builds, how it loads the manifest of the local folder, and
 * how it answers from the one in the package. Each test gets a fresh temporary directory for the
 * persistent-data and package paths. ResManager keeps the folder and the manifests in static
 * state, so SetUp and TearDown both reset it; without that, a test could still see the folder of
 * the one before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/io/Application.h"
#include "engine/log/LogCapture.h"
#include "resources/ResManager.h"
#include "startup/BaseDefine.h"
#include "support/ClientLog.h"

using Vantor::AssetsRes::FullManifest;
namespace fs = std::filesystem;

namespace {

class ResManagerPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "resmgr-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real directory name
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_ + "/data"));
    engine::Application::SetDataPath(dir_ + "/base.apk");
    ResManager::ResetForTests();
  }
  void TearDown() override {
    ResManager::ResetForTests();
    // The path is moved to a directory that stays before the temporary one is deleted.
    engine::Application::SetPersistentDataPath(fs::temp_directory_path().string());
    fs::remove_all(dir_);
  }
  std::string Local(const std::string& name) const { return dir_ + "/data/" + name; }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  std::string dir_;
};

TEST_F(ResManagerPathsTest, AndroidFoldersAndPackageUrls) {
  EXPECT_EQ(ResManager::GetLocalPath("login"), dir_ + "/data/login");
  EXPECT_EQ(ResManager::GetLocalManifestPath(), dir_ + "/data/manifest_");
  EXPECT_EQ(ResManager::GetInpackUrl("login"), "jar:file://" + dir_ + "/base.apk!/assets/login");
  EXPECT_EQ(ResManager::GetInpackManifestUrl(), "jar:file://" + dir_ + "/base.apk!/assets/manifest_in");
  // The manifests' own path lookup goes through the same folder.
  EXPECT_EQ(FullManifest::LocalPath("text"), dir_ + "/data/text");

  // Set once per run: a later change of the persistent-data path does not move the folder.
  ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_ + "/other"));
  EXPECT_EQ(ResManager::GetLocalPath("login"), dir_ + "/data/login");
}

TEST_F(ResManagerPathsTest, CdnUrlsStartAtTheCurrentBase) {
  // The two bases are separated by a semicolon. ChangeCDNPath moves on to the second, and the next
  // URL is put together from the new base, the platform folder and the name.
  BaseDefine::SetCDNPath(std::string("http://127.0.0.1:9/cdn/;http://127.0.0.1:9/backup/"));
  EXPECT_EQ(ResManager::GetCdnUrl("Patches/ABC"),
            "http://127.0.0.1:9/cdn/" + BaseDefine::PLATFROM_FOLDER() + "Patches/ABC");
  BaseDefine::ChangeCDNPath();
  EXPECT_EQ(ResManager::GetCdnUrl("login"), "http://127.0.0.1:9/backup/" + BaseDefine::PLATFROM_FOLDER() + "login");
}

TEST_F(ResManagerPathsTest, LocalManifestIsReadAndValidated) {
  // Two records; only one bundle file is in the folder.
  Write(Local("manifest_"),
        "login==0=Assets/HotRes/ui/a.prefab,Assets/HotRes/ui/b.prefab==4=h2==HASH1\n"
        "text==0=Assets/HotRes/t/x.txt==1=h2==HASH2\n"
        "I:a.png,1,1,0,0\n");
  Write(Local("login"), "bundle bytes");
  // There is no bundle file for text, so validation drops that record, while login gets its shared
  // folder as prefix.
  std::shared_ptr<FullManifest> manifest = ResManager::GetLocalManifest();
  ASSERT_NE(manifest, nullptr);
  EXPECT_TRUE(manifest->IsSimplified());
  ASSERT_NE(manifest->Get("login"), nullptr);
  EXPECT_EQ(manifest->Get("login")->prefix, "Assets/HotRes/ui/");
  EXPECT_EQ(manifest->Get("text"), nullptr);
  EXPECT_EQ(manifest->GetImageLine(), "I:a.png,1,1,0,0");
  EXPECT_EQ(ResManager::GetLocalManifest(), manifest);  // read once

  // Asked again, it reads the file again.
  Write(Local("text"), "bundle bytes");
  // The text record comes back because the earlier drop changed the manifest in memory and not the
  // file.
  ResManager::LoadLocalManifest();
  EXPECT_NE(ResManager::GetLocalManifest()->Get("text"), nullptr);
}

TEST_F(ResManagerPathsTest, MissingOrUnreadableManifestStartsEmpty) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "unreadable" : "missing");
    // Forgets the manifest kept from the pass before; otherwise the second pass would not read the
    // new file. The missing case runs first because the written file stays in the folder.
    ResManager::ResetForTests();
    if (present) Write(Local("manifest_"), "login==NaN=a==1=h2==H\n");
    engine::LogCapture log;
    std::shared_ptr<FullManifest> manifest = ResManager::GetLocalManifest();
    ASSERT_NE(manifest, nullptr);
    EXPECT_TRUE(manifest->GetABs().empty());
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No manifest found: " + Local("manifest_")));
  }
}

TEST_F(ResManagerPathsTest, InpackManifestAnswersHashes) {
  // With no package manifest set, lookups answer false or no hash.
  EXPECT_EQ(ResManager::GetInpackManifest(), nullptr);
  EXPECT_FALSE(ResManager::IsCachedInpack("login", std::string("H1")));
  EXPECT_FALSE(ResManager::GetInpackHash("login").has_value());

  std::shared_ptr<FullManifest> inpack = FullManifest::ReadFromString("login==0=a==1=h2==H1\ntext==0=b==1=h2=\n");
  ASSERT_NE(inpack, nullptr);
  ResManager::SetInpackManifest(inpack);
  EXPECT_EQ(ResManager::GetInpackManifest(), inpack);
  EXPECT_EQ(ResManager::GetInpackHash("login"), "H1");
  EXPECT_EQ(ResManager::GetInpackHash("LOGIN"), "H1");
  EXPECT_FALSE(ResManager::GetInpackHash("text").has_value());  // an eight-field line has no hash
  EXPECT_FALSE(ResManager::GetInpackHash("none").has_value());

  // This form takes the bundle name and the hash from an AB. A right hash under an unknown bundle,
  // as in absent, is not a match.
  AB same, other, absent;
  same.bundle = "login";
  same.hash = "H1";
  other.bundle = "login";
  other.hash = "h1";  // hashes compare exactly
  absent.bundle = "shaders";
  absent.hash = "H1";
  EXPECT_TRUE(ResManager::IsCachedInpack(same));
  EXPECT_FALSE(ResManager::IsCachedInpack(other));
  EXPECT_FALSE(ResManager::IsCachedInpack(absent));
}

}  // namespace
