/*
 * Runs ResManager inside a script host and follows it from waking through the bundle update to
 * asset, scene and image lookups. A test either builds an idle manager with MakeIdle and registers
 * records by hand, or writes bundles and calls StartResManager with matching records and images.
 * The update starter is static; it runs when the manager wakes and again on DownloadBundles, so it
 * must be set before either. Waiting work, such as the start-up and scene loads, moves on when the
 * test calls Frames.
 */
#include "resources/ResManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bundle_update/DownloadBehaviour.h"
#include "bundle_update/DownloadOpenningBundles.h"
#include "bundle_update/MyDownloadingUI.h"
#include "engine/assets/Font.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UIAtlasComponent.h"
#include "foundation/UnicodeParser.h"
#include "resources/FullManifest.h"
#include "resources/ImageResGroup.h"
#include "script_host/LuaBehaviour.h"
#include "script_host/ScriptHostFixture.h"
#include "support/ClientLog.h"

using engine::LogCapture;
using vtest::Bytes;

namespace {

class ResManagerTest : public vtest::ScriptHostTest {
 protected:
  // A resource manager whose bundle update does nothing: the test registers what it needs itself.
  ResManager* MakeIdle() {
    // Set before AddComponent, because adding the component to an active object wakes it at once
    // and starts the update.
    ResManager::SetUpdateStarter([](ResManager&) {});
    engine::GameObject* main = engine::GameObject::Create("Main");
    return main->AddComponent<ResManager>();
  }
  static engine::UISpriteData Sprite(const std::string& name, int x, int y, int w, int h) {
    engine::UISpriteData s;
    s.name = name;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    return s;
  }
  // Builds the comma-separated entry that TexInfo parses, for example ui.png,128,64,1,1. In the
  // tests below, flag 1 makes an image transparent and flag 2 registers it without a bundle. The
  // name must not contain a comma, which would shift the fields.
  static TexInfo Image(const std::string& name, int flags, bool atlas, int w = 64, int h = 64) {
    return *TexInfo::FromEntry(name + "," + std::to_string(w) + "," + std::to_string(h) + "," +
                               std::to_string(flags) + "," + (atlas ? "1" : "0"));
  }
};

// The files must exist before the GetLocalPath call, because the clean-up runs when the folder is
// first used. The kept names are near misses: notes.~x has no hexadecimal digits after the mark,
// .b1.part.x.7 has a letter where a number belongs, and b1.part.1.2 lacks the leading dot.
TEST_F(ResManagerTest, FirstUseOfTheFolderRemovesWhatAKilledRunLeftHalfWritten) {
  namespace fs = std::filesystem;
  const fs::path data = engine::Application::persistentDataPath();
  fs::create_directories(data);
  const std::vector<std::string> leftovers = {"manifest2_@temp@.~0123456789ab", "b1_@decode@.~00000000000000a1",
                                              ".b1.part.4242.7", ".manifest_.tmp.4242.0"};
  const std::vector<std::string> kept = {"b1",           "manifest_",   "notes.~x",   "b1.~0123",
                                         ".b1.part.x.7", "b1.part.1.2", "b1.tmp.1.2", ".b1.tmp.1.x"};
  for (const auto& list : {leftovers, kept}) {
    for (const std::string& name : list) std::ofstream(data / name) << "x";
  }
  ResManager::GetLocalPath("b1");
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(data / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
}

TEST_F(ResManagerTest, WakingRunsTheUpdateThenTheStartUpOnceTheLuaHostCanLoad) {
  WriteScripts("lua_game", {Script("Game", "return { Awake = function(self) self.started = true end }")});
  // An update that announces the script bundle (queued: the host has no store yet) and finishes at once.
  ResManager::SetUpdateStarter([](ResManager& m) {
    m.AddAB(Record("lua_game", {"Assets/HotRes/lua2/Game.bytes"}));
    m.StartCoroutine(m.OnInitiated(std::nullopt));
  });
  LogCapture log;
  engine::GameObject* main = engine::GameObject::Create("Main");
  auto* manager = main->AddComponent<ResManager>();
  EXPECT_EQ(ResManager::Instance(), manager);
  // The device is kept awake while the start is under way; the system setting is back once Game is
  // running.
  EXPECT_EQ(engine::Application::sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_TRUE(main->survivesSceneLoad());
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("ResManager OnInitiated"));

  // Thirty frames pass while the host cannot load yet, so the missing network object shows that
  // the start really waits for it.
  Frames(30);
  EXPECT_EQ(engine::GameObject::Find("Network"), nullptr);  // still waiting for the host
  Host_().StartInit();
  Frames(12);  // the wait asks again every 0.1 s
  engine::GameObject* network = engine::GameObject::Find("DontDestroyGo/Network");
  ASSERT_NE(network, nullptr);
  // The network object is made although this test installs no starter for it; the lack is logged
  // and the start goes on.
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No network processor is installed"));
  engine::GameObject* root = manager->GetDontDestroyRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->survivesSceneLoad());
  auto* game = root->GetComponent<LuaBehaviour>();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->lua, "Game");
  EXPECT_TRUE(game->LuaTable().Get("started").AsBool());
  EXPECT_EQ(engine::Application::sleepTimeout(), engine::SleepTimeout::SystemSetting);
}

TEST_F(ResManagerTest, TheBuiltInUpdateRunsBehindTheOpeningScreen) {
  engine::GameObject* openning = engine::GameObject::Create("Openning");
  auto* screen = openning->AddComponent<MyDownloadingUI>();
  engine::GameObject* main = engine::GameObject::Create("Main");
  // The object stays inactive while the components are added, so ResManager does not wake before
  // the scheduler it looks for is there.
  main->SetActive(false);
  auto* scheduler = main->AddComponent<DownloadBehaviour>();
  auto* manager = main->AddComponent<ResManager>();
  main->SetActive(true);  // wakes both
  EXPECT_EQ(manager->GetDownloader(), scheduler);
  auto* update = main->GetComponent<DownloadOpenningBundles>();
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(screen->updater.get(), update);
  EXPECT_TRUE(static_cast<bool>(update->onFinished));

  // A non-zero value makes the clearing visible. The component count further down shows that the
  // update is reused and not added a second time.
  scheduler->totalCount = 5;
  manager->DownloadBundles();  // a restart: the scheduler is cleared, the same update runs again
  EXPECT_EQ(scheduler->totalCount, 0);
  EXPECT_EQ(main->GetComponents<DownloadOpenningBundles>().size(), 1u);
}

TEST_F(ResManagerTest, TheNetworkStarterEquipsTheNetworkObject) {
  engine::GameObject* seen = nullptr;
  // Must be in place before StartResManager, during which the network object is made and handed
  // over.
  ResManager::SetNetworkStarter([&](engine::GameObject* network) { seen = network; });
  LogCapture log;
  ResManager* manager = StartResManager({});
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->name(), "Network");
  EXPECT_EQ(seen->transform()->parent()->gameObject(), manager->GetDontDestroyRoot());
  EXPECT_FALSE(log.Contains("No network processor"));
}

// The newest bundle owns a shared asset name, the reverse of the manifest's own index, which keeps
// the first. Here b takes y.png from a. When A replaces a, the names a still owns go, such as
// x.png, while y.png stays with b.
TEST_F(ResManagerTest, AddABReplacesRecordsAndTheNewestBundleTakesAName) {
  ResManager* m = MakeIdle();
  LogCapture log;
  m->AddAB(Record("a", {"Assets/HotRes/a/x.png", "Assets/HotRes/a/y.png"}));
  m->AddAB(Record("b", {"Assets/HotRes/b/y.png"}));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Asset name conflicts: y.png. The bundles: a and b"));
  EXPECT_EQ(m->GetABIndexer("Y.PNG")->ab->bundle, "b");

  m->AddAB(Record("A", {"Assets/HotRes/a/z.png"}));  // replaces "a": its own names go first
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("The bundle is already exist. Overwrite it: A"));
  EXPECT_EQ(m->GetABIndexer("x.png"), nullptr);
  EXPECT_EQ(m->GetABIndexer("y.png")->ab->bundle, "b");  // taken over by b: stays
  EXPECT_EQ(m->GetABIndexer("z.png")->ab->bundle, "A");
  EXPECT_TRUE(m->HasBundle("a"));

  m->RemoveAB("b");
  EXPECT_FALSE(m->HasBundle("b"));
  EXPECT_EQ(m->GetABIndexer("y.png"), nullptr);
  EXPECT_NE(m->GetABIndexer("z.png"), nullptr);
  m->RemoveAB("nothing");

  // The record is refused as a whole, so its asset name does not reach the index either.
  m->AddAB(Record("../evil", {"Assets/HotRes/e/e.png"}));
  EXPECT_FALSE(m->HasBundle("../evil"));
  EXPECT_EQ(m->GetABIndexer("e.png"), nullptr);
}

// Script bundles are told by the lower-case start of the name. Their assets stay out of the index,
// so wait.png keeps waiting although lua_ui lists it. Lua_ui is an ordinary bundle, and adding it
// brings in the name and with it the image.
TEST_F(ResManagerTest, ScriptBundlesGoToTheLuaHostAndAddNoNames) {
  ResManager* m = MakeIdle();
  m->RegisterImages(std::vector<TexInfo>{Image("wait.png", 0, false)});
  ASSERT_EQ(m->PendingImages()->size(), 1u);

  m->AddAB(Record("lua_ui", {"Assets/HotRes/lua2/wait.png"}));
  EXPECT_TRUE(m->HasBundle("lua_ui"));
  EXPECT_EQ(m->GetABIndexer("wait.png"), nullptr);
  EXPECT_EQ(Host_().PendingBundles(), std::vector<std::string>{"lua_ui"});
  EXPECT_FALSE(m->HasImage("wait.png"));

  m->AddAB(Record("Lua_ui", {"Assets/HotRes/lua2/wait.png"}));  // a capital L is any other bundle
  EXPECT_NE(m->GetABIndexer("wait.png"), nullptr);
  EXPECT_EQ(Host_().PendingBundles().size(), 1u);
  EXPECT_TRUE(m->HasImage("wait.png"));  // the waiting image got its chance
  EXPECT_TRUE(m->PendingImages()->empty());
}

// The file is first written with both records, so that reading it again shows the change. Asking
// for x.txt makes the manager load bundle a, which has no file; the failure removes a from the
// manager and from the manifest on disk. The name shared.txt is still found because b, added
// later, owns it.
TEST_F(ResManagerTest, BundleFailedForgetsTheBundleAndRewritesTheLocalManifest) {
  auto manifest = ResManager::GetLocalManifest();
  manifest->AddAB(Record("a", {"Assets/HotRes/a/x.txt", "Assets/HotRes/a/shared.txt"}));
  manifest->AddAB(Record("b", {"Assets/HotRes/b/shared.txt"}));
  ASSERT_TRUE(manifest->WriteTo(ResManager::GetLocalManifestPath()));
  WriteBundle("b", {{"Assets/HotRes/b/shared.txt", "text", Bytes("b")}});  // "a" has no file

  ResManager* m = StartResManager({manifest->Get("a"), manifest->Get("b")});
  LogCapture log;
  EXPECT_EQ(m->GetAsset("x.txt", engine::Asset::StaticClass()), nullptr);  // its bundle fails to load
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Delete bundle in manifest: a"));
  EXPECT_FALSE(m->HasBundle("a"));
  EXPECT_EQ(m->GetABIndexer("x.txt"), nullptr);
  EXPECT_EQ(m->GetABIndexer("shared.txt")->ab->bundle, "b");
  auto reread = Vantor::AssetsRes::FullManifest::Read(ResManager::GetLocalManifestPath());
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->Get("a"), nullptr);
  EXPECT_NE(reread->Get("b"), nullptr);
}

// The second request is refused at once and not queued: its callback has not run even after the
// first change is done. The hook counts of 1 confirm that a single change took place.
TEST_F(ResManagerTest, OneSceneChangeAtATime) {
  WriteBundle("scenes", {{"Assets/HotRes/scenes/Battle.unity", "scene",
                          Bytes(R"({"objects": [{"id": 1, "name": "BattleRoot"}]})")}});
  int before = 0;
  int after = 0;
  ResManager::SetSceneLoadHooks([&] { ++before; }, [&] { ++after; });
  ResManager* m = StartResManager({Record("scenes", {"Assets/HotRes/scenes/Battle.unity"})});

  LogCapture log;
  int first = 0;
  int second = 0;
  m->LoadScene("Battle", [&] { ++first; });
  m->LoadScene("Battle", [&] { ++second; });
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Cannot load a scene while another scene is loading: Battle"));
  EXPECT_TRUE(m->IsSceneLoading());
  Frames(5);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(m->IsSceneLoading());
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_NE(engine::GameObject::Find("BattleRoot"), nullptr);
  EXPECT_EQ(ResManager::Instance(), m);  // Main survives the load

  // A change that fails releases the flag, so later changes still run.
  int missing = 0;
  // No bundle holds this scene. The callback reports success only; the end of a failed change
  // shows in IsSceneLoading.
  m->LoadScene("Nowhere", [&] { ++missing; });
  Frames(5);
  EXPECT_EQ(missing, 0);
  EXPECT_FALSE(m->IsSceneLoading());
  m->LoadScene("Battle", [&] { ++first; });
  Frames(5);
  EXPECT_EQ(first, 2);
}

// Absent records, indexers and images come back as null, but GetTexture hands out a texture named
// default, and PreferredFont is Arial until another font is set.
TEST_F(ResManagerTest, LookupsWithAbsentNamesAnswerNone) {
  ResManager* m = MakeIdle();
  EXPECT_EQ(m->GetAbByBundle("none"), nullptr);
  EXPECT_EQ(m->GetABIndexer("none.png"), nullptr);
  EXPECT_EQ(m->GetImageRes("none.png"), nullptr);
  EXPECT_FALSE(m->HasImage("none.png"));
  std::shared_ptr<engine::Texture2D> fallback = m->GetTexture("none.png");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->name(), "default");
  EXPECT_EQ(m->GetDownloader(), nullptr);
  ASSERT_NE(m->PreferredFont(), nullptr);
  EXPECT_EQ(m->PreferredFont()->name(), "Arial");
  auto font = std::make_shared<engine::Font>("Custom");
  m->SetPreferredFont(font);
  EXPECT_EQ(m->PreferredFont(), font);
}

// The first AddDontDestroyGo creates the root and the second reuses it. After DestroyDontDestroyGo
// the old root pointer must not be used; the next add makes a new root.
TEST_F(ResManagerTest, ThePersistentRootIsMadeOnNeedAndDestroyedWithItsChildren) {
  ResManager* m = MakeIdle();
  engine::GameObject* a = engine::GameObject::Create("A");
  m->AddDontDestroyGo(a);
  engine::GameObject* root = m->GetDontDestroyRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "DontDestroyGo");
  EXPECT_TRUE(a->survivesSceneLoad());
  m->AddDontDestroyGo(engine::GameObject::Create("B"));
  EXPECT_EQ(m->GetDontDestroyRoot(), root);
  EXPECT_EQ(root->transform()->childCount(), 2);

  m->DestroyDontDestroyGo();
  // One frame passes so that the destruction has taken effect before the checks.
  Frames(1);
  EXPECT_EQ(engine::GameObject::Find("A"), nullptr);
  EXPECT_EQ(m->GetDontDestroyRoot(), nullptr);
  m->AddDontDestroyGo(engine::GameObject::Create("C"));
  EXPECT_NE(m->GetDontDestroyRoot(), nullptr);
  EXPECT_NE(engine::GameObject::Find("DontDestroyGo/C"), nullptr);
}

TEST_F(ResManagerTest, LogLoadedObjectsOfTypeListsThemInOneWarning) {
  VTEST_REQUIRE_CLIENT_LOG();
  ResManager* m = MakeIdle();
  engine::GameObject* a = engine::GameObject::Create("First");
  // On an inactive object the LuaBehaviour does not wake, which matters as it has no script name
  // here. Inactive objects are listed all the same.
  a->SetActive(false);
  a->AddComponent<LuaBehaviour>();
  engine::GameObject* b = engine::GameObject::Create("Second");
  b->SetActive(false);
  b->AddComponent<LuaBehaviour>();
  LogCapture log;
  m->LogLoadedObjectsOfType("LuaBehaviour");
  // The type name is followed directly by the count, 2, and then by one object name per line.
  EXPECT_TRUE(log.Contains("Res LuaBehaviour2\nFirst\nSecond\n"));
}

// ---- The image registry.

class ResManagerImagesTest : public ResManagerTest {
 protected:
  // The emoji table is static, so symbols taken from an atlas would remain for the next test if it
  // were not cleared.
  void TearDown() override {
    Vantor::Emoji::UnicodeParser::Clear();
    ResManagerTest::TearDown();
  }
};

// The rectangle is converted as in ImageRes: icon has V = 1 - (0 + 16) / 64 = 0.75. An atlas and
// its sprites share one texture id, since ids follow the resource name; hud.png is the next new
// name, so dot gets the next id. Sprites are registered under their own names, without an
// extension.
TEST_F(ResManagerImagesTest, AtlasSpritesGetTheirRectanglesAndShareTheAtlasTextureId) {
  const auto ui = WriteAtlasBundle("ui", "ui", 128, 64, {Sprite("icon", 0, 0, 32, 16), Sprite("back_bk", 32, 0, 8, 8)});
  const auto hud = WriteAtlasBundle("hud", "hud", 16, 16, {Sprite("dot", 0, 0, 4, 4)});
  ResManager* m = StartResManager({Record("ui", ui), Record("hud", hud)},
                                  std::vector<TexInfo>{Image("ui.png", 1, true, 128, 64), Image("hud.png", 0, true, 16, 16)});
  std::shared_ptr<ImageRes> icon = m->GetImageRes("icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_FLOAT_EQ(icon->U, 0.0f);
  EXPECT_FLOAT_EQ(icon->V, 0.75f);
  EXPECT_FLOAT_EQ(icon->UWidth, 0.25f);
  EXPECT_FLOAT_EQ(icon->VHeight, 0.25f);
  EXPECT_EQ(icon->resName, "ui.png");
  EXPECT_EQ(icon->wholeWidth, 128);
  EXPECT_TRUE(icon->isTransparent);
  ASSERT_TRUE(m->HasImage("ui.png"));
  EXPECT_EQ(m->GetImageRes("ui.png")->textureId, icon->textureId);
  EXPECT_EQ(m->GetImageRes("back_bk")->textureId, icon->textureId);
  EXPECT_EQ(m->GetImageRes("dot")->textureId, icon->textureId + 1);

  // A sprite name leads to the same atlas component as the atlas image, because both carry the
  // resource name ui.png.
  engine::UIAtlasComponent* atlas = m->GetAtlas("icon");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas, m->GetAtlas("ui.png"));  // one copy per template
  EXPECT_EQ(atlas->atlasName(), "ui.atlas");
  ASSERT_NE(atlas->atlas(), nullptr);
  EXPECT_EQ(atlas->atlas()->sprites.size(), 2u);
  EXPECT_EQ(atlas->textureWidth(), 128);
  EXPECT_EQ(engine::GameObject::Find("ui(Clone)"), nullptr);  // the copy is kept out of the scene
}

// At first no bundle lists late.png, so it waits; the AddAB call that brings the name also moves
// the image from the pending list to the registry. Flag 2 lets the other two in at once.
TEST_F(ResManagerImagesTest, ImagesWaitForTheirBundleUnlessBuiltIn) {
  ResManager* m = StartResManager({}, std::vector<TexInfo>{Image("late.png", 0, false), Image("inside.png", 2, false),
                                                           Image("Inside.png", 2, false)});
  EXPECT_TRUE(m->HasImage("inside.png"));
  EXPECT_TRUE(m->HasImage("Inside.png"));  // names are exact; the texture id is not
  EXPECT_EQ(m->GetImageRes("inside.png")->textureId, m->GetImageRes("Inside.png")->textureId);
  EXPECT_FALSE(m->HasImage("late.png"));
  ASSERT_EQ(m->PendingImages()->size(), 1u);

  m->AddAB(Record("late", {"Assets/HotRes/late/late.png"}));
  EXPECT_TRUE(m->HasImage("late.png"));
  EXPECT_TRUE(m->PendingImages()->empty());
}

// Both a.png and b.png hold a sprite named dup; the clash is logged and the later one wins. The
// bundle bare has a texture but no prefab, so its image is registered without sprites. The name
// nodot has no extension, so no prefab name can be formed from it.
TEST_F(ResManagerImagesTest, DuplicatesAndMissingAtlasesAreLoggedAndLeaveTheRegistryUsable) {
  const auto a = WriteAtlasBundle("a", "a", 32, 32, {Sprite("dup", 0, 0, 8, 8)});
  const auto b = WriteAtlasBundle("b", "b", 32, 32, {Sprite("dup", 8, 8, 8, 8)});
  WriteBundle("bare", {{"Assets/HotRes/bare/bare.png", "texture", vtest::SmallPng()}});
  LogCapture log;
  ResManager* m = StartResManager(
      {Record("a", a), Record("b", b), Record("bare", {"Assets/HotRes/bare/bare.png"})},
      std::vector<TexInfo>{Image("a.png", 0, true), Image("b.png", 0, true), Image("bare.png", 0, true),
                           Image("nodot", 2, false)});
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to add: dup atlas: b.png"));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("The same atlas: a.png"));
  EXPECT_EQ(m->GetImageRes("dup")->resName, "b.png");  // the last entry stays
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No atlas object found: bare.prefab"));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No atlas found: bare.png"));
  EXPECT_TRUE(m->HasImage("bare.png"));  // the whole image is registered all the same

  EXPECT_EQ(m->GetAtlas("unknown"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No image found for altas: unknown"));
  EXPECT_EQ(m->GetAtlas("nodot"), nullptr);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No atlas object for the image nodot"));
}

TEST_F(ResManagerImagesTest, TheEmojiAtlasFeedsTheEmojiTable) {
  // The sprite name is the code point in hexadecimal: 1f600 becomes the symbol 0x1f600.
  const auto emoji = WriteAtlasBundle("emoji", "EmojiAtlas", 64, 64, {Sprite("1f600", 0, 0, 32, 32)});
  StartResManager({Record("emoji", emoji)}, std::vector<TexInfo>{Image("EmojiAtlas.png", 1, true)});
  EXPECT_NE(Vantor::Emoji::UnicodeParser::GetSymbol(0x1f600), nullptr);
}

TEST_F(ResManagerImagesTest, GroupsOfFramesComeFromTheRegistry) {
  ResManager* m = StartResManager({}, std::vector<TexInfo>{Image("f0.png", 2, false), Image("f1.png", 2, false),
                                                           Image("f2.png", 2, false)});
  const std::vector<std::string> names = {"f0.png", "f1.png", "f2.png", "gone.png", "f0.png", "f1.png", "f2.png"};
  // 7 / 3 = 2 frames, so the lists are f0 and f1, f2 and gone, f0 and f1.
  ImageResGroup group(names, 3);
  EXPECT_EQ(group.Groups, 3);
  EXPECT_EQ(group.Frames, 2);
  ASSERT_EQ(group.Res.size(), 3u);
  EXPECT_EQ(group.Res[0][1], m->GetImageRes("f1.png"));
  EXPECT_EQ(group.Res[1][1], nullptr);  // "gone.png" is not registered
  EXPECT_EQ(group.Res[2][0], m->GetImageRes("f0.png"));  // the seventh name is left out

  ImageResGroup none(names, 0);
  EXPECT_EQ(none.Groups, 0);
  EXPECT_EQ(none.Frames, 0);
  EXPECT_TRUE(none.Res.empty());
}

TEST_F(ResManagerImagesTest, DownloadBundlesClearsTheRegistries) {
  ResManager* m = StartResManager({Record("a", {"Assets/HotRes/a/x.png"})},
                                  std::vector<TexInfo>{Image("inside.png", 2, false), Image("wait.png", 0, false)});
  ASSERT_TRUE(m->HasImage("inside.png"));
  // Replaces the starter before the restart, so that nothing fills the registries again before
  // they are checked.
  ResManager::SetUpdateStarter([](ResManager&) {});
  m->DownloadBundles();
  EXPECT_FALSE(m->HasBundle("a"));
  EXPECT_EQ(m->GetABIndexer("x.png"), nullptr);
  EXPECT_EQ(m->ImageCount(), 0u);
  // The list has no value at all now, unlike the empty list that stays once the waiting images
  // have been registered.
  EXPECT_FALSE(m->PendingImages().has_value());
}

// ---- What scripts see.

TEST_F(ResManagerTest, ScriptsReachTheManagerAndImageGroups) {
  // Bundle names ignore case in scripts as in C++, while image names are exact. An asset of
  // another type answers nil, but an unknown class name raises an error, so a script can tell the
  // two mistakes apart.
  WriteBundle("a", {{"Assets/HotRes/a/a.txt", "text", Bytes("hello")}});
  StartResManager({Record("a", {"Assets/HotRes/a/a.txt"})}, std::vector<TexInfo>{Image("inside.png", 2, false)});
  EXPECT_TRUE(Run("return ResManager.Instance:HasBundle('A')").AsBool());
  EXPECT_TRUE(Run("return ResManager.Instance:HasImage('inside.png')").AsBool());
  EXPECT_FALSE(Run("return ResManager.Instance:HasImage('INSIDE.png')").AsBool());
  EXPECT_EQ(Run("return ResManager.Instance:GetTexture('none.png').name").AsString(), "default");
  EXPECT_EQ(Run("return ResManager.Instance:GetAsset('a.txt', 'TextAsset').name").AsString(), "a");
  EXPECT_TRUE(Run("return ResManager.Instance:GetAsset('a.txt', 'Texture2D') == nil").AsBool());
  EXPECT_NE(Fail("return ResManager.Instance:GetAsset('a.txt', 'NoSuchClass')").find("no asset class"),
            std::string::npos);
  EXPECT_EQ(Run("return ResManager.Instance.PreferredFont.name").AsString(), "Arial");
  // 3 names / 1 group = 3 frames; x is not registered but still counts.
  EXPECT_EQ(Run("local g = ImageResGroup.New({'inside.png', 'inside.png', 'x'}, 1) return g.Frames").AsNumber(), 3);
  // Every list is made, empty or not: the count is capped.
  EXPECT_NE(Fail("ImageResGroup.New({'x'}, 2^31 - 1)")
                .find("bad argument #2 to 'ImageResGroup.New' (number out of range: integer 0..4096)"),
            std::string::npos);
  // The limit itself is allowed: one name over 4096 groups gives 4096 empty lists.
  EXPECT_EQ(Run("return ImageResGroup.New({'x'}, 4096).Groups").AsNumber(), 4096);
  // The load fails, so the callback does not run and Done stays false, as with a C++ callback.
  Run("Done = false ResManager.Instance:LoadScene('Nowhere', function() Done = true end)");
  Frames(5);
  EXPECT_FALSE(lua().GetGlobal("Done").AsBool());
}

}  // namespace
