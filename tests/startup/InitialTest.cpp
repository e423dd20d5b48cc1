// The first scene's component against a package built here: the in-package manifest, the default bundles
// copied out of the package, the scene "Login", the rebuild marker, and what stops the start-up.
#include <lzma.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bundle_update/MD5Hash.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/SceneManager.h"
#include "engine/io/ZipPackage.h"
#include "engine/log/LogCapture.h"
#include "resources/BundleManager.h"
#include "startup/Initial.h"
#include "startup/MessageBox.h"
#include "startup/ShellComponentsFixture.h"
#include "support/ClientLog.h"
#include "support/LoopbackHttpServer.h"
#include "support/ProcessStats.h"

namespace {

std::string LzmaOf(const std::vector<uint8_t>& bytes) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 1);
  lzma_stream s = LZMA_STREAM_INIT;
  std::string out;
  if (lzma_alone_encoder(&s, &options) != LZMA_OK) return out;
  out.resize(bytes.size() + bytes.size() / 2 + 4096);
  s.next_in = bytes.data();
  s.avail_in = bytes.size();
  s.next_out = reinterpret_cast<uint8_t*>(out.data());
  s.avail_out = out.size();
  const lzma_ret ret = lzma_code(&s, LZMA_FINISH);
  out.resize(ret == LZMA_STREAM_END ? s.total_out : 0);
  lzma_end(&s);
  return out;
}

class InitialTest : public vtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Initial::Register();
    engine::ZipPackage::ClearCache();
  }
  void TearDown() override {
    engine::ZipPackage::ClearCache();
    ShellTest::TearDown();
  }

  // The package: "assets/manifest_in" (unless left out) and the four default bundles, LZMA-compressed;
  // "login" holds the scene "Login" with an object "LoginMarker". `corruptLogin` ships garbage instead.
  // `manifest`, when given, replaces the manifest's text.
  void WritePackage(bool withManifest, bool corruptLogin = false, const std::optional<std::string>& manifest = {}) {
    Vantor::AssetsRes::FullManifest records;
    std::map<std::string, std::string> entries;
    for (const std::string& name : BundleManager::GetDefaultBundles()) {
      engine::BundleWriter writer;
      const std::string path = name == "login" ? "Assets/HotRes/login/Login.unity"
                                               : "Assets/HotRes/" + name + "/" + name + ".txt";
      const std::string body =
          name == "login" ? R"({"objects": [{"id": 1, "name": "LoginMarker"}]})" : std::string("placeholder");
      ASSERT_TRUE(writer.Add(path, name == "login" ? "scene" : "text", std::vector<uint8_t>(body.begin(), body.end()))
                      .ok());
      const std::string file = scratch_.File(name);
      ASSERT_TRUE(writer.WriteTo(file).ok());
      std::ifstream in(file, std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      auto record = std::make_shared<AB>();
      record->bundle = name;
      record->assets = {path};
      record->hash = Vantor::MD5Hash::ComputeBytes(bytes);
      records.AddAB(record);
      entries["assets/" + name] = corruptLogin && name == "login" ? std::string("not an lzma file") : LzmaOf(bytes);
    }
    if (withManifest) entries["assets/manifest_in"] = manifest ? *manifest : records.ToText();
    manifestText_ = records.ToText();

    package_ = scratch_.File("game.pkg");
    int error = 0;
    zip_t* zip = zip_open(package_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (auto& [name, bytes] : entries) {
      zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
      ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
    engine::Application::SetDataPath(package_);
  }

  static Initial* MakeFirstScene() {
    engine::GameObject* first = engine::GameObject::Create("Initial");
    return first->AddComponent<Initial>();
  }
  static bool LoginLoaded() {
    return engine::SceneManager::GetActiveScene().name == "Login" && engine::GameObject::Find("LoginMarker") != nullptr;
  }

  // A new start on the same data folder, as the next launch of the client.
  static void Restart() {
    engine::Engine::Instance().Reset();
    ResManager::ResetForTests();
    BundleManager::Instance().ResetForTests();
    UICommon::ResetForTests();
    engine::ZipPackage::ClearCache();
    engine::Application::ClearQuitRequest();
  }
  // The start-up failure dialog is up; its only button quits.
  static void ExpectFailureDialogThatQuits() {
    ASSERT_EQ(UICommon::messageBoxes.size(), 1u);
    MessageBox* box = UICommon::messageBoxes[0].get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ButtonLabels().size(), 1u);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    ASSERT_TRUE(box->PressButton(0));
    EXPECT_TRUE(engine::Application::IsQuitRequested());
  }

  vtest::ScratchDir scratch_;
  std::string package_;
  std::string manifestText_;  // the honest manifest of the last package
};

TEST_F(InitialTest, CopiesTheDefaultBundlesAndLoadsLogin) {
  WritePackage(true);
  MakeFirstScene();
  ASSERT_TRUE(vtest::FramesUntil(&LoginLoaded));
  for (const std::string& name : BundleManager::GetDefaultBundles()) {
    EXPECT_TRUE(std::filesystem::is_regular_file(ResManager::GetLocalPath(name))) << name;
  }
  ASSERT_NE(ResManager::GetInpackManifest(), nullptr);
  EXPECT_NE(ResManager::GetInpackManifest()->Get("login"), nullptr);

  // The load runs to its end after the switch: the scene's bundle is unloaded and its loader goes.
  ASSERT_TRUE(vtest::FramesUntil([] { return !BundleManager::Instance().IsLoaded("login"); }));
  Frames(1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Login");
  EXPECT_EQ(engine::GameObject::Find("SceneLoader"), nullptr);
  EXPECT_NE(engine::GameObject::Find("LoginMarker"), nullptr);
}

TEST_F(InitialTest, RebuildMarkerDeletesTheLocalManifestOnlyWhenThereIsOne) {
  struct Case {
    bool marker;
    bool manifest;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string("marker ") + (c.marker ? "yes" : "no") + ", manifest " + (c.manifest ? "yes" : "no"));
    engine::Engine::Instance().Reset();
    ResManager::ResetForTests();
    BundleManager::Instance().ResetForTests();
    const std::string folder = engine::Application::persistentDataPath();
    std::filesystem::remove(folder + "/zep14");
    std::filesystem::remove(folder + "/manifest_");
    if (c.marker) std::ofstream(folder + "/zep14") << "";
    if (c.manifest) std::ofstream(folder + "/manifest_") << "not a manifest";
    WritePackage(true);
    MakeFirstScene();
    engine::Engine::Instance().Tick(0.0f);  // the component starts in the first frame
    EXPECT_EQ(std::filesystem::exists(folder + "/manifest_"), c.manifest && !c.marker);
    EXPECT_TRUE(vtest::FramesUntil(&LoginLoaded));
  }
}

// A start that cannot go on says so: the package's manifest is missing, unreadable or larger than a
// manifest can be (read under the cap on manifest texts, not the one on package entries, and without
// copies). The next start with a sound package plays.
TEST_F(InitialTest, AnUnusablePackageManifestStopsBehindADialogAndASoundOneStartsAgain) {
  struct Case {
    const char* name;
    bool withManifest;
    std::optional<std::string> text;
  } cases[] = {
      {"missing", false, std::nullopt},
      {"unreadable", true, std::string("login==three=a=b=1=h==\n")},
      {"larger than a manifest", true, std::string(Vantor::AssetsRes::FullManifest::kMaxTextSize + 1, '\n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WritePackage(c.withManifest, false, c.text);
    engine::LogCapture log;
    vtest::PeakRssGrowth memory;
    MakeFirstScene();
    ASSERT_TRUE(vtest::FramesUntil([&] { return !UICommon::messageBoxes.empty(); }));
    if (memory.ok()) EXPECT_LT(memory.bytes(), uint64_t{32} << 20);
    EXPECT_TRUE(log.Contains("Fail load file:"));
    Frames(5);
    EXPECT_NE(engine::GameObject::Find("Initial"), nullptr);
    EXPECT_FALSE(LoginLoaded());
    EXPECT_EQ(ResManager::GetInpackManifest(), nullptr);
    ExpectFailureDialogThatQuits();
  }
  Restart();
  WritePackage(true);
  MakeFirstScene();
  ASSERT_TRUE(vtest::FramesUntil(&LoginLoaded));
  EXPECT_TRUE(UICommon::messageBoxes.empty());
}

// A dependency cycle in the package's manifest drops the records on it; when a default bundle needs them
// the first start cannot copy its bundles and stops behind the dialog, where it used to sit silent.
TEST_F(InitialTest, ADependencyCycleThatCostsTheDefaultBundlesStopsBehindADialog) {
  WritePackage(true);
  std::string text = manifestText_;
  // "login" now needs "loopa", which needs "loopb", which needs "loopa".
  const size_t login = text.find("login=");
  ASSERT_NE(login, std::string::npos);
  const size_t dependencies = [&] {
    size_t at = login;
    for (int field = 0; field < 4; ++field) at = text.find('=', at) + 1;
    return at;
  }();
  text.insert(dependencies, "loopa");
  text += "loopa==0=Assets/HotRes/a/a.txt=loopb=1===\nloopb==0=Assets/HotRes/b/b.txt=loopa=1===\n";
  WritePackage(true, false, text);
  MakeFirstScene();
  ASSERT_TRUE(vtest::FramesUntil([&] { return !UICommon::messageBoxes.empty(); }));
  Frames(5);
  EXPECT_FALSE(LoginLoaded());
  ASSERT_NE(ResManager::GetInpackManifest(), nullptr);
  EXPECT_EQ(ResManager::GetInpackManifest()->DroppedOnCycles().size(), 2u);
  ExpectFailureDialogThatQuits();

  Restart();
  WritePackage(true);
  MakeFirstScene();
  ASSERT_TRUE(vtest::FramesUntil(&LoginLoaded));
  EXPECT_TRUE(UICommon::messageBoxes.empty());
}

TEST_F(InitialTest, LoginBundleThatCannotBeLoadedChangesNoScene) {
  WritePackage(true, /*corruptLogin=*/true);
  engine::LogCapture log;
  MakeFirstScene();
  // The load was tried once the bundle manager is up, with the shaders it loads last.
  ASSERT_TRUE(vtest::FramesUntil([] { return BundleManager::Instance().IsLoaded("shaders"); }));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No bundle: Login"));
  Frames(5);
  EXPECT_FALSE(LoginLoaded());
  EXPECT_NE(engine::GameObject::Find("Initial"), nullptr);
  EXPECT_TRUE(UICommon::messageBoxes.empty());
}

}  // namespace
