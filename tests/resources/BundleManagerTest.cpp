#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "resources/ABIndexer.h"
#include "resources/BundleManager.h"
#include "support/ClientLog.h"
#include "support/RecordFetcher.h"
#include "resources/FullManifest.h"
#include "resources/ResManager.h"
#include "support/EngineTest.h"

using engine::LogCapture;
using Vantor::AssetsRes::FullManifest;
using vtest::Bytes;
namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(VANTOR_BINARY_DIR) + "/tools/bundletool/bundletool";

class Host : public engine::Behaviour {};

// Bundle records in memory, with the calls the loader made.
class MapFetcher : public vtest::RecordFetcher {
 public:
  void AddAB(std::shared_ptr<AB> record) override {
    added.push_back(record->bundle);
    Store(std::move(record));
  }
  void BundleFailed(std::string_view bundle) override {
    failed.emplace_back(bundle);
    RecordFetcher::BundleFailed(bundle);
  }

  std::vector<std::string> added;
  std::vector<std::string> failed;
};

std::string Scene(const std::string& root) { return R"({"objects": [{"id": 1, "name": ")" + root + R"("}]})"; }
std::string Template(const std::string& root) { return Scene(root); }
std::string ShaderJson(const std::string& name, int queue = 2000) {
  return R"({"name": ")" + name + R"(", "renderQueue": )" + std::to_string(queue) + "}";
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class BundleManagerTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    vtest::EngineTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "bundlemgr-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_ + "/data"));
    engine::Application::SetDataPath(dir_ + "/base.apk");
    ResManager::ResetForTests();
    BundleManager::Instance().ResetForTests();
  }
  void TearDown() override {
    BundleManager::Instance().ResetForTests();
    ResManager::ResetForTests();
    engine::Resources::ClearBuiltinBundles();
    for (const auto& bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(false);
    vtest::EngineTest::TearDown();
    engine::Application::SetPersistentDataPath(fs::temp_directory_path().string());
    fs::remove_all(dir_);
  }

  static BundleManager& Manager() { return BundleManager::Instance(); }
  static void ManagerReleases(const ABFetcher* fetcher) { Manager().ReleaseFetcher(fetcher); }
  std::string Local(const std::string& name) const { return dir_ + "/data/" + name; }

  void WriteBundle(const std::string& path, const std::vector<vtest::Entry>& entries) {
    fs::create_directories(fs::path(path).parent_path());
    std::vector<uint8_t> bytes = vtest::BuildBundle(entries);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A bundle file in the local folder holding one text entry per asset path.
  void WriteLocalBundle(const std::string& name, const std::vector<std::string>& paths) {
    std::vector<vtest::Entry> entries;
    for (const std::string& p : paths) entries.push_back({p, "text", Bytes(name + ":" + p)});
    WriteBundle(Local(name), entries);
  }

  Host* MakeHost() {
    engine::GameObject* main = engine::GameObject::Create("Main");
    main->SetSurvivesSceneLoad(true);  // the resource manager's object survives scene changes
    return main->AddComponent<Host>();
  }

  // Ticks frames until the routine ends; the bound only turns a hang into a failure.
  bool RunToEnd(const engine::RoutineHandle& routine) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!routine.done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
      std::this_thread::yield();
    }
    return true;
  }

  // Makes `fetcher` the bundle manager's source of records, as the start-up does.
  void Use(Host* host, ABFetcher* fetcher) {
    ASSERT_TRUE(RunToEnd(host->StartCoroutine(Manager().Initiate(host, fetcher))));
  }

  int Tool(const std::vector<std::string>& args) {
    std::string command = Quote(kTool);
    for (const std::string& a : args) command += " " + Quote(a);
    return std::system((command + " 2>&1").c_str());
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string dir_;
};

TEST_F(BundleManagerTest, LoadsDependenciesFirstAndKeepsBundlesLoaded) {
  MapFetcher fetcher;
  fetcher.Put("ui", {"Assets/HotRes/ui/Button.prefab"}, {"common", "fonts"});
  fetcher.Put("common", {"Assets/HotRes/common/a.txt"}, {"fonts"});
  fetcher.Put("fonts", {"Assets/HotRes/fonts/f.txt"});
  for (const char* name : {"ui", "common", "fonts"}) WriteLocalBundle(name, {std::string("Assets/HotRes/x/") + name});
  Host* host = MakeHost();
  Use(host, &fetcher);

  std::shared_ptr<engine::AssetBundle> ui = Manager().LoadBundle("UI");
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(Manager().IsLoaded("ui"));
  EXPECT_TRUE(Manager().IsLoaded("common"));
  EXPECT_TRUE(Manager().IsLoaded("fonts"));
  EXPECT_EQ(Manager().LoadBundle("ui"), ui);  // answered from the loaded bundles
  EXPECT_EQ(Manager().GetAB("Common"), fetcher.GetAbByBundle("common"));

  LogCapture log;
  EXPECT_EQ(Manager().LoadBundle("nothing"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No bundle: nothing"));
  EXPECT_TRUE(fetcher.failed.empty());
}

TEST_F(BundleManagerTest, MissingSecondDependencyLeavesTheFirstLoaded) {
  MapFetcher fetcher;
  fetcher.Put("ui", {"Assets/HotRes/ui/a.txt"}, {"common", "gone"});
  fetcher.Put("common", {"Assets/HotRes/common/b.txt"});
  WriteLocalBundle("ui", {"Assets/HotRes/ui/a.txt"});
  WriteLocalBundle("common", {"Assets/HotRes/common/b.txt"});
  Host* host = MakeHost();
  Use(host, &fetcher);

  LogCapture log;
  EXPECT_FALSE(Manager().LoadBundleWithDependencies(fetcher.GetAbByBundle("ui")));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Dependency bundle not exist: gone"));
  EXPECT_TRUE(Manager().IsLoaded("common"));
  EXPECT_FALSE(Manager().IsLoaded("ui"));
  EXPECT_TRUE(fetcher.failed.empty());  // a missing record is not a failed file
  EXPECT_NE(fetcher.GetAbByBundle("ui"), nullptr);
}

TEST_F(BundleManagerTest, MissingOrBrokenFilesAreReportedToTheFetcher) {
  MapFetcher fetcher;
  fetcher.Put("absent", {"Assets/HotRes/a/x.txt"});
  fetcher.Put("broken", {"Assets/HotRes/b/x.txt"});
  fetcher.Put("top", {"Assets/HotRes/t/x.txt"}, {"broken"});
  fs::create_directories(dir_ + "/data");
  std::ofstream(Local("broken")) << "not a bundle";
  WriteLocalBundle("top", {"Assets/HotRes/t/x.txt"});
  Host* host = MakeHost();
  Use(host, &fetcher);

  LogCapture log;
  EXPECT_EQ(Manager().LoadBundle("absent"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Bundle does not exist: " + Local("absent")));
  EXPECT_EQ(Manager().LoadBundle("top"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to load bundle broken from path: " + Local("broken")));
  EXPECT_EQ(fetcher.failed, (std::vector<std::string>{"absent", "broken"}));
  EXPECT_FALSE(Manager().IsLoaded("top"));
  EXPECT_EQ(fetcher.GetAbByBundle("absent"), nullptr);
}

TEST_F(BundleManagerTest, DependencyCyclesAreRefused) {
  MapFetcher fetcher;
  fetcher.Put("a", {"Assets/HotRes/a/x.txt"}, {"b"});
  fetcher.Put("b", {"Assets/HotRes/b/x.txt"}, {"a"});
  fetcher.Put("top", {"Assets/HotRes/t/x.txt"}, {"c"});  // a loop below the bundle asked for
  fetcher.Put("c", {"Assets/HotRes/c/x.txt"}, {"d"});
  fetcher.Put("d", {"Assets/HotRes/d/x.txt"}, {"c"});
  fetcher.Put("self", {"Assets/HotRes/s/x.txt"}, {"self"});
  for (const char* name : {"a", "b", "top", "c", "d", "self"}) WriteLocalBundle(name, {std::string("x/") + name});
  Host* host = MakeHost();
  Use(host, &fetcher);

  LogCapture log;
  EXPECT_FALSE(Manager().LoadBundleWithDependencies(fetcher.GetAbByBundle("a")));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("dependency cycle: a -> b -> a")) << log.Entries().back().message;
  EXPECT_FALSE(Manager().LoadBundleWithDependencies(fetcher.GetAbByBundle("top")));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("dependency cycle: c -> d -> c"));
  EXPECT_EQ(Manager().LoadBundle("self"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("dependency cycle: self -> self"));
  EXPECT_TRUE(Manager().LoadedBundleNames().empty());
  EXPECT_TRUE(fetcher.failed.empty());

  EXPECT_FALSE(BundleManager::GetRelatedBundles(&fetcher, {"a"}).has_value());
  EXPECT_FALSE(BundleManager::GetRelatedBundles(&fetcher, {"top"}).has_value());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Refused bundles on a dependency cycle: c -> d -> c"));
}

// A manifest may chain its records as deep as its size allows: the walks over them keep their own stack
// and visit each record once, so a chain of 100 000 records neither overflows the call stack nor takes
// quadratic time.
TEST_F(BundleManagerTest, DependencyChainsAsLongAsAManifestHoldsAreWalkedToTheirEnd) {
  constexpr int kChain = 100000;
  std::string text;
  for (int i = 0; i < kChain; ++i) {
    const std::string dependency = i + 1 < kChain ? "c" + std::to_string(i + 1) : std::string();
    text += "c" + std::to_string(i) + "==0=Assets/HotRes/c/" + std::to_string(i) + ".txt=" + dependency + "=1==\n";
  }
  std::unique_ptr<FullManifest> manifest = FullManifest::ReadFromString(text);
  ASSERT_NE(manifest, nullptr);
  ASSERT_EQ(manifest->GetABs().size(), static_cast<size_t>(kChain));
  EXPECT_TRUE(manifest->DroppedOnCycles().empty());

  std::optional<BundleNameSet> related = BundleManager::GetRelatedBundles(manifest.get(), {"c0"});
  ASSERT_TRUE(related.has_value());
  ASSERT_EQ(related->size(), static_cast<size_t>(kChain));
  EXPECT_EQ(related->names().back(), "c" + std::to_string(kChain - 1));

  // Every file is missing: the walk goes down to the last record, which is the one reported (and dropped).
  Host* host = MakeHost();
  Use(host, manifest.get());
  EXPECT_FALSE(Manager().LoadBundleWithDependencies(manifest->Get("c0")));
  EXPECT_EQ(manifest->GetABs().size(), static_cast<size_t>(kChain - 1));
  EXPECT_EQ(manifest->Get("c" + std::to_string(kChain - 1)), nullptr);
  EXPECT_TRUE(Manager().LoadedBundleNames().empty());

  // A record added on top walks the whole chain for a cycle; one closing the chain into a loop is refused.
  auto top = std::make_shared<AB>();
  top->bundle = "top";
  top->dependencies = {"c0"};
  manifest->AddAB(top);
  EXPECT_NE(manifest->Get("top"), nullptr);
  auto loop = std::make_shared<AB>();
  loop->bundle = "c" + std::to_string(kChain - 1);
  loop->dependencies = {"top"};
  manifest->AddAB(loop);
  EXPECT_EQ(manifest->Get(loop->bundle), nullptr) << "the record closing the loop was taken";
  ManagerReleases(manifest.get());
}

TEST_F(BundleManagerTest, RecordNamesMustPassTheNameRule) {
  MapFetcher fetcher;
  fetcher.Put("../outside", {"Assets/HotRes/a/x.txt"});
  fetcher.Put("manifest_", {"Assets/HotRes/m/x.txt"});
  fetcher.Put("fine", {"Assets/HotRes/f/x.txt"}, {"../outside"});
  WriteLocalBundle("fine", {"Assets/HotRes/f/x.txt"});
  WriteLocalBundle("manifest_", {"Assets/HotRes/m/x.txt"});
  Host* host = MakeHost();
  Use(host, &fetcher);

  LogCapture log;
  EXPECT_EQ(Manager().LoadBundle("../outside"), nullptr);
  EXPECT_EQ(Manager().LoadBundle("manifest_"), nullptr);
  EXPECT_EQ(Manager().LoadBundle("fine"), nullptr);
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("Refused to load a bundle with an unsafe name"), 3u);
  EXPECT_EQ(log.Count("Bundle does not exist"), 0u);
  EXPECT_TRUE(Manager().LoadedBundleNames().empty());
}

TEST_F(BundleManagerTest, AssetsComeFromTheCacheByNameAndKeepTheirType) {
  MapFetcher fetcher;
  fetcher.Put("ui", {"Assets/HotRes/ui/icon.png", "Assets/HotRes/ui/Button.prefab", "Assets/HotRes/ui/ghost.txt"},
              {"common"});
  fetcher.Put("common", {"Assets/HotRes/common/notes.txt"});
  WriteBundle(Local("ui"), {{"Assets/HotRes/ui/icon.png", "texture", vtest::SmallPng()},
                            {"Assets/HotRes/ui/Button.prefab", "template", Bytes(Template("Button"))}});
  WriteLocalBundle("common", {"Assets/HotRes/common/notes.txt"});
  Host* host = MakeHost();
  Use(host, &fetcher);

  auto icon = Manager().GetAsset<engine::Texture2D>("icon.png");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width(), 2);
  EXPECT_TRUE(Manager().IsLoaded("common"));  // its dependency came first
  EXPECT_EQ(Manager().GetCachedAsset("ICON.png"), icon);
  // The same name asked for with a class the object has gives the cached object.
  EXPECT_EQ(Manager().GetAsset("Icon.PNG", engine::Asset::StaticClass()), icon);
  EXPECT_EQ(Manager().GetAsset("icon.png", engine::Texture::StaticClass()), icon);

  LogCapture log;
  // Asked for as another class, the cached object is not handed out under a wrong type.
  EXPECT_EQ(Manager().GetAsset("icon.png", engine::TextAsset::StaticClass()), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Asset icon.png is cached as Texture2D, not as TextAsset"));
  EXPECT_EQ(Manager().GetAsset<engine::ObjectTemplate>("icon.png"), nullptr);

  EXPECT_NE(Manager().GetAsset<engine::ObjectTemplate>("Button.prefab"), nullptr);
  EXPECT_EQ(Manager().GetAsset<engine::TextAsset>("ghost.txt"), nullptr);  // listed, not in the file
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to load asset Assets/HotRes/ui/ghost.txt from ui"));
  EXPECT_EQ(Manager().GetCachedAsset("ghost.txt"), nullptr);
}

TEST_F(BundleManagerTest, AssetOfAMissingBundleIsNone) {
  MapFetcher fetcher;
  fetcher.Put("lost", {"Assets/HotRes/lost/a.txt"});
  Host* host = MakeHost();
  Use(host, &fetcher);
  LogCapture log;
  EXPECT_EQ(Manager().GetAsset<engine::TextAsset>("a.txt"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Cannot find bundle: lost"));
  EXPECT_EQ(fetcher.failed, (std::vector<std::string>{"lost"}));
}

TEST_F(BundleManagerTest, NamesNoBundleListsComeFromTheBuiltinResources) {
  auto builtin =
      engine::AssetBundle::LoadFromMemory(vtest::BuildBundle({{"Builtin/notes", "text", Bytes("cut at the last dot")},
                                                              {"Builtin/.cfg", "text", Bytes("whole name")},
                                                              {"Builtin/a.b", "text", Bytes("two dots")}}),
                                          "builtin");
  ASSERT_NE(builtin, nullptr);
  engine::Resources::AddBuiltinBundle(builtin);
  MapFetcher fetcher;
  Host* host = MakeHost();
  Use(host, &fetcher);

  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c :
       {Case{"notes.txt", "cut at the last dot"}, Case{".cfg", "whole name"}, Case{"a.b.c", "two dots"}}) {
    auto asset = Manager().GetAsset<engine::TextAsset>(c.name);
    ASSERT_NE(asset, nullptr) << c.name;
    EXPECT_EQ(asset->text(), c.text);
  }
  auto fallback = Manager().GetAsset<engine::Texture2D>("default.png");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->name(), "default");

  LogCapture log;
  EXPECT_EQ(Manager().GetAsset<engine::TextAsset>("missing.txt"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Cannot load asset: missing.txt"));
}

TEST_F(BundleManagerTest, ClearAndUnloadKeepTakenAssetsAlive) {
  MapFetcher fetcher;
  fetcher.Put("ui", {"Assets/HotRes/ui/a.txt"});
  WriteLocalBundle("ui", {"Assets/HotRes/ui/a.txt"});
  Host* host = MakeHost();
  Use(host, &fetcher);

  auto text = Manager().GetAsset<engine::TextAsset>("a.txt");
  ASSERT_NE(text, nullptr);
  Manager().Clear(false);
  EXPECT_EQ(Manager().GetCachedAsset("a.txt"), nullptr);
  EXPECT_TRUE(Manager().IsLoaded("ui"));

  auto again = Manager().GetAsset<engine::TextAsset>("a.txt");
  EXPECT_EQ(again, text);  // still the bundle's object
  Manager().UnloadBundle("ui");
  EXPECT_FALSE(Manager().IsLoaded("ui"));
  EXPECT_EQ(Manager().GetCachedAsset("a.txt"), text);  // the cache keeps what it holds
  EXPECT_EQ(engine::AssetBundle::FindLoaded("ui"), nullptr);

  ASSERT_NE(Manager().LoadBundle("ui"), nullptr);
  Manager().Clear(true);
  EXPECT_TRUE(Manager().LoadedBundleNames().empty());
  EXPECT_EQ(engine::AssetBundle::FindLoaded("ui"), nullptr);
  EXPECT_TRUE(text->IsAlive());
  EXPECT_EQ(text->text(), "ui:Assets/HotRes/ui/a.txt");
}

TEST_F(BundleManagerTest, RelatedBundlesAreCollectedDepthFirst) {
  MapFetcher fetcher;
  fetcher.Put("login", {}, {"ui", "common"});
  fetcher.Put("ui", {}, {"fonts"});
  fetcher.Put("fonts", {});
  fetcher.Put("common", {}, {"fonts"});
  fetcher.Put("text", {});
  std::optional<BundleNameSet> set = BundleManager::GetRelatedBundles(&fetcher, {"text", "LOGIN", "fonts"});
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->names(), (std::vector<std::string>{"text", "login", "ui", "fonts", "common"}));

  fetcher.Put("broken", {}, {"ui", "nowhere"});
  LogCapture log;
  EXPECT_FALSE(BundleManager::GetRelatedBundles(&fetcher, {"login", "missing"}).has_value());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to get related bundle: missing"));
  EXPECT_FALSE(BundleManager::GetRelatedBundles(&fetcher, {"broken"}).has_value());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to get dependency bundle: nowhere"));
}

// The four default bundles with "global_p" on "common" and "shaders" on "shaderlib".
void PutDefaults(MapFetcher& fetcher) {
  fetcher.Put("login", {"Assets/HotRes/login/l.txt"});
  fetcher.Put("global_p", {"Assets/HotRes/global/g.txt"}, {"common"});
  fetcher.Put("common", {"Assets/HotRes/common/c.txt"});
  fetcher.Put("text", {"Assets/HotRes/text/t.txt"});
  fetcher.Put("shaders", {"Assets/HotRes/shaders/sprite.shader", "Assets/HotRes/shaders/unlit.shader"}, {"shaderlib"});
  fetcher.Put("shaderlib", {"Assets/HotRes/shaderlib/s.txt"});
}

TEST_F(BundleManagerTest, InitiateWithEverythingPresentOnlyLoadsShaders) {
  MapFetcher fetcher;
  PutDefaults(fetcher);
  for (const char* name : {"login", "global_p", "common", "text", "shaderlib"}) WriteLocalBundle(name, {"x/y.txt"});
  WriteBundle(Local("shaders"), {{"Assets/HotRes/shaders/sprite.shader", "shader", Bytes(ShaderJson("Init/Sprite"))},
                                 {"Assets/HotRes/shaders/unlit.shader", "shader", Bytes(ShaderJson("Init/Unlit"))}});
  Host* host = MakeHost();
  Use(host, &fetcher);
  ASSERT_NE(Manager().LoadBundle("login"), nullptr);

  LogCapture log;
  Use(host, &fetcher);  // every Initiate starts by unloading everything
  std::vector<std::string> loaded = Manager().LoadedBundleNames();
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::string>{"shaderlib", "shaders"}));
  EXPECT_EQ(Manager().fetcher(), &fetcher);
  EXPECT_EQ(Manager().shaderCache().Count(), 2u);
  EXPECT_NE(Manager().shaderCache().Get("Init/Unlit"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("BundleManager Initiate"));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Load bundle for shaders"));
  EXPECT_FALSE(log.Contains("Switch to inpack"));
  EXPECT_FALSE(log.Contains("run inpack obb"));
  EXPECT_TRUE(fetcher.failed.empty());
  EXPECT_TRUE(fetcher.added.empty());
}

// Builds the package with the bundletool, as the build does: decoded bundles -> manifest_in, LZMA copies
// -> base.apk.
class BundleManagerPackageTest : public BundleManagerTest {
 protected:
  void BuildPackage(const std::vector<std::string>& bundles, const std::vector<std::string>& deps) {
    std::vector<std::string> manifestArgs = {"manifest", dir_ + "/pkg/manifest_in"};
    std::vector<std::string> packageArgs = {"package", dir_ + "/base.apk", "--manifest", dir_ + "/pkg/manifest_in"};
    for (const std::string& name : bundles) {
      const std::string decoded = dir_ + "/pkgsrc/" + name;
      std::vector<vtest::Entry> entries = {{"Assets/HotRes/" + name + "/p.txt", "text", Bytes("packaged " + name)}};
      if (name == "shaders")
        entries.push_back({"Assets/HotRes/shaders/p.shader", "shader", Bytes(ShaderJson("Pkg/Shader"))});
      WriteBundle(decoded, entries);
      originals_[name] = ReadFile(decoded);
      fs::create_directories(dir_ + "/packed");
      ASSERT_EQ(Tool({"lzma", decoded, dir_ + "/packed/" + name}), 0);
      manifestArgs.insert(manifestArgs.end(), {"--bundle", decoded});
      packageArgs.insert(packageArgs.end(), {"--bundle", dir_ + "/packed/" + name});
    }
    for (const std::string& d : deps) manifestArgs.insert(manifestArgs.end(), {"--deps", d});
    ASSERT_EQ(Tool(manifestArgs), 0);
    ASSERT_EQ(Tool(packageArgs), 0);
    std::shared_ptr<FullManifest> inpack = FullManifest::Read(dir_ + "/pkg/manifest_in");
    ASSERT_NE(inpack, nullptr);
    ResManager::SetInpackManifest(inpack);
  }

  std::map<std::string, std::string> originals_;
};

TEST_F(BundleManagerPackageTest, InitiateCopiesDefaultBundlesOutOfThePackage) {
  BuildPackage({"login", "global_p", "common", "text", "shaders"}, {"global_p=common"});
  // "text" has neither record nor file here; the others are present but older.
  MapFetcher fetcher;
  fetcher.Put("login", {"Assets/HotRes/login/l.txt"});
  fetcher.Put("global_p", {"Assets/HotRes/global/g.txt"}, {"common"});
  fetcher.Put("common", {"Assets/HotRes/common/c.txt"});
  fetcher.Put("shaders", {"Assets/HotRes/shaders/old.shader"});
  for (const char* name : {"login", "global_p", "common", "shaders"}) WriteLocalBundle(name, {"x/old.txt"});
  Host* host = MakeHost();

  LogCapture log;
  Use(host, &fetcher);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Faled to load default bundles from in-storage.Switch to inpack."));
  const std::vector<std::string> expected = {"login", "global_p", "common", "text", "shaders"};
  EXPECT_EQ(fetcher.failed, expected);
  EXPECT_EQ(fetcher.added, expected);
  for (const std::string& name : expected) {
    EXPECT_EQ(ReadFile(Local(name)), originals_[name]) << name;
    EXPECT_FALSE(fs::exists(Local(name + "_@decode@"))) << name;
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Success to run inpack: " + name));
    ASSERT_NE(fetcher.GetAbByBundle(name), nullptr);
    EXPECT_EQ(fetcher.GetAbByBundle(name)->hash, ResManager::GetInpackHash(name));
  }
  EXPECT_EQ(Manager().LoadedBundleNames(), (std::vector<std::string>{"shaders"}));
  EXPECT_NE(Manager().shaderCache().Get("Pkg/Shader"), nullptr);
  EXPECT_NE(Manager().GetAsset<engine::TextAsset>("p.txt"), nullptr);
}

TEST_F(BundleManagerPackageTest, PackageLackingADefaultBundleCopiesNothing) {
  BuildPackage({"login", "global_p", "shaders"}, {"global_p=common"});  // no "text", no "common"
  MapFetcher fetcher;
  fetcher.Put("shaders", {"Assets/HotRes/shaders/p.shader"});
  WriteBundle(Local("shaders"), {{"Assets/HotRes/shaders/p.shader", "shader", Bytes(ShaderJson("Local/Shader"))}});
  Host* host = MakeHost();

  LogCapture log;
  Use(host, &fetcher);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Switch to inpack"));
  EXPECT_FALSE(log.Contains("run inpack obb"));
  EXPECT_TRUE(fetcher.failed.empty());
  EXPECT_FALSE(fs::exists(Local("login")));
  EXPECT_NE(Manager().shaderCache().Get("Local/Shader"), nullptr);  // goes on with what is present
}

TEST_F(BundleManagerPackageTest, ReleasedFetcherIsLeftAloneByTheCopyUnderWay) {
  BuildPackage({"login", "global_p", "common", "text", "shaders"}, {"global_p=common"});
  MapFetcher fetcher;  // nothing here: every default bundle is copied
  Host* host = MakeHost();
  LogCapture log;
  engine::RoutineHandle initiate = host->StartCoroutine(Manager().Initiate(host, &fetcher));
  ASSERT_FALSE(initiate.done());  // the first copy is under way
  Manager().ReleaseFetcher(&fetcher);
  ASSERT_TRUE(RunToEnd(initiate));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("BundleManager Initiate superseded"));
  EXPECT_EQ(fetcher.failed.size(), 5u);  // reported before the copies began
  EXPECT_TRUE(fetcher.added.empty());
  EXPECT_EQ(Manager().fetcher(), nullptr);
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("run inpack obb"), 1u);
  EXPECT_FALSE(log.Contains("Load bundle for shaders"));
}

class BundleManagerSceneTest : public BundleManagerTest {
 protected:
  struct Outcome {
    int completed = 0;
    int failed = 0;
  };
  engine::RoutineHandle Load(Host* host, const std::string& scene, Outcome& outcome) {
    return Manager().LoadScene(
        host, scene, [&outcome] { ++outcome.completed; }, [&outcome] { ++outcome.failed; });
  }
};

TEST_F(BundleManagerSceneTest, SceneFromABundleListedByTheBundletool) {
  // Packed and listed by the real tool: scenes are ".unity" entries in the asset lists.
  const std::string src = dir_ + "/scenesrc";
  fs::create_directories(src + "/Assets/HotRes/scenes");
  std::ofstream(src + "/Assets/HotRes/scenes/Battle.unity") << Scene("BattleRoot");
  fs::create_directories(dir_ + "/data");
  ASSERT_EQ(Tool({"pack", src, Local("scenes")}), 0);
  ASSERT_EQ(Tool({"manifest", Local("manifest_"), "--bundle", Local("scenes")}), 0);
  std::shared_ptr<FullManifest> local = ResManager::GetLocalManifest();
  ASSERT_NE(local->Get("scenes"), nullptr);

  Host* host = MakeHost();
  Use(host, local.get());
  engine::GameObject::Create("Doomed");
  Outcome outcome;
  ASSERT_TRUE(RunToEnd(Load(host, "Battle", outcome)));
  EXPECT_EQ(outcome.completed, 1);
  EXPECT_EQ(outcome.failed, 0);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Battle");
  EXPECT_NE(engine::GameObject::Find("BattleRoot"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Doomed"), nullptr);
  EXPECT_FALSE(Manager().IsLoaded("scenes"));  // unloaded once its scene is in place
}

TEST_F(BundleManagerSceneTest, BuiltinSceneWhenNoBundleListsIt) {
  auto builtin = engine::AssetBundle::LoadFromMemory(
      vtest::BuildBundle({{"Builtin/Login.unity", "scene", Bytes(Scene("LoginRoot"))}}), "builtin");
  engine::Resources::AddBuiltinBundle(builtin);
  MapFetcher fetcher;
  Host* host = MakeHost();
  Use(host, &fetcher);
  Outcome outcome;
  ASSERT_TRUE(RunToEnd(Load(host, "Login", outcome)));
  EXPECT_EQ(outcome.completed, 1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Login");
  EXPECT_NE(engine::GameObject::Find("LoginRoot"), nullptr);
}

TEST_F(BundleManagerSceneTest, FailedSceneLoadsReportFailureAndLaterLoadsWork) {
  MapFetcher fetcher;
  fetcher.Put("lostscenes", {"Assets/HotRes/scenes/Lost.unity"});  // no file
  fetcher.Put("scenes", {"Assets/HotRes/scenes/Next.unity"});
  WriteBundle(Local("scenes"), {{"Assets/HotRes/scenes/Next.unity", "scene", Bytes(Scene("NextRoot"))}});
  Host* host = MakeHost();
  Use(host, &fetcher);

  LogCapture log;
  Outcome lost;
  ASSERT_TRUE(RunToEnd(Load(host, "Lost", lost)));
  EXPECT_EQ(lost.completed, 0);
  EXPECT_EQ(lost.failed, 1);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to load scene: Lost"));
  EXPECT_EQ(fetcher.failed, (std::vector<std::string>{"lostscenes"}));

  Outcome nowhere;
  ASSERT_TRUE(RunToEnd(Load(host, "Nowhere", nowhere)));
  EXPECT_EQ(nowhere.completed, 0);
  EXPECT_EQ(nowhere.failed, 1);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to load scene: Nowhere"));

  Outcome next;
  ASSERT_TRUE(RunToEnd(Load(host, "Next", next)));
  EXPECT_EQ(next.completed, 1);
  EXPECT_EQ(next.failed, 0);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Next");
}

}  // namespace
