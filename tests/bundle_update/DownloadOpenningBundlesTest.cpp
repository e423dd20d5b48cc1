/*
 * Runs the opening bundle update end to end against local HTTP servers and checks what is fetched,
 * registered, saved and reported. A test publishes a compressed remote manifest, "manifest2" and
 * the bundle files, starts a server, then boots a "Main" object whose resource manager starts the
 * planner. The planner queues tasks on the scheduler and reports through events that the fixture
 * records, while the test pumps frames until the planner is gone or a condition holds. The remote
 * manifest sits in static state, so it has to be set before the update starts. A derived fixture
 * holds transfers at a gate to fix the order in which they finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../../tools/devserver/ContentServer.h"
#include "UpdateFixture.h"
#include "bundle_update/BundleUpdateComponents.h"
#include "bundle_update/DownloadOpenningBundles.h"
#include "bundle_update/DownloadQueue.h"
#include "bundle_update/MyDownloadingUI.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/UILabel.h"
#include "resources/AB.h"
#include "resources/BundleManager.h"
#include "support/ClientLog.h"
#include "support/ProcessStats.h"

using engine::LogCapture;
using nlohmann::json;
using updatetest::Md5;
using Phase = DownloadOpenningBundles::Phase;

namespace {

// This has to be a macro: GTEST_SKIP returns from the function it is written in, so inside a
// helper function it would leave the helper and not the test.
#define REQUIRE_XZ() \
  if (!updatetest::HaveTool("xz")) GTEST_SKIP() << "xz is not installed"

// One bundle the server side wants.
struct Bundle {
  // The listed size is independent of the bytes, so a test can announce 12000 KB and serve a few
  // characters. Tests fill the fields by position: name, priority, bytes, size.
  std::string name;
  uint32_t priority = 0;
  std::string bytes;   // the decoded bundle
  uint32_t size = 10;  // kilobytes listed in the remote manifest
};

// Keeps two directories apart: the client's data directory, reached through Local(), and root_,
// which the content server serves. The recorded vectors are filled by the callbacks that Boot()
// installs, and tests that loop over cases clear the ones they check again.
class DownloadOpenningBundlesTest : public updatetest::UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    // The default bundles the shell fixture wrote are cached: listed locally, remotely and in "manifest2".
    for (const auto& record : manifest_.GetABs()) {
      std::shared_ptr<AB> copy = record->Copy();
      // Hashing the file as it lies on disk makes each local record agree with its file, which is
      // what ExpectManifestMatchesFiles() later checks.
      copy->hash = Md5(updatetest::ReadFile(Local(record->bundle)));
      ResManager::GetLocalManifest()->AddAB(copy);
      defaults_.push_back(record->bundle);
    }
    // The local image line names "local.png" and Publish() lists "remote.png", so the images
    // handed to the completion show which manifest they came from.
    ResManager::GetLocalManifest()->SetImageLine("I:local.png,4,4,0,0");
    ASSERT_TRUE(ResManager::GetLocalManifest()->WriteTo(ResManager::GetLocalManifestPath()));
  }
  void TearDown() override {
    // The starter set by Boot() captures this fixture, so it is cleared before the fixture goes
    // away.
    ResManager::SetUpdateStarter(nullptr);
    if (cdn_) cdn_->Stop();
    UpdateTest::TearDown();
  }

  // Remote manifest and "manifest2" listing the defaults and the bundles; the bundles are served.
  void Publish(const std::vector<Bundle>& bundles, const std::string& patches = "",
               const std::map<std::string, std::string>& manifestHashes = {}) {
    std::string remote;
    Vantor::AssetsRes::FullManifest full;
    // Defaults are listed with the hash the local manifest already has and are not served, so they
    // should cause no transfer.
    for (const std::string& name : defaults_) {
      remote += name + ",,0,1,x," + *ResManager::GetLocalManifest()->GetHash(name) + "=";
      full.AddAB(ResManager::GetLocalManifest()->Get(name)->Copy());
    }
    for (const Bundle& b : bundles) {
      // A record is name, an empty field, priority, size, "x" and hash, closed by "=". A bundle
      // "ui" of priority 3 with the default size gives "ui,,3,10,x,<md5>=".
      remote += b.name + ",," + std::to_string(b.priority) + "," + std::to_string(b.size) + ",x," + Md5(b.bytes) + "=";
      auto record = std::make_shared<AB>();
      record->bundle = b.name;
      record->priority = b.priority;
      // An entry here replaces the hash in "manifest2" only. The remote manifest keeps the real
      // digest, which is how a test makes the two disagree.
      auto listed = manifestHashes.find(b.name);
      record->hash = listed != manifestHashes.end() ? listed->second : Md5(b.bytes);
      record->assets = {"Assets/HotRes/" + b.name + "/" + b.name + ".txt"};
      full.AddAB(record);
      // The file is served compressed, while both manifests carry the digest of the decoded bytes.
      Serve(b.name, *updatetest::XzLzma(b.bytes));
    }
    if (!patches.empty()) remote += "P:" + patches + "=";
    full.SetImageLine("I:remote.png,8,8,1,0");
    // Both plain texts are kept, so a test can alter them and publish the result again.
    fullText_ = full.ToText();
    Serve("manifest2", *updatetest::XzLzma(fullText_));
    remote_ = remote;
    SetRemote(remote);
  }
  // Stores the compressed text where the update picks it up. A run leaves that slot empty, so each
  // further Boot() that should find a manifest needs a new call.
  static void SetRemote(const std::string& text) {
    std::string packed = *updatetest::XzLzma(text);
    BaseDefine::ManifestFromSSO() = std::vector<uint8_t>(packed.begin(), packed.end());
  }
  // The "Patches" directory is created up front because a served name may contain it, as in
  // "Patches/<hash>".
  void Serve(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(root_.File("Patches"));
    updatetest::WriteFile(root_.File(name), bytes);
  }
  // The directory served is root_, so files written by Serve() after the start are still found.
  // The client is pointed at the first base address.
  void StartCdn(json urls = 1) {
    cdn_ = std::make_unique<devserver::ContentServer>(json{{"root", root_.path()}, {"urls", std::move(urls)}});
    ASSERT_TRUE(cdn_->ok()) << cdn_->error();
    ASSERT_TRUE(cdn_->Start());
    BaseDefine::SetCDNPath(cdn_->BaseUrls()[0]);
  }
  // Names come in the order the server logged them. Workers run in parallel, so tests that expect
  // several names sort them first.
  std::vector<std::string> Fetched() const {
    std::vector<std::string> names;
    if (cdn_) {
      for (const auto& r : cdn_->Requests()) names.push_back(r.name);
    }
    return names;
  }

  // "Main" with the scheduler and the resource manager, whose update is this planner: it records the
  // phases and the completion.
  void Boot() {
    // The scheduler and the starter are in place before ResManager is added, because the manager's
    // update needs both.
    main_ = engine::GameObject::Create("Main");
    scheduler_ = main_->AddComponent<DownloadBehaviour>();
    ResManager::SetUpdateStarter([this](ResManager& r) {
      // A restart calls the starter again on the same object, so a planner that is still there is
      // reused and not doubled.
      DownloadOpenningBundles* update = r.gameObject()->GetComponent<DownloadOpenningBundles>();
      if (update == nullptr) update = r.gameObject()->AddComponent<DownloadOpenningBundles>();
      planner_ = update;
      // A reused planner keeps its subscriptions, and subscribing again would record each step
      // twice. Tests that boot a new object and look at the phases reset this flag first, since
      // the new planner has no subscriptions yet.
      if (!subscribed_) {
        update->PhaseStep.Subscribe([this](Phase p, std::optional<std::string> m) { phases_.emplace_back(p, m); });
        update->Downloading.Subscribe([this](int32_t d, int32_t n, std::string b) {
          downloading_.push_back(std::to_string(d) + "/" + std::to_string(n) + " " + b);
        });
        subscribed_ = true;
      }
      update->Download([this](std::optional<std::vector<TexInfo>> images) {
        // A completion without images is recorded as "none", so the length of finished_ still
        // counts the completions.
        finished_.push_back(images ? TexInfo::ToString(*images) : "none");
      });
    });
    resManager_ = main_->AddComponent<ResManager>();
  }
  // The planner destroys itself when the update is done and the engine::Ref then reads as null.
  // Tests use this as the signal that everything, including the save, is over.
  bool Gone() const { return !planner_; }
  std::vector<Phase> Phases() const {
    std::vector<Phase> out;
    for (const auto& p : phases_) out.push_back(p.first);
    return out;
  }
  // Every record "manifest_" lists with a hash describes its file.
  void ExpectManifestMatchesFiles() {
    auto onDisk = Vantor::AssetsRes::FullManifest::Read(ResManager::GetLocalManifestPath());
    ASSERT_NE(onDisk, nullptr);
    for (const auto& record : onDisk->GetABs()) {
      // A record without a hash says nothing about the contents of its file, so there is nothing
      // to compare.
      if (!record->hash || record->hash->empty()) continue;
      EXPECT_EQ(*record->hash, Md5(updatetest::ReadFile(Local(record->bundle)))) << record->bundle;
    }
  }

  vtest::ScratchDir root_;
  std::unique_ptr<devserver::ContentServer> cdn_;
  std::vector<std::string> defaults_;
  engine::GameObject* main_ = nullptr;
  DownloadBehaviour* scheduler_ = nullptr;
  ResManager* resManager_ = nullptr;
  // Held as an engine::Ref and not a raw pointer, because the planner can be destroyed while the
  // tests still ask about it.
  engine::Ref<DownloadOpenningBundles> planner_;
  bool subscribed_ = false;
  std::vector<std::pair<Phase, std::optional<std::string>>> phases_;
  std::vector<std::string> downloading_;
  std::vector<std::string> finished_;
  std::string remote_;    // the remote manifest's text of the last Publish
  std::string fullText_;  // and its "manifest2"
};

// An update with nothing to fetch has to finish without touching the network, even for
// "manifest2", and so it hands over the images of the local manifest.
TEST_F(DownloadOpenningBundlesTest, NothingToFetchQueuesNothingAndFinishesAtOnce) {
  REQUIRE_XZ();
  const std::string cached = updatetest::Content(3000, 4);
  updatetest::WriteFile(Local("cached"), cached);
  AddLocalRecord("cached", Md5(cached));
  struct Case {
    const char* name;
    std::vector<Bundle> bundles;
    bool empty;  // an empty remote manifest, not even the defaults
  } cases[] = {
      {"empty remote manifest", {}, true},
      {"all cached", {{"cached", 0, cached}}, false},
      // A bundle left to later starts is neither queued nor counted.
      {"cached and one of priority 150", {{"cached", 0, cached}, {"later", 150, "later bytes"}}, false},
  };
  StartCdn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Publish(c.bundles);
    // Replaces the text Publish() has just stored, so that even the default bundles are missing
    // from the remote manifest.
    if (c.empty) SetRemote("");
    finished_.clear();
    events_.clear();
    Boot();
    ASSERT_TRUE(vtest::FramesUntil([&] { return !finished_.empty(); }));
    // The completion is recorded first. One more frame passes before the planner is expected to be
    // gone.
    Frames(1);
    EXPECT_EQ(finished_, std::vector<std::string>{"local.png,4,4,0,0"});
    EXPECT_TRUE(Gone());
    EXPECT_TRUE(Fetched().empty());
    EXPECT_EQ(scheduler_->GetTotalTasksCount(), 0);
    EXPECT_EQ(EventCount("ResourceNoNeedDownload"), 1u);
    EXPECT_EQ(EventCount("ResourceDownloadSuccess"), 0u);
    // The file of "cached" is on disk in each case, but it is registered only when the remote
    // manifest lists it.
    EXPECT_EQ(resManager_->HasBundle("cached"), !c.empty);
    EXPECT_FALSE(resManager_->HasBundle("later"));
    // The run has consumed the remote manifest, so a later start cannot pick up the same one
    // again.
    EXPECT_EQ(BaseDefine::ManifestFromSSO(), std::nullopt);
    EXPECT_FALSE(updatetest::Exists(Local("temp")));
    engine::Object::DestroyImmediate(main_);
  }
}

TEST_F(DownloadOpenningBundlesTest, DownloadsRegisterBundlesAndTheLastTaskSavesTheManifest) {
  REQUIRE_XZ();
  const std::string cached = updatetest::Content(3000, 4);
  const std::string oldUi = updatetest::Content(20000, 5);
  updatetest::WriteFile(Local("cached"), cached);
  AddLocalRecord("cached", Md5(cached));
  updatetest::WriteFile(Local("ui"), oldUi);
  AddLocalRecord("ui", Md5(oldUi));
  // "ui" exists locally with an older hash and no patch is published, so it is fetched whole. "bg"
  // is new, "cached" is current, and "later" has a priority that leaves it out of this run.
  const Bundle ui{"ui", 3, updatetest::Edited(oldUi, 6)};
  const Bundle bg{"bg", 20, updatetest::Content(9000, 7)};
  Publish({{"cached", 0, cached}, ui, bg, {"later", 150, "later bytes"}});
  StartCdn();
  Boot();
  // The check is part of the wait condition, so it runs again on each poll. It would catch a
  // manifest on disk that lists a new hash before the file with that content is in place.
  ASSERT_TRUE(vtest::FramesUntil([&] {
    ExpectManifestMatchesFiles();
    return Gone();
  }));
  EXPECT_EQ(Phases(), (std::vector<Phase>{Phase::ManifestSuccess, Phase::DownloadSuccess}));
  EXPECT_EQ(finished_, std::vector<std::string>{"remote.png,8,8,1,0"});
  // Three files are fetched but the total is 2: "manifest2" and "ui" are counted, while "bg" with
  // priority 20 is downloaded without being counted. The three reports are therefore 0/2, 1/2 and
  // 2/2.
  EXPECT_EQ(downloading_.front(), "0/2 StartDownload");
  EXPECT_EQ(downloading_.size(), 3u);
  EXPECT_EQ(downloading_.back().substr(0, 4), "2/2 ");
  std::vector<std::string> fetched = Fetched();
  std::sort(fetched.begin(), fetched.end());  // workers run side by side
  EXPECT_EQ(fetched, (std::vector<std::string>{"bg", "manifest2", "ui"}));
  EXPECT_EQ(EventCount("ResourceDownloadStart"), 1u);
  EXPECT_EQ(EventCount("ResourceDownloadSuccess"), 1u);
  for (const char* name : {"cached", "ui", "bg"}) EXPECT_TRUE(resManager_->HasBundle(name)) << name;
  EXPECT_TRUE(updatetest::ReadFile(Local("ui")) == ui.bytes);

  auto onDisk = Vantor::AssetsRes::FullManifest::Read(ResManager::GetLocalManifestPath());
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(onDisk->GetHash("ui"), Md5(ui.bytes));
  EXPECT_EQ(onDisk->GetHash("bg"), Md5(bg.bytes));
  EXPECT_EQ(onDisk->GetHash("cached"), Md5(cached));
  // A bundle that was left out must not be recorded as present, or a later start would take it for
  // cached.
  EXPECT_EQ(onDisk->Get("later"), nullptr);
  EXPECT_EQ(onDisk->GetImageLine(), "I:remote.png,8,8,1,0");
  // Neither the decoded manifests nor the intermediate files of a download or a replaced bundle
  // may stay behind.
  for (const char* left : {"manifest2_@temp@", "temp", "ui_raw", "ui_v2", "bg_raw"}) {
    EXPECT_FALSE(updatetest::Exists(Local(left))) << left;
  }
}

// The prompt shows the sum in megabytes: 12000 / 1024 is 11.72, shown as 11.7. The other two cases
// stay at 10239, one below 10 * 1024, and start without asking on either kind of network.
TEST_F(DownloadOpenningBundlesTest, LargeRequiredDownloadsAskFirst) {
  REQUIRE_XZ();
  struct Case {
    uint32_t kilobytes;  // with the 7 of "manifest2"
    engine::NetworkReachability network;
    bool rightToLeft;
    const char* asked;  // none: no prompt
  } cases[] = {
      {12000, engine::NetworkReachability::ReachableViaLocalAreaNetwork, false, "Download 11.7M now?"},
      {12000, engine::NetworkReachability::ReachableViaCarrierDataNetwork, true, "Download  11.7 M now?"},
      {10239, engine::NetworkReachability::ReachableViaLocalAreaNetwork, false, nullptr},
      {10239, engine::NetworkReachability::ReachableViaCarrierDataNetwork, false, nullptr},
  };
  StartCdn();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kilobytes << " KB, network " << static_cast<int>(c.network));
    engine::Reachability::Set(c.network);
    engine::UILabel::globalArabic = c.rightToLeft;
    // The case index is part of the bytes, so the hash differs from the "big" that the previous
    // case installed and the bundle has to be fetched again. Subtracting 7 leaves room for
    // "manifest2" in the sum.
    Publish({{"big", 0, "big bytes " + std::to_string(&c - cases), c.kilobytes - 7}});
    boxes_.clear();
    finished_.clear();
    // The server lives through all cases, so its log is cleared to let the check for no transfers
    // see this case alone.
    cdn_->ClearRequests();
    LogCapture log;
    Boot();
    ASSERT_TRUE(vtest::FramesUntil([&] { return scheduler_->GetTotalTasksCount() == 2; }));
    // "manifest2" is always the first required task.
    EXPECT_EQ(scheduler_->queueByPriority.at(0)->TasksName(), (std::vector<std::string>{"manifest2", "big"}));
    if (c.asked != nullptr) {
      EXPECT_EQ(boxes_, std::vector<std::string>{c.asked});
      // The tasks are already queued while the box is open. The disabled scheduler is what holds
      // them back, and the five frames below would show a transfer that slipped through.
      EXPECT_FALSE(scheduler_->enabled());
      EXPECT_FALSE(log.Contains("Start download new bundles"));
      Frames(5);
      EXPECT_TRUE(Fetched().empty());
      ASSERT_TRUE(Press("Leave"));  // asks whether to leave; the size box stays
      EXPECT_EQ(boxes_.back(), "Leave the game?");
      ASSERT_TRUE(Press("No"));
      ASSERT_TRUE(Press("Go"));
      EXPECT_TRUE(UICommon::messageBoxes.empty());
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
    EXPECT_TRUE(scheduler_->enabled());
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Start download new bundles, bunlde number: 2"));
    ASSERT_TRUE(vtest::FramesUntil([&] { return Gone(); }));
    EXPECT_EQ(finished_.size(), 1u);
    engine::Object::DestroyImmediate(main_);
  }
}

// Covers the choice of the language bundle: the one for the set language if it is listed,
// otherwise "lualocale_10", otherwise none and a log line. With language 14 and only
// "lualocale_10" listed, "lualocale_10" drops from priority 100 to 0.
TEST_F(DownloadOpenningBundlesTest, TheLanguageBundleBecomesRequired) {
  struct Case {
    int language;
    const char* remote;
    const char* promoted;  // none: nothing promoted
  } cases[] = {
      {10, "lualocale_10,,100,5,x,A=lualocale_14,,100,5,x,B=", "lualocale_10"},
      {14, "lualocale_10,,100,5,x,A=lualocale_14,,100,5,x,B=", "lualocale_14"},
      {14, "lualocale_10,,100,5,x,A=", "lualocale_10"},
      {14, "ui,,100,5,x,A=", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    engine::PlayerPrefs::SetInt("language", c.language);
    std::unique_ptr<MyManifest> remote = MyManifest::ReadFromString(c.remote);
    ASSERT_NE(remote, nullptr);
    LogCapture log;
    // The planner is created on a bare object and called directly, so no server, scheduler or
    // compressed manifest is needed.
    DownloadOpenningBundles* planner = engine::GameObject::Create("P")->AddComponent<DownloadOpenningBundles>();
    planner->PromoteLocaleBundle(*remote);
    for (const auto& [name, item] : remote->bundleHashMap) {
      // The null test comes first because comparing a std::string with a null pointer is
      // undefined.
      EXPECT_EQ(item.priority, c.promoted != nullptr && name == c.promoted ? 0u : 100u) << name;
    }
    if (vtest::kClientLogOn) EXPECT_EQ(log.Contains("The locale bundle does not exist: lualocale_10"), c.promoted == nullptr);
  }
}

// "manifest2" held back at a gate while the other bundles arrive.
class DownloadOpenningBundlesGateTest : public DownloadOpenningBundlesTest {
 protected:
  // The handler runs on the server's threads. It notes the request before it waits at the gate, so
  // Requested() also counts transfers that are still held, and it reads the file only after the
  // gate, so a held request gets what the file contains when it is let through.
  void StartGatedCdn() {
    server_.server().Get(R"(/android/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      {
        std::lock_guard<std::mutex> lock(requestedLock_);
        requested_.push_back(name);
      }
      if (name == "manifest2" || gateAll_) server_.gate().Pass();
      std::string bytes = updatetest::ReadFile(root_.File(name));
      // An empty file is answered with 404, which lets a test withdraw a bundle by overwriting it
      // with nothing.
      if (bytes.empty()) {
        res.status = 404;
        return;
      }
      res.set_content(bytes, "application/octet-stream");
    });
    ASSERT_TRUE(server_.Start());
    BaseDefine::SetCDNPath(server_.Url("/"));
  }
  void TearDown() override {
    // The server stops first because its handler uses root_ and the members of this fixture.
    server_.Stop();
    DownloadOpenningBundlesTest::TearDown();
  }
  size_t Requested(const std::string& name) {
    std::lock_guard<std::mutex> lock(requestedLock_);
    return static_cast<size_t>(std::count(requested_.begin(), requested_.end(), name));
  }

  vtest::LoopbackHttpServer server_;
  // Read on the server's threads while the test thread owns it, hence atomic. It must be set
  // before the first request that should be held.
  std::atomic<bool> gateAll_{false};
  std::mutex requestedLock_;
  std::vector<std::string> requested_;
};

// With only "manifest2" held, "ui" arrives first. It has to wait in pendingBundles, neither
// registered nor saved, until the full manifest confirms its hash.
TEST_F(DownloadOpenningBundlesGateTest, BundlesFinishedBeforeManifest2AreRegisteredOnceItIsAccepted) {
  REQUIRE_XZ();
  const Bundle ui{"ui", 3, updatetest::Content(5000, 8)};
  Publish({ui});
  StartGatedCdn();
  Boot();
  // The planner is tested first because the condition also runs when the reference may read as
  // null.
  ASSERT_TRUE(vtest::FramesUntil([&] { return planner_ && planner_->pendingBundles.size() == 1; }));
  EXPECT_EQ(planner_->pendingBundles, std::vector<std::string>{"ui"});
  EXPECT_FALSE(resManager_->HasBundle("ui"));
  EXPECT_EQ(HashOnDisk("ui"), std::nullopt);
  EXPECT_TRUE(finished_.empty());

  server_.gate().Open();
  ASSERT_TRUE(vtest::FramesUntil([&] { return Gone(); }));
  EXPECT_TRUE(resManager_->HasBundle("ui"));
  EXPECT_EQ(HashOnDisk("ui"), Md5(ui.bytes));
  EXPECT_EQ(finished_, std::vector<std::string>{"remote.png,8,8,1,0"});
  ExpectManifestMatchesFiles();
}

TEST_F(DownloadOpenningBundlesGateTest, AManifest2ThatDoesNotMatchAsksToQuitAndSavesNothing) {
  REQUIRE_XZ();
  const Bundle ui{"ui", 3, updatetest::Content(5000, 8)};
  // The remote manifest lists the true digest of "ui" and "manifest2" lists another one. Both
  // files download correctly, and only the comparison between them fails.
  Publish({ui}, "", {{"ui", "0123456789ABCDEF0123456789ABCDEF"}});
  StartGatedCdn();
  // Opened before the start, so nothing is held in this test.
  server_.gate().Open();
  Boot();
  ASSERT_TRUE(vtest::FramesUntil([&] { return !finished_.empty(); }));
  Frames(3);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Manifests differ"});
  // The required count still completes behind the box, with the local manifest's images.
  EXPECT_EQ(finished_, std::vector<std::string>{"local.png,4,4,0,0"});
  // The rejected manifest is not kept, and so "ui" stays unregistered and unsaved although its
  // file did arrive.
  EXPECT_EQ(planner_->downloadedManifest, nullptr);
  EXPECT_FALSE(resManager_->HasBundle("ui"));
  EXPECT_EQ(HashOnDisk("ui"), std::nullopt);
  auto onDisk = Vantor::AssetsRes::FullManifest::Read(ResManager::GetLocalManifestPath());
  EXPECT_EQ(onDisk->GetImageLine(), "I:local.png,4,4,0,0");
  ASSERT_TRUE(Press("OK"));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(DownloadOpenningBundlesTest, ALocalCopyWithAZeroSizePatchIsPatched) {
  REQUIRE_XZ();
  if (!updatetest::HaveTool("bsdiff")) GTEST_SKIP() << "bsdiff is not installed";
  const std::string oldUi = updatetest::Content(30000, 9);
  const Bundle ui{"ui", 3, updatetest::Edited(oldUi, 10)};
  updatetest::WriteFile(Local("ui"), oldUi);
  AddLocalRecord("ui", Md5(oldUi));
  // The patch entry names the old hash with size 0. Such an entry must still count as a patch, not
  // as a missing one.
  Publish({ui}, Md5(oldUi) + "|0");
  Serve("Patches/" + Md5(oldUi), *updatetest::Bsdiff(oldUi, ui.bytes));
  StartCdn();
  Boot();
  ASSERT_TRUE(vtest::FramesUntil([&] { return Gone(); }));
  std::vector<std::string> fetched = Fetched();
  std::sort(fetched.begin(), fetched.end());
  // "ui" itself is not in the list, which shows that the new content was built from the old file
  // and the patch.
  EXPECT_EQ(fetched, (std::vector<std::string>{"Patches/" + Md5(oldUi), "manifest2"}));
  EXPECT_TRUE(updatetest::ReadFile(Local("ui")) == ui.bytes);
  EXPECT_EQ(HashOnDisk("ui"), Md5(ui.bytes));
}

// Stops a first run in the middle of its transfers and checks that its workers neither count
// towards the second run nor register anything there.
TEST_F(DownloadOpenningBundlesGateTest, ARestartWhileWorkersRunCountsOnlyTheNewRun) {
  REQUIRE_XZ();
  Publish({{"first", 0, "first bytes"}});
  gateAll_ = true;
  StartGatedCdn();
  Boot();  // the transfers of the first run wait at the gate
  // Two requests at the gate are "manifest2" and "first", so both workers of the first run are
  // known to be in flight before the restart.
  ASSERT_TRUE(vtest::FramesUntil([&] { return server_.gate().entered() == 2; }));
  ASSERT_EQ(scheduler_->runningTasks.size(), 2u);

  // Has to come before the restart, which reads the remote manifest anew. The call also replaces
  // the served "manifest2".
  Publish({{"second", 0, "second bytes"}});
  updatetest::WriteFile(root_.File("first"), "");  // gone from the content network
  resManager_->DownloadBundles();                  // the restart of the game
  // The gate counts entries over both runs: two from the first and two from the second make 4,
  // while only the second run's two tasks are still listed as running.
  ASSERT_TRUE(vtest::FramesUntil([&] { return server_.gate().entered() == 4; }));
  EXPECT_EQ(scheduler_->runningTasks.size(), 2u) << "the first run's workers were stopped";
  server_.gate().Open();
  ASSERT_TRUE(vtest::FramesUntil([&] { return Gone(); }));
  EXPECT_EQ(finished_.size(), 1u);
  EXPECT_TRUE(resManager_->HasBundle("second"));
  EXPECT_FALSE(resManager_->HasBundle("first"));
  EXPECT_EQ(downloading_.back().substr(0, 4), "2/2 ");
  // Each run reports that it got its manifest, but only the second one reaches the success of the
  // download.
  EXPECT_EQ(Phases(), (std::vector<Phase>{Phase::ManifestSuccess, Phase::ManifestSuccess, Phase::DownloadSuccess}));
}

TEST_F(DownloadOpenningBundlesGateTest, RetryOnAFailureBoxFromBeforeARestartQueuesNothingIntoTheNewRun) {
  REQUIRE_XZ();
  Publish({{"first", 0, "first bytes"}});
  Serve("first", *updatetest::XzLzma("other bytes"));  // fails its digest: a box after each attempt
  StartGatedCdn();
  server_.gate().Open();
  Boot();
  ASSERT_TRUE(vtest::FramesUntil([&] { return !boxes_.empty(); }));
  EXPECT_EQ(boxes_[0], "Download failed\nfirst");

  Publish({{"second", 0, "second bytes"}});
  resManager_->DownloadBundles();  // the restart of the game
  Frames(2);                       // the player answers a little later
  // Taken after the restart, so a later rise can only come from an answer to one of the old boxes.
  const size_t before = Requested("first");
  // The count is fixed before the loop because each press closes a box and shrinks the list.
  const size_t open = UICommon::messageBoxes.size();
  // "retry" on each box the first run left open: they close and change nothing.
  for (size_t i = 0; i < open; ++i) ASSERT_TRUE(Press("Retry"));
  EXPECT_TRUE(UICommon::messageBoxes.empty());
  ASSERT_TRUE(vtest::FramesUntil([&] { return Gone(); }));
  // The planner is already gone here. The extra frames leave time for a late retry to show up as
  // another request or a queued task.
  Frames(30, 1.0f);
  Frames(5);
  EXPECT_EQ(Requested("first"), before);
  EXPECT_EQ(finished_.size(), 1u);
  EXPECT_TRUE(resManager_->HasBundle("second"));
  EXPECT_FALSE(resManager_->HasBundle("first"));
  EXPECT_EQ(scheduler_->totalCount, 0);
  EXPECT_FALSE(scheduler_->enabled());
  EXPECT_TRUE(UICommon::messageBoxes.empty());
}

// Each way a remote manifest can be missing or unreadable has to end in ManifestFail, with nothing
// queued and no completion.
TEST_F(DownloadOpenningBundlesTest, RemoteManifestFailuresBecomeManifestFail) {
  REQUIRE_XZ();
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // what the directory answer carried
    std::vector<std::string> messages;
  } cases[] = {
      {"none", std::nullopt, {"No Manifest From SSO"}},
      {"undecodable", std::string("not lzma at all, but long enough"), {"Cannot read", "No remote manifest"}},
      {"unparsable", *updatetest::XzLzma("ui,,three,5,x,A="), {"No remote manifest"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A manifest left by a run that was killed must not stand in for this one.
    updatetest::WriteFile(Local("temp"), "stale,,0,5,x,A=");
    if (c.bytes) {
      BaseDefine::ManifestFromSSO() = std::vector<uint8_t>(c.bytes->begin(), c.bytes->end());
    } else {
      BaseDefine::ManifestFromSSO().reset();
    }
    phases_.clear();
    subscribed_ = false;
    Boot();
    // A run that was given bytes reports ManifestSuccess before it fails, so one more phase is
    // awaited: the undecodable case needs 2 + 1 = 3, the case without bytes only 1.
    ASSERT_TRUE(vtest::FramesUntil([&] { return phases_.size() >= c.messages.size() + (c.bytes ? 1 : 0); }));
    Frames(3);
    std::vector<std::string> failures;
    for (const auto& [phase, message] : phases_) {
      if (phase == Phase::ManifestFail) failures.push_back(message.value_or(""));
    }
    // The counts must match before the loop below indexes the expected messages with the same i.
    ASSERT_EQ(failures.size(), c.messages.size());
    // rfind with position 0 matches only at the start, so this is a prefix test and the rest of
    // each message may vary.
    for (size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(failures[i].rfind(c.messages[i], 0), 0u) << failures[i];
    EXPECT_EQ(scheduler_->GetTotalTasksCount(), 0);
    EXPECT_TRUE(finished_.empty());
    if (c.bytes) {
      EXPECT_FALSE(updatetest::Exists(Local("temp")));
    }
    engine::Object::DestroyImmediate(main_);
  }
}

// Remote manifests the client cannot play from fail the update visibly, with nothing queued or saved and
// little written; the next start with an honest one plays.
TEST_F(DownloadOpenningBundlesTest, RemoteManifestsThatCannotBePlayedFailVisiblyThenAnHonestOnePlays) {
  REQUIRE_XZ();
  const Bundle ui{"ui", 3, updatetest::Content(5000, 8)};
  Publish({ui});
  // Three of the bad manifests are this text plus one record, so a single refused record is enough
  // to fail the whole update.
  const std::string honest = remote_;
  struct Case {
    const char* name;
    std::string remote;   // the decoded remote manifest
    const char* message;  // the start of the first ManifestFail text
  } cases[] = {
      // A small file whose text would be 64 MiB, over the 4 MiB a remote manifest may hold.
      {"decodes beyond its cap", std::string(size_t{64} << 20, '='), "Cannot read"},
      {"a required record with an unsafe name", "../ui,,3,5,x," + Md5(ui.bytes) + "=" + honest,
       "The remote manifest has required bundle records that were refused: ../ui"},
      {"a required record with an unsafe hash", honest + "more,,0,5,x,../../etc=",
       "The remote manifest has required bundle records that were refused: more"},
      {"a name over the length cap", std::string(200, 'n') + ",,9,5,x,AB=" + honest,
       "The remote manifest has required bundle records that were refused: nnn"},
  };
  StartCdn();
  const std::optional<std::string> before = HashOnDisk("login");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRemote(c.remote);
    phases_.clear();
    finished_.clear();
    subscribed_ = false;
    // Taken before the start to measure what this run alone writes to disk.
    const uint64_t writtenBefore = vtest::BytesWritten();
    Boot();
    ASSERT_TRUE(vtest::FramesUntil([&] {
      return std::any_of(phases_.begin(), phases_.end(), [](const auto& p) { return p.first == Phase::ManifestFail; });
    }));
    Frames(3);
    ASSERT_GE(phases_.size(), 2u);
    EXPECT_EQ(phases_[0].first, Phase::ManifestSuccess);
    // Receiving the manifest counts as success first. The refusal follows when its content is
    // decoded and examined.
    EXPECT_EQ(phases_[1].first, Phase::ManifestFail);
    EXPECT_EQ(phases_[1].second.value_or("").rfind(c.message, 0), 0u) << phases_[1].second.value_or("");
    EXPECT_EQ(std::count_if(phases_.begin(), phases_.end(), [](const auto& p) { return p.first == Phase::DownloadSuccess; }), 0);
    EXPECT_TRUE(finished_.empty()) << "a failed update never counts as finished";
    EXPECT_EQ(scheduler_->GetTotalTasksCount(), 0);
    EXPECT_TRUE(Fetched().empty());
    EXPECT_EQ(HashOnDisk("login"), before);
    EXPECT_FALSE(updatetest::Exists(Local("temp")));
    // With the cap of 4 MiB the bound is 4 + 8 = 12 MiB, well under the 64 MiB the oversized text
    // would take if it were written out in full.
    EXPECT_LT(vtest::BytesWritten() - writtenBefore, MyManifest::kMaxTextSize + (8u << 20));
    engine::Object::DestroyImmediate(main_);
  }

  // The same data directory is used again, so this also shows that the failed runs left nothing
  // that blocks a later update.
  SetRemote(honest);
  phases_.clear();
  subscribed_ = false;
  Boot();
  ASSERT_TRUE(vtest::FramesUntil([&] { return Gone(); }));
  EXPECT_EQ(Phases(), (std::vector<Phase>{Phase::ManifestSuccess, Phase::DownloadSuccess}));
  EXPECT_TRUE(updatetest::ReadFile(Local("ui")) == ui.bytes);
}

// Manifests written with CRLF line ends read like LF ones: the remote manifest one item per line, and
// "manifest2" whose last field (the hash) would otherwise carry the carriage return.
TEST_F(DownloadOpenningBundlesTest, CrlfManifestsReadLikeLfOnes) {
  REQUIRE_XZ();
  const Bundle ui{"ui", 3, updatetest::Content(5000, 8)};
  const Bundle bg{"bg", 20, updatetest::Content(4000, 9)};
  Publish({ui, bg});
  std::string crlf;
  // "=" closes a record, so replacing each one puts every item on its own line. This works because
  // neither the names nor the hex digests used here contain that character.
  for (char ch : remote_) crlf += ch == '=' ? std::string("\r\n") : std::string(1, ch);
  SetRemote(crlf);
  std::string full;
  for (char ch : fullText_) full += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  Serve("manifest2", *updatetest::XzLzma(full));
  StartCdn();
  Boot();
  ASSERT_TRUE(vtest::FramesUntil([&] { return Gone(); }));
  EXPECT_EQ(Phases(), (std::vector<Phase>{Phase::ManifestSuccess, Phase::DownloadSuccess}));
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  EXPECT_EQ(finished_, std::vector<std::string>{"remote.png,8,8,1,0"});
  auto onDisk = Vantor::AssetsRes::FullManifest::Read(ResManager::GetLocalManifestPath());
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(onDisk->GetHash("ui"), Md5(ui.bytes));
  EXPECT_EQ(onDisk->GetHash("bg"), Md5(bg.bytes));
  EXPECT_EQ(onDisk->GetImageLine(), "I:remote.png,8,8,1,0");
}

// "manifest2" decodes with the cap on manifest texts: a file that would decode to far more is cut there,
// and the retry takes the honest one.
TEST_F(DownloadOpenningBundlesTest, AFullManifestThatDecodesBeyondItsCapIsCutThenTheHonestOneIsTaken) {
  REQUIRE_XZ();
  const Bundle ui{"ui", 3, updatetest::Content(5000, 8)};
  Publish({ui});
  // A long run of one character compresses to a small file, so the transfer itself is short and
  // only decoding meets the cap.
  const std::string bomb = *updatetest::XzLzma(std::string(size_t{160} << 20, '\n'));
  vtest::LoopbackHttpServer server;
  std::atomic<int> manifests{0};
  server.server().Get(R"(/android/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    // The counter is touched only for "manifest2" because && stops at the first false operand. The
    // first request gets the oversized file and the next one the real file.
    if (name == "manifest2" && manifests++ == 0) {
      res.set_content(bomb, "application/octet-stream");
      return;
    }
    res.set_content(updatetest::ReadFile(root_.File(name)), "application/octet-stream");
  });
  ASSERT_TRUE(server.Start());
  BaseDefine::SetCDNPath(server.Url("/"));
  const uint64_t writtenBefore = vtest::BytesWritten();
  Boot();
  ASSERT_TRUE(vtest::FramesUntil([&] { return Gone(); }));
  // One request was cut at the cap and one retry was accepted. More would mean that the honest
  // file was refused too.
  EXPECT_EQ(manifests.load(), 2);
  EXPECT_EQ(Phases(), (std::vector<Phase>{Phase::ManifestSuccess, Phase::DownloadSuccess}));
  EXPECT_TRUE(updatetest::ReadFile(Local("ui")) == ui.bytes);
  // The 16 MiB on top of the cap leave room for the other files this run writes.
  EXPECT_LT(vtest::BytesWritten() - writtenBefore, Vantor::AssetsRes::FullManifest::kMaxTextSize + (16u << 20));
  EXPECT_FALSE(updatetest::Exists(Local("manifest2_@temp@")));
}

TEST_F(DownloadOpenningBundlesTest, TheResourceManagerRunsThisUpdateBehindTheOpeningScreen) {
  REQUIRE_XZ();
  // Boot() is not used here, so the update comes from this registration and not from the recording
  // starter of the fixture.
  RegisterBundleUpdateComponents();
  // Only the default bundles are listed and they are current, so the update can finish without a
  // server.
  Publish({});
  // The screen exists before the resource manager, so it is already there when the update starts.
  engine::GameObject* openning = engine::GameObject::Create("Openning");
  auto* info = openning->AddComponent<engine::UILabel>();
  MyDownloadingUI* screen = openning->AddComponent<MyDownloadingUI>();
  screen->infoLabel = info;
  LogCapture log;
  engine::GameObject* main = engine::GameObject::Create("Main");
  main->AddComponent<DownloadBehaviour>();
  ResManager* resManager = main->AddComponent<ResManager>();
  // Done: the update shows its success and destroys itself.
  ASSERT_TRUE(vtest::FramesUntil([&] { return info->text() == "Downloading: 100%" && screen->updater.IsNull(); }));
  EXPECT_TRUE(resManager->HasBundle("login"));
  EXPECT_EQ(engine::ComponentRegistry::NameOf(screen), "MyDownloadingUI");
}

}  // namespace
