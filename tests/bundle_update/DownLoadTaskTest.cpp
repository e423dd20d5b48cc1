#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../tools/devserver/ContentServer.h"
#include "UpdateFixture.h"
#include "bundle_update/TransferLimits.h"
#include "bundle_update/DownLoadTask.h"
#include "bundle_update/RunningTask.h"
#include "engine/io/ZipPackage.h"
#include "engine/log/LogCapture.h"
#include "resources/NameRule.h"
#include "support/ClientLog.h"
#include "support/ProcessStats.h"

using engine::LogCapture;
using nlohmann::json;
using updatetest::DownloadInfo;
using updatetest::Exists;
using updatetest::Md5;
using updatetest::ReadFile;
using updatetest::WriteFile;
using Type = DownloadInfo::Type;

namespace {

// Attempts the scheduler's task for the bundle has ended; the task is kept in `kept` once a worker runs it.
int32_t Attempts(const DownloadBehaviour* scheduler, std::shared_ptr<DownLoadTask>& kept,
                 const std::string& bundle = "ui") {
  if (kept == nullptr && scheduler != nullptr) {
    for (const std::shared_ptr<RunningTask>& worker : scheduler->runningTasks) {
      if (worker->currentTask != nullptr && worker->currentTask->BundleName() == bundle) kept = worker->currentTask;
    }
  }
  return kept != nullptr ? kept->attempts() : 0;
}

#define REQUIRE_TOOL(name) \
  if (!updatetest::HaveTool(name)) GTEST_SKIP() << name << " is not installed"

class DownLoadTaskTest : public updatetest::UpdateTest {
 protected:
  void TearDown() override {
    if (cdn_) cdn_->Stop();
    UpdateTest::TearDown();
    engine::ZipPackage::ClearCache();
  }

  // The content network over `urls` (a count or per-URL fault lists) serving the root folder.
  void StartCdn(json urls = 1) {
    cdn_ = std::make_unique<devserver::ContentServer>(json{{"root", root_.path()}, {"urls", std::move(urls)}});
    ASSERT_TRUE(cdn_->ok()) << cdn_->error();
    ASSERT_TRUE(cdn_->Start());
    std::string list;
    for (const std::string& url : cdn_->BaseUrls()) list += url + ";";
    BaseDefine::SetCDNPath(list);
  }
  void Serve(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(root_.File("Patches"));
    WriteFile(root_.File(name), bytes);
  }
  // Names asked for, with the index of the URL each reached.
  std::vector<std::pair<size_t, std::string>> Requests() const {
    std::vector<std::pair<size_t, std::string>> out;
    for (const devserver::ContentRequest& r : cdn_->Requests()) out.emplace_back(r.url, r.name);
    return out;
  }

  // Queues one task on a new scheduler.
  void Run(const DownloadInfo& info) {
    task_.reset();
    scheduler_ = MakeScheduler();
    scheduler_->EnqueueDownload(
        info, [this](const std::string& bundle, uint32_t priority) { completed_.emplace_back(bundle, priority); },
        info.item.priority < 10);
  }
  // Frames of no time until the task has ended `count` attempts (transfers are under way), each of them
  // reported with `text` where the client log is built in, then `after` seconds of frames, enough for any
  // pause of the patch loop.
  ::testing::AssertionResult Step(const LogCapture& log, const std::string& text, int32_t count, float after = 2.5f) {
    if (!vtest::FramesUntil([&] { return Attempts(scheduler_, task_) >= count; })) {
      return ::testing::AssertionFailure() << "no " << count << " attempts ended";
    }
    if (vtest::kClientLogOn && log.Count(text) < static_cast<size_t>(count)) {
      return ::testing::AssertionFailure() << "no " << count << " lines with \"" << text << "\"";
    }
    Frames(static_cast<int>(after / 0.25f), 0.25f);
    return ::testing::AssertionSuccess();
  }
  bool Done() const { return !completed_.empty(); }
  // Nothing but the bundle itself is left of its transfers in the local folder.
  static void ExpectNoTemporaryFilesOf(const std::string& bundle) {
    for (const auto& entry : std::filesystem::directory_iterator(engine::Application::persistentDataPath())) {
      const std::string name = entry.path().filename().string();
      if (name != bundle) EXPECT_EQ(name.find(bundle), std::string::npos) << name << " was left behind";
    }
  }

  // A local copy of the bundle with its record, as an earlier run left it.
  void LocalCopy(const std::string& bundle, const std::string& bytes) {
    WriteFile(Local(bundle), bytes);
    AddLocalRecord(bundle, Md5(bytes));
  }
  // Whatever "manifest_" lists for the bundle describes the bytes of its file.
  void ExpectConsistent(const std::string& bundle) {
    std::optional<std::string> listed = HashOnDisk(bundle);
    if (listed) {
      EXPECT_EQ(*listed, Md5(ReadFile(Local(bundle)))) << "at " << engine::Time::time();
    }
  }

  vtest::ScratchDir root_;
  std::unique_ptr<devserver::ContentServer> cdn_;
  DownloadBehaviour* scheduler_ = nullptr;
  std::shared_ptr<DownLoadTask> task_;
  std::vector<std::pair<std::string, uint32_t>> completed_;
  const std::string old_ = updatetest::Content(60000, 1);
  const std::string new_ = updatetest::Edited(old_, 2);
};

TEST_F(DownLoadTaskTest, DownloadReplacesTheBundleOnlyAfterItsDigestMatches) {
  REQUIRE_TOOL("xz");
  LocalCopy("ui", old_);
  Serve("ui", *updatetest::XzLzma(new_));
  StartCdn();
  LogCapture log;
  Run(Info("ui", 3, Type::Download, Md5(new_), Md5(old_)));
  ASSERT_TRUE(vtest::FramesUntil([&] { return Done(); }));
  EXPECT_EQ(completed_, (std::vector<std::pair<std::string, uint32_t>>{{"ui", 3}}));
  EXPECT_TRUE(ReadFile(Local("ui")) == new_);
  EXPECT_FALSE(Exists(Local("ui_raw")));
  EXPECT_FALSE(Exists(Local("ui_v2")));
  // The old record went before the file was replaced; the new one is the planner's to add.
  EXPECT_EQ(HashOnDisk("ui"), std::nullopt);
  EXPECT_EQ(ResManager::GetLocalManifest()->Get("ui"), nullptr);
  EXPECT_EQ(Requests(), (std::vector<std::pair<size_t, std::string>>{{0, "ui"}}));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Finished: ui"));
}

TEST_F(DownLoadTaskTest, PatchTurnsTheLocalCopyIntoTheNewVersion) {
  REQUIRE_TOOL("bsdiff");
  LocalCopy("ui", old_);
  Serve("Patches/" + Md5(old_), *updatetest::Bsdiff(old_, new_));
  StartCdn();
  LogCapture log;
  Run(Info("ui", 3, Type::Patch, Md5(new_), Md5(old_)));
  ASSERT_TRUE(vtest::FramesUntil([&] { return Done(); }));
  EXPECT_TRUE(ReadFile(Local("ui")) == new_);
  EXPECT_EQ(Requests(), (std::vector<std::pair<size_t, std::string>>{{0, "Patches/" + Md5(old_)}}));
  for (const char* left : {"ui_raw", "ui_v2"}) EXPECT_FALSE(Exists(Local(left))) << left;
  EXPECT_FALSE(Exists(Local(Md5(old_))));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Start patch:ui"));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Patched:ui"));
  EXPECT_EQ(HashOnDisk("ui"), std::nullopt);
}

TEST_F(DownLoadTaskTest, BundlesSharingAnOldHashPatchSideBySide) {
  REQUIRE_TOOL("bsdiff");
  // Both transfers are held until both have arrived, so both patches are on disk before either applies.
  vtest::LoopbackHttpServer server;
  const std::string patch = *updatetest::Bsdiff(old_, new_);
  server.server().Get(R"(/android/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.matches[1] != "Patches/" + Md5(old_)) {
      res.status = 404;
      return;
    }
    server.gate().Pass();
    res.set_content(patch, "application/octet-stream");
  });
  ASSERT_TRUE(server.Start());
  BaseDefine::SetCDNPath(server.Url("/"));
  for (const char* name : {"a", "b"}) LocalCopy(name, old_);
  scheduler_ = MakeScheduler();
  for (const char* name : {"a", "b"}) {
    scheduler_->EnqueueDownload(
        Info(name, 0, Type::Patch, Md5(new_), Md5(old_)),
        [this](const std::string& bundle, uint32_t p) { completed_.emplace_back(bundle, p); }, true);
  }
  Frames(3);
  ASSERT_TRUE(server.gate().WaitEntered(2));
  server.gate().Release(2);
  const auto deadline = std::chrono::steady_clock::now() + vtest::kLoopbackDeadline;
  while (!(Exists(Local("a_raw")) && Exists(Local("b_raw"))) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  LogCapture log;
  ASSERT_TRUE(vtest::FramesUntil([&] { return completed_.size() == 2; }));
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("Patched:"), 2u);
  EXPECT_EQ(server.gate().entered(), 2) << "no attempt failed, nothing was fetched whole";
  for (const char* name : {"a", "b"}) EXPECT_TRUE(ReadFile(Local(name)) == new_) << name;
}

TEST_F(DownLoadTaskTest, FailedPatchesKeepTheirBaseThenTheBundleIsFetchedWhole) {
  REQUIRE_TOOL("xz");
  LocalCopy("ui", old_);
  Serve("Patches/" + Md5(old_), "BSDIFF40 but nothing that follows makes sense");
  Serve("ui", *updatetest::XzLzma(new_));
  StartCdn(3);
  LogCapture log;
  Run(Info("ui", 3, Type::Patch, Md5(new_), Md5(old_)));
  for (size_t attempt = 1; attempt <= 4; ++attempt) {
    ASSERT_TRUE(Step(log, "Corrupt patch.", attempt)) << attempt;
    ExpectConsistent("ui");
    EXPECT_TRUE(ReadFile(Local("ui")) == old_) << "a bad patch touches no file";
    EXPECT_FALSE(Exists(Local("ui_v2")));
  }
  ASSERT_TRUE(vtest::FramesUntil([&] {
    ExpectConsistent("ui");
    return Done();
  }));
  const std::string patch = "Patches/" + Md5(old_);
  // Rotations before attempts 3 and 4 do not move the patch URL; the download uses the base they left.
  EXPECT_EQ(Requests(),
            (std::vector<std::pair<size_t, std::string>>{{0, patch}, {0, patch}, {0, patch}, {0, patch}, {2, "ui"}}));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Failed to patch:"));
  EXPECT_TRUE(ReadFile(Local("ui")) == new_);
}

TEST_F(DownLoadTaskTest, DigestMismatchKeepsTheOldCopyAndOpensTheBoxForRequiredBundlesOnly) {
  REQUIRE_TOOL("xz");
  struct Case {
    uint32_t priority;
    int checkBundle;  // the directory answer's c_bundle: the check is made either way
    bool box;
  } cases[] = {{3, 1, true}, {3, 0, true}, {20, 1, false}, {20, 0, false}};
  Serve("ui", *updatetest::XzLzma(new_));
  StartCdn();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "priority " << c.priority << ", c_bundle " << c.checkBundle);
    LocalCopy("ui", old_);
    BaseDefine::CheckBundle() = c.checkBundle;
    boxes_.clear();
    events_.clear();
    LogCapture log;
    Run(Info("ui", c.priority, Type::Download, Md5("something else"), Md5(old_)));
    ASSERT_TRUE(Step(log, "DownLoad Error: ui", 1, 0.0f));
    EXPECT_EQ(boxes_, c.box ? std::vector<std::string>{"Download failed\nui"} : std::vector<std::string>{});
    EXPECT_EQ(scheduler_->enabled(), !c.box);
    EXPECT_EQ(EventCount("BundleDownloadError"), 1u);
    EXPECT_EQ(events_.back().second, ResManager::GetCdnUrl("ui"));
    EXPECT_TRUE(ReadFile(Local("ui")) == old_);
    EXPECT_FALSE(Exists(Local("ui_v2")));
    EXPECT_EQ(HashOnDisk("ui"), Md5(old_));
    ASSERT_TRUE(Step(log, "DownLoad Error: ui", 2));
    ASSERT_TRUE(Step(log, "DownLoad Error: ui", 3, 0.0f));
    // Every failed check of a required bundle opens one more box; optional ones retry without any.
    EXPECT_EQ(boxes_.size(), c.box ? 3u : 0u);
    EXPECT_TRUE(completed_.empty());
    engine::Object::DestroyImmediate(scheduler_->gameObject());
    while (TopBox() != nullptr) TopBox()->Close();
  }
}

TEST_F(DownLoadTaskTest, RepeatedFailuresRotateToTheNextContentNetworkUrl) {
  REQUIRE_TOOL("xz");
  Serve("ui", *updatetest::XzLzma(new_));
  StartCdn(json::array(
      {{{"faults", json::array({{{"mode", "status"}, {"status", 503}, {"path", "ui"}}})}}, json::object()}));
  LogCapture log;
  Run(Info("ui", 0, Type::Download, Md5(new_)));
  ASSERT_TRUE(Step(log, "download error: ", 1));
  ASSERT_TRUE(Step(log, "download error: ", 2));
  ASSERT_TRUE(vtest::FramesUntil([&] { return Done(); }));
  EXPECT_EQ(Requests(), (std::vector<std::pair<size_t, std::string>>{{0, "ui"}, {0, "ui"}, {1, "ui"}}));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Retry :1"));
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("Retry :2"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(ReadFile(Local("ui")) == new_);
}

TEST_F(DownLoadTaskTest, StalledTransfersTimeOutInFrameTimeAndAreRetried) {
  REQUIRE_TOOL("xz");
  REQUIRE_TOOL("bsdiff");
  struct Case {
    Type type;
    int limit;
    const char* failure;
  } cases[] = {{Type::Download, 90, "download error: "}, {Type::Patch, 60, "patch error: "}};
  Serve("ui", *updatetest::XzLzma(new_));
  Serve("Patches/" + Md5(old_), *updatetest::Bsdiff(old_, new_));
  StartCdn(
      json::array({{{"faults", json::array({{{"mode", "stall"}, {"path", "ui"}, {"times", 1}},
                                            {{"mode", "stall"}, {"path", "Patches/" + Md5(old_)}, {"times", 1}}})}}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    LocalCopy("ui", old_);
    completed_.clear();
    cdn_->ClearRequests();
    LogCapture log;
    Run(Info("ui", 0, c.type, Md5(new_), Md5(old_)));
    ASSERT_TRUE(vtest::FramesUntil([&] { return cdn_->Requests().size() == 1; }));
    Frames(c.limit - 1, 1.0f);
    EXPECT_EQ(Attempts(scheduler_, task_), 0);
    Frames(2, 1.0f);
    EXPECT_GE(Attempts(scheduler_, task_), 1) << "timed out";
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains(std::string(c.failure)));
    if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains(":timeout"));
    ASSERT_TRUE(vtest::FramesUntil([&] { return Done(); }));  // the second attempt follows at once
    EXPECT_EQ(cdn_->Requests().size(), 2u);
    EXPECT_TRUE(ReadFile(Local("ui")) == new_);
    engine::Object::DestroyImmediate(scheduler_->gameObject());
  }
}

// The package zip with entries under "assets/".
void WritePackage(const std::string& path, const std::map<std::string, std::string>& entries) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(zip, ("assets/" + name).c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);
  engine::ZipPackage::ClearCache();
}

TEST_F(DownLoadTaskTest, PackageCopiesArePatchedOrFallBackToAWholeDownload) {
  REQUIRE_TOOL("xz");
  REQUIRE_TOOL("bsdiff");
  const std::string patch = "Patches/" + Md5(old_);
  Serve("ui", *updatetest::XzLzma(new_));
  Serve(patch, *updatetest::Bsdiff(old_, new_));
  StartCdn();
  struct Case {
    const char* name;
    Type type;
    std::optional<std::string> packaged;  // the package's "ui", none for a package without it
    std::vector<std::string> fetched;
  } cases[] = {
      {"copy", Type::Decompress, new_, {}},
      {"copy of the wrong bytes", Type::Decompress, old_, {"ui"}},
      {"copy then patch", Type::DecompressThenPatch, old_, {patch}},
      {"package without the bundle", Type::DecompressThenPatch, std::nullopt, {"ui"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> entries{{"other", updatetest::LzmaOf("x")}};
    if (c.packaged) entries["ui"] = updatetest::LzmaOf(*c.packaged);
    WritePackage(dir_ + "/base.apk", entries);
    engine::Application::SetDataPath(dir_ + "/base.apk");
    ResManager::ResetForTests();
    std::filesystem::remove(Local("ui"));
    completed_.clear();
    cdn_->ClearRequests();
    DownloadInfo info = Info("ui", 2, c.type, Md5(new_));
    info.inpackHash = Md5(old_);
    Run(info);
    ASSERT_TRUE(vtest::FramesUntil([&] { return Done(); }));
    EXPECT_TRUE(ReadFile(Local("ui")) == new_);
    std::vector<std::string> fetched;
    for (const auto& r : Requests()) fetched.push_back(r.second);
    EXPECT_EQ(fetched, c.fetched);
    for (const char* left : {"ui_raw", "ui_v2", "ui_v2_@decode@", "ui_@decode@"})
      EXPECT_FALSE(Exists(Local(left))) << left;
    engine::Object::DestroyImmediate(scheduler_->gameObject());
  }
}

TEST_F(DownLoadTaskTest, NamesUnfitForAPathAreRefusedAndUrlsAreLoggedMasked) {
  vtest::LoopbackHttpServer server;
  server.server().Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  ASSERT_TRUE(server.Start());
  BaseDefine::SetCDNPath(server.Url("/cdn?au_k=SECRET7&p="));
  LogCapture log;
  scheduler_ = MakeScheduler();
  int refusedDone = 0;
  for (const char* name : {"../ui", "manifest_", "a/b", ".hidden", "ui_raw"}) {
    scheduler_->EnqueueDownload(
        Info(name, 0, Type::Download), [&](const std::string&, uint32_t) { ++refusedDone; }, true);
  }
  scheduler_->EnqueueDownload(
      Info("ui", 0, Type::Patch, Md5(new_), "../../etc"), [&](const std::string&, uint32_t) { ++refusedDone; }, true);
  ASSERT_TRUE(Step(log, "download error: ", 2));
  if (vtest::kClientLogOn) EXPECT_EQ(log.Count("Refused to fetch a bundle with an unsafe name"), 5u);
  if (vtest::kClientLogOn) EXPECT_TRUE(log.Contains("No usable old hash to patch ui"));
  EXPECT_EQ(refusedDone, 0);
  bool masked = false;
  for (const engine::LogEntry& e : log.Entries()) {
    EXPECT_EQ(e.message.find("SECRET7"), std::string::npos) << e.message;
    masked = masked || e.message.find("au_k=***") != std::string::npos;
  }
  if (vtest::kClientLogOn) EXPECT_TRUE(masked);
}

// A bundle's transfer is bounded by the size its record gives: an answer whose Content-Length says more is
// refused before its body, one without a length is cut at the limit. The retry then takes the honest answer.
TEST_F(DownLoadTaskTest, ABundleLargerThanItsRecordIsRefusedThenTheHonestAnswerIsTaken) {
  REQUIRE_TOOL("xz");
  const std::string packed = *updatetest::XzLzma(new_);
  const auto kilobytes = static_cast<uint32_t>((packed.size() + 1023) / 1024);
  const uint64_t limit = Vantor::TransferLimits::ForKilobytes(kilobytes);
  Serve("ui", packed);
  for (const char* mode : {"oversize", "endless"}) {
    SCOPED_TRACE(mode);
    completed_.clear();
    std::filesystem::remove(Local("ui"));
    StartCdn(json::array({json{{"faults", json::array({json{{"mode", mode}, {"bytes", 256 << 20}, {"times", 1}}})}}}));
    Run(Info("ui", 20, Type::Download, Md5(new_), std::nullopt, kilobytes));
    ASSERT_TRUE(vtest::FramesUntil([&] { return Done(); }));
    const std::vector<devserver::ContentRequest> requests = cdn_->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].fault, mode);
    EXPECT_LT(requests[0].sent, limit + (32u << 20)) << "the client read on past its limit";
    EXPECT_EQ(requests[1].fault, "");
    EXPECT_TRUE(ReadFile(Local("ui")) == new_);
    ExpectNoTemporaryFilesOf("ui");
    cdn_->Stop();
  }
}

// The decoded size is tied to the record too: a small file that decodes to far more than a bundle of its
// size can hold is cut early, with little written, and the retry takes the honest bundle.
TEST_F(DownLoadTaskTest, ABundleThatDecodesFarBeyondItsRecordIsCutThenTheHonestOneIsTaken) {
  REQUIRE_TOOL("xz");
  const std::string bomb = *updatetest::XzLzma(std::string(size_t{64} << 20, '\0'));
  const std::string packed = *updatetest::XzLzma(new_);
  const auto kilobytes = static_cast<uint32_t>((std::max(bomb.size(), packed.size()) + 1023) / 1024);
  const uint64_t cap = Vantor::TransferLimits::DecodedCap(Vantor::TransferLimits::ForKilobytes(kilobytes));
  ASSERT_LT(cap, uint64_t{32} << 20);
  vtest::LoopbackHttpServer server;
  std::atomic<int> served{0};
  server.server().Get("/android/ui", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(served++ == 0 ? bomb : packed, "application/octet-stream");
  });
  ASSERT_TRUE(server.Start());
  BaseDefine::SetCDNPath(server.Url("/"));
  const uint64_t writtenBefore = vtest::BytesWritten();
  Run(Info("ui", 20, Type::Download, Md5(new_), std::nullopt, kilobytes));
  ASSERT_TRUE(vtest::FramesUntil([&] { return Done(); }));
  EXPECT_EQ(served.load(), 2);
  EXPECT_TRUE(ReadFile(Local("ui")) == new_);
  // Both answers, the cut decode and the honest one: far below the 64 MiB the first one claims.
  EXPECT_LT(vtest::BytesWritten() - writtenBefore, cap + (8u << 20));
  ExpectNoTemporaryFilesOf("ui");
}

// Every temporary name of a bundle (the hidden part file of its download, its staged decode, the patch
// and the new version) fits the file-name limit when the name itself is as long as the rule allows.
TEST_F(DownLoadTaskTest, NamesUpToTheLengthCapGoTheWholeWayAndLongerOnesAreRefused) {
  REQUIRE_TOOL("xz");
  REQUIRE_TOOL("bsdiff");
  const std::string longest(Vantor::kMaxResourceNameLength, 'b');
  const std::string tooLong = longest + "b";
  const std::string other = longest.substr(1) + "c";
  Serve(longest, *updatetest::XzLzma(new_));
  LocalCopy(other, old_);
  Serve("Patches/" + Md5(old_), *updatetest::Bsdiff(old_, new_));
  StartCdn();
  scheduler_ = MakeScheduler();
  std::vector<std::string> done;
  auto note = [&](const std::string& bundle, uint32_t) { done.push_back(bundle); };
  scheduler_->EnqueueDownload(Info(tooLong, 20, Type::Download, Md5(new_)), note, false);
  scheduler_->EnqueueDownload(Info(longest, 20, Type::Download, Md5(new_), std::nullopt, 100), note, false);
  scheduler_->EnqueueDownload(Info(other, 20, Type::Patch, Md5(new_), Md5(old_)), note, false);
  ASSERT_TRUE(vtest::FramesUntil([&] { return done.size() == 2; }));
  Frames(5);
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<std::string>{longest, other}));
  EXPECT_TRUE(ReadFile(Local(longest)) == new_);
  EXPECT_TRUE(ReadFile(Local(other)) == new_);
  for (const devserver::ContentRequest& r : cdn_->Requests()) EXPECT_NE(r.name, tooLong);
  EXPECT_FALSE(Vantor::IsSafeResourceName(tooLong));
  EXPECT_TRUE(Vantor::IsSafeResourceName(longest));
}

// The download loop's schedule, seen from outside: each attempt is let into the network by the
// reachability wait (whose toast marks the moment its pause ended) and answered 503 at a gate.
class DownLoadTaskScheduleTest : public updatetest::UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    server_.server().Get(R"(/(a|b|c)/android/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        bases_.push_back(req.matches[1]);
      }
      server_.gate().Pass();
      std::lock_guard<std::mutex> lock(mutex_);
      if (serve_) {
        res.set_content(updatetest::LzmaOf("fine"), "application/octet-stream");
      } else {
        res.status = 503;
      }
    });
    ASSERT_TRUE(server_.Start());
    BaseDefine::SetCDNPath(server_.Url("/a/") + ";" + server_.Url("/b/") + ";" + server_.Url("/c/"));
    scheduler_ = MakeScheduler();
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    scheduler_->EnqueueDownload(
        Info("ui", 0, Type::Download), [this](const std::string&, uint32_t) { ++done_; }, true);
    Frames(1);
  }
  // Before the members its handler uses go.
  void TearDown() override {
    server_.Stop();
    UpdateTest::TearDown();
  }

  struct Attempt {
    double pauseEnded;  // virtual time of the toast before it
    double failed;      // virtual time its failure was handled
    std::string base;
  };
  // Waits for the next pause to end, lets one attempt through and answers it.
  ::testing::AssertionResult Next(Attempt& out) {
    const size_t k = attempts_.size() + 1;
    for (int i = 0; i < 200 && toasts_.size() < k; ++i) Frames(1, 0.25f);
    if (toasts_.size() != k) return ::testing::AssertionFailure() << "no toast before attempt " << k;
    out.pauseEnded = engine::Time::time();
    engine::Reachability::Set(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Frames(6, 0.25f);
    if (!server_.gate().WaitEntered(static_cast<int>(k))) return ::testing::AssertionFailure() << "attempt " << k;
    engine::Reachability::Set(engine::NetworkReachability::NotReachable);
    server_.gate().Release(1);
    if (!vtest::FramesUntil([&] { return Attempts(scheduler_, task_) >= static_cast<int32_t>(k) || done_ > 0; })) {
      return ::testing::AssertionFailure() << "attempt " << k << " did not end";
    }
    out.failed = engine::Time::time();
    std::lock_guard<std::mutex> lock(mutex_);
    out.base = bases_.back();
    attempts_.push_back(out);
    return ::testing::AssertionSuccess();
  }

  vtest::LoopbackHttpServer server_;
  DownloadBehaviour* scheduler_ = nullptr;
  std::shared_ptr<DownLoadTask> task_;
  std::mutex mutex_;
  std::vector<std::string> bases_;
  bool serve_ = false;
  int done_ = 0;
  std::vector<Attempt> attempts_;
};

TEST_F(DownLoadTaskScheduleTest, TwentyAttemptsWithGrowingPausesRotationsAndBoxesThenRetryQueuesItAgain) {
  const char* kBases[] = {"a", "b", "c"};
  for (int k = 1; k <= 20; ++k) {
    SCOPED_TRACE(k);
    Attempt a;
    ASSERT_TRUE(Next(a));
    if (k >= 2) {
      const double pause = a.pauseEnded - attempts_[k - 2].failed;
      const double expected = k <= 2 ? 0.0 : k == 3 ? 2.0 : k == 4 ? 4.0 : 8.0;
      EXPECT_NEAR(pause, expected, 0.3);
    }
    // Two attempts on the first base, then one rotation before each later attempt.
    EXPECT_EQ(a.base, kBases[k <= 2 ? 0 : (k - 2) % 3]);
    EXPECT_EQ(boxes_.size(), static_cast<size_t>(std::max(0, k - 5)));
  }
  EXPECT_FALSE(scheduler_->enabled()) << "the boxes switched the scheduler off";
  Frames(120, 1.0f);
  EXPECT_EQ(toasts_.size(), 20u) << "nothing after the twentieth attempt";
  EXPECT_EQ(server_.gate().entered(), 20);
  EXPECT_EQ(done_, 0);

  // "retry" on a box left open after the last attempt starts a new series.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    serve_ = true;
  }
  ASSERT_TRUE(Press("Retry"));
  EXPECT_TRUE(scheduler_->enabled());
  Attempt again;
  ASSERT_TRUE(Next(again));
  EXPECT_EQ(done_, 1);
  EXPECT_EQ(updatetest::ReadFile(Local("ui")), "fine");
}

TEST_F(DownLoadTaskScheduleTest, RetryWhileTheLoopRunsStartsTheCountOver) {
  Attempt a;
  for (int k = 1; k <= 6; ++k) ASSERT_TRUE(Next(a)) << k;
  ASSERT_EQ(boxes_.size(), 1u);
  const std::string sixth = a.base;
  ASSERT_TRUE(Press("Retry"));  // during the pause before the seventh attempt, which runs out
  EXPECT_TRUE(scheduler_->enabled());
  ASSERT_TRUE(Next(a));
  EXPECT_NEAR(a.pauseEnded - attempts_[5].failed, 8.0, 0.3);
  EXPECT_EQ(a.base, sixth) << "no rotation before the first two attempts of the new count";
  ASSERT_TRUE(Next(a));
  EXPECT_EQ(a.base, sixth);
  EXPECT_NEAR(a.pauseEnded - attempts_[6].failed, 0.0, 0.3);
  for (int k = 9; k <= 11; ++k) ASSERT_TRUE(Next(a)) << k;
  EXPECT_EQ(boxes_.size(), 1u);
  ASSERT_TRUE(Next(a));  // the sixth failure of the new count
  EXPECT_EQ(boxes_.size(), 2u);
}

}  // namespace
