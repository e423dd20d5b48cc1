#pragma once
// Fixture for tests of the configuration store: a fresh persistent-data folder, preferences file, settings,
// Java bridge and store for every test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/platform/JavaBridge.h"
#include "startup/BaseDefine.h"
#include "startup/Settings.h"

namespace vtest {

class ConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-config-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_));
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir_ + "/prefs.sqlite"));
    Settings::ResetToDefaults();
    engine::JavaBridge::ResetToDefaults();
    engine::AtomicFile::SetFaultHook({});
    BaseDefine::ResetForTests();
  }

  void TearDown() override {
    BaseDefine::ResetForTests();
    engine::AtomicFile::SetFaultHook({});
    engine::JavaBridge::ResetToDefaults();
    Settings::ResetToDefaults();
    engine::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Path of a file in the persistent-data folder.
  std::string File(const std::string& name) const { return dir_ + "/" + name; }

  std::string Read(const std::string& name) const {
    std::string text;
    if (!engine::AtomicFile::ReadAll(File(name), text)) return "<missing>";
    return text;
  }

  void Write(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(engine::AtomicFile::WriteAtomic(File(name), text).ok);
  }

  static unsigned ModeOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return static_cast<unsigned>(info.st_mode & 0777);
  }

  // The Java layer's device id for this test; an empty answer means "none".
  static void JavaDeviceId(const std::string& id) {
    engine::JavaBridge::Register("com.vantorplay.device.DeviceUtils", "GetDeviceID",
                                 [id](const engine::JavaArgs&) { return engine::JavaValue(id); });
  }

  std::string dir_;
};

}  // namespace vtest
