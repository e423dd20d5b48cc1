/*
 * Checks the process-wide settings of Application: the writable data folder, the package paths and
 * the quit request. These are static and outlive a single test, so each test sets the values it
 * relies on first. Folders are made inside a TempDir that is removed when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/Application.h"
#include "engine/log/LogCapture.h"

using engine::Application;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-app-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer and not a literal.
    // Without a folder the test has nothing to work in, hence the abort.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace

TEST(Application, PersistentDataPathIsCreatedAndKeptWithoutATrailingSlash) {
  TempDir dir;
  ASSERT_TRUE(Application::SetPersistentDataPath(dir / "data/nested/"));
  EXPECT_EQ(Application::persistentDataPath(), dir / "data/nested");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data/nested"));

  // Removed while running (a user clearing the cache): the next read brings it back.
  std::filesystem::remove_all(dir / "data");
  EXPECT_EQ(Application::persistentDataPath(), dir / "data/nested");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data/nested"));
}

TEST(Application, AnUnusablePersistentDataPathIsRefusedAndTheOldOneKept) {
  TempDir dir;
  ASSERT_TRUE(Application::SetPersistentDataPath(dir / "good"));
  std::ofstream(dir / "plain-file") << "x";
  engine::LogCapture capture;
  // A regular file stands where a folder would be needed, so the path cannot be created. This and
  // the empty path log one error each.
  EXPECT_FALSE(Application::SetPersistentDataPath(dir / "plain-file/sub"));
  EXPECT_FALSE(Application::SetPersistentDataPath(""));
  EXPECT_EQ(Application::persistentDataPath(), dir / "good");
  EXPECT_EQ(capture.Count(engine::LogType::Error), 2u);
}

TEST(Application, IdentifiesAsAnAndroidPlayerReadingAssetsFromThePackage) {
  Application::SetDataPath("/opt/game/base.apk");
  EXPECT_EQ(Application::dataPath(), "/opt/game/base.apk");
  // Derived from the data path: the package file is wrapped in a jar URL that points at its assets
  // folder.
  EXPECT_EQ(Application::streamingAssetsPath(), "jar:file:///opt/game/base.apk!/assets");
  EXPECT_EQ(Application::platform(), engine::RuntimePlatform::Android);
  EXPECT_FALSE(Application::isEditor());
}

TEST(Application, QuitIsARequestThePlayerLoopReads) {
  // The flag is shared by the whole process, so it is cleared first and left cleared at the end.
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::IsQuitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::IsQuitRequested());
  Application::ClearQuitRequest();
  EXPECT_FALSE(Application::IsQuitRequested());
}
