/*
 * Exercises the queue that exchanges head images with a server. ImageSyncTask turns requests into
 * SyncJob entries on the ImageDownloader of the object "Main", which works through them as frames
 * run and reports each success to a global Lua function. The fixture supplies those functions,
 * which append to a Lua list, and a scratch data folder; a loopback server plays the other side.
 * Tests queue jobs, advance frames until reports arrive, then compare the reports, the requests
 * seen and the files on disk.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/io/Application.h"
#include "engine/lua/LuaState.h"
#include "platform_bridges/ImageDownloader.h"
#include "platform_bridges/ImageSyncTask.h"
#include "platform_bridges/SyncJob.h"
#include "script_host/LuaManager.h"
#include "startup/BaseDefine.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"

namespace {

// An empty server name keeps its place, so an upload shows two colons in a row.
TEST(SyncJobTest, TextNamesTheDirectionThenTheFields) {
  EXPECT_EQ((SyncJob{42, true, "a.jpg", "/p/a.jpg"}).ToString(), "Download:42:a.jpg:/p/a.jpg");
  EXPECT_EQ((SyncJob{7, false, "", "/p/b.jpg"}).ToString(), "Upload:7::/p/b.jpg");
}

class ImageSyncTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir_.path()));
    // The icons folder is asked for after the data path has been set, and is created here so that
    // tests can put links and subfolders in it.
    std::filesystem::create_directories(ImageDownloader::IconsFolder());
    BaseDefine::ResetForTests();
    LuaManager::Instance().DestroyLuaState();
    // These are the global functions the worker calls on success. The prefixes "down:" and "up:"
    // let one list hold both kinds in the order they finished.
    ASSERT_TRUE(lua().DoString(R"(
      Reports = {}
      function ImageDownloaded(name) table.insert(Reports, "down:" .. name) end
      function ImageUpdated(uid) table.insert(Reports, "up:" .. tostring(uid)) end
    )",
                               "test"));
  }
  void TearDown() override {
    EngineTest::TearDown();
    LuaManager::Instance().DestroyLuaState();
    BaseDefine::ResetForTests();
  }
  static engine::LuaState& lua() { return *LuaManager::Instance().mainState(); }

  // ImageSyncTask is handed no worker; its jobs reach the component on the object named "Main", so
  // the name matters.
  ImageDownloader* MakeWorker() {
    ImageDownloader* worker = engine::GameObject::Create("Main")->AddComponent<ImageDownloader>();
    return worker;
  }
  // Reading leaves the Lua list untouched, so the wait conditions can poll it frame after frame.
  std::vector<std::string> Reports() {
    std::vector<std::string> out;
    const engine::LuaTable reports = lua().GetTable("Reports");
    for (int i = 1; i <= reports.Length(); ++i) out.push_back(reports.Get(i).AsString());
    return out;
  }
  // A file in the head-image folder.
  static std::string Icon(const std::string& name) { return ImageDownloader::IconsFolder() + "/" + name; }
  static std::vector<std::string> Texts(const std::deque<SyncJob>& jobs) {
    std::vector<std::string> out;
    for (const SyncJob& j : jobs) out.push_back(j.ToString());
    return out;
  }

  vtest::ScratchDir dir_;
};

// Of the seven requests four remain. Upload 5 goes ahead of downloads 1 and 2 although it came
// later; the second upload for 5 is dropped and the first path kept. Download 5 stays, since it
// runs in the other direction. The last two lack a server name or a local path.
TEST_F(ImageSyncTest, UploadsGoFirstAndRepeatsOfOnePlayerAndDirectionAreDropped) {
  ImageDownloader* worker = MakeWorker();  // not started yet: the jobs wait
  ImageSyncTask::DownloadImage(1, "a.jpg", "/p/a");
  ImageSyncTask::DownloadImage(2, "b.jpg", "/p/b");
  ImageSyncTask::UploadImage(5, "/p/mine1");
  ImageSyncTask::UploadImage(5, "/p/mine2");
  ImageSyncTask::DownloadImage(5, "c.jpg", "/p/c");
  ImageSyncTask::DownloadImage(1, "", "/p/x");  // empty server name: nothing
  ImageSyncTask::UploadImage(9, "");
  // A null job leaves the queue as it is.
  worker->SyncImageWithServer(nullptr);
  EXPECT_EQ(Texts(worker->jobs()), (std::vector<std::string>{"Upload:5::/p/mine1", "Download:1:a.jpg:/p/a",
                                                             "Download:2:b.jpg:/p/b", "Download:5:c.jpg:/p/c"}));
}

// A request made before "Main" exists is not kept for later: the worker created afterwards starts
// with an empty queue.
TEST_F(ImageSyncTest, WithoutMainJobsAreDropped) {
  EXPECT_NO_FATAL_FAILURE(ImageSyncTask::UploadImage(5, "/p/mine"));
  ImageDownloader* worker = MakeWorker();
  EXPECT_TRUE(worker->jobs().empty());
}

TEST_F(ImageSyncTest, DownloadsAndUploadsRunOneAtATimeAndReportTheirSuccesses) {
  vtest::LoopbackHttpServer server;
  // The request handlers run on the server's threads, so the list of requests seen is guarded by a
  // mutex.
  std::mutex mutex;
  std::vector<std::string> seen;
  server.server().Get("/icons/a.jpg", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back("get a.jpg");
    res.set_content("JPEGDATA", "image/jpeg");
  });
  server.server().Get("/icons/gone.jpg", [&](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.server().Post("/upload", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex);
    // The uid 9000000001 does not fit in 32 bits (the largest unsigned value is 4294967295), so it
    // shows that the id keeps its width on the way to the server. The file content has a zero byte
    // inside; the explicit length 4 keeps the comparison from stopping after two bytes.
    const bool fields = req.has_file("uid") && req.get_file_value("uid").content == "9000000001" &&
                        req.has_file("localPath") && req.has_file("fileUpload") &&
                        req.get_file_value("fileUpload").content == std::string("\x01\x02\x00\x03", 4);
    seen.push_back(fields ? "post ok" : "post bad");
    res.set_content("ok", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  // The address ends in a slash because the server's name for the image is appended: "/icons/" and
  // "a.jpg" match the route above.
  BaseDefine::DownloadHeaderImageURL() = server.Url("/icons/");
  BaseDefine::UploadHeaderImageURL() = server.Url("/upload");

  const std::string mine = dir_.File("mine.jpg");
  std::ofstream(mine, std::ios::binary).write("\x01\x02\x00\x03", 4);
  // The worker is created before the jobs, but no frame runs until they have all been queued, so
  // the uploads can still move ahead.
  MakeWorker();
  ImageSyncTask::DownloadImage(3, "gone.jpg", Icon("gone.jpg"));
  ImageSyncTask::DownloadImage(4, "a.jpg", Icon("a.jpg"));
  ImageSyncTask::DownloadImage(5, "../secret", Icon("s.jpg"));  // refused: not a plain name
  ImageSyncTask::UploadImage(6, dir_.File("missing.jpg"));           // ends at once, reports nothing
  ImageSyncTask::UploadImage(9000000001, mine);

  // Frames of no time: the download's frame-time limit stands still while the server answers.
  ASSERT_TRUE(vtest::FramesUntil([&] { return Reports().size() == 2; }));
  // Five jobs give two reports. The 404, the refused name and the missing local file stay silent,
  // yet none of them holds up the jobs behind it. The upload was queued last but finishes first.
  EXPECT_EQ(Reports(), (std::vector<std::string>{"up:9000000001", "down:a.jpg"}));
  // Held from here on, since the handlers use the same list.
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"post ok", "get a.jpg"}));
  std::ifstream in(Icon("a.jpg"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "JPEGDATA");
  // The 404 answer must not leave a file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(Icon("gone.jpg")));
}

// The local path of a download is checked after resolving links and dots, so what counts is where
// the file would really end up, not how the path is spelled.
TEST_F(ImageSyncTest, DownloadsWriteOnlyIntoTheHeadImageFolder) {
  vtest::LoopbackHttpServer server;
  // Counted on the server's threads and read by the test, hence atomic.
  std::atomic<int> gets{0};
  // The pattern answers any name, so a refused job that still sent its request would be counted.
  server.server().Get(R"(/icons/(.+))", [&](const httplib::Request&, httplib::Response& res) {
    ++gets;
    res.set_content("JPEGDATA", "image/jpeg");
  });
  ASSERT_TRUE(server.Start());
  BaseDefine::DownloadHeaderImageURL() = server.Url("/icons/");
  const std::string outside = dir_.File("outside");
  std::filesystem::create_directories(outside);
  // The link sits inside the icons folder but leads out of it, so a comparison of the path text
  // alone would accept it.
  std::filesystem::create_symlink(outside, Icon("link"));
  // The folder must exist for "sub/../mine.jpg" to resolve on disk.
  std::filesystem::create_directories(Icon("sub"));

  MakeWorker();
  const std::string refused[] = {
      dir_.File("prefs.jpg"),                  // the data folder itself
      Icon("../escaped.jpg"),                  // climbs out
      Icon("link/through-a-link.jpg"),         // a link inside that leads outside
      ImageDownloader::IconsFolder(),          // the folder, not a file in it
      "playericons/relative.jpg",              // not below the data folder
      outside + "/elsewhere.jpg",
  };
  // Each job gets its own uid, 101 to 106; with a shared one the queue would drop the later jobs
  // as repeats and their paths would go untested.
  int uid = 100;
  for (const std::string& path : refused) ImageSyncTask::DownloadImage(++uid, "x.jpg", path);
  // Resolves to mine.jpg directly in the icons folder, so dots in a path are not refused as such.
  // Queued last, its report also shows that the six before it are done with.
  ImageSyncTask::DownloadImage(1, "mine.jpg", Icon("sub/../mine.jpg"));  // stays inside

  ASSERT_TRUE(vtest::FramesUntil([&] { return !Reports().empty(); }));
  // A few more frames give a stray report from a refused job the chance to show up.
  Frames(3);
  EXPECT_EQ(Reports(), std::vector<std::string>{"down:mine.jpg"});
  // A single request means that the refused paths were turned down before the server was asked.
  EXPECT_EQ(gets.load(), 1);
  EXPECT_TRUE(std::filesystem::exists(Icon("mine.jpg")));
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("prefs.jpg")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("escaped.jpg")));
}

TEST_F(ImageSyncTest, AnUploadTheServerNeverAnswersTimesOutAndTheQueueGoesOn) {
  vtest::LoopbackHttpServer server;
  server.server().Post("/upload", [&](const httplib::Request&, httplib::Response& res) {
    // The handler blocks here, so the request is accepted but gets no answer while the test runs.
    server.gate().Pass();  // never let through while the test runs
    res.set_content("late", "text/plain");
  });
  server.server().Get("/icons/a.jpg", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("JPEGDATA", "image/jpeg");
  });
  ASSERT_TRUE(server.Start());
  BaseDefine::DownloadHeaderImageURL() = server.Url("/icons/");
  BaseDefine::UploadHeaderImageURL() = server.Url("/upload");
  const std::string mine = dir_.File("mine.jpg");
  std::ofstream(mine, std::ios::binary) << "me";

  MakeWorker();
  ImageSyncTask::UploadImage(7, mine);
  ImageSyncTask::DownloadImage(4, "a.jpg", Icon("a.jpg"));
  // Time is advanced only once the request has reached the server; the upload is then certainly
  // under way.
  ASSERT_TRUE(vtest::FramesUntil([&] { return server.gate().entered() == 1; }));
  // Each frame counts as one second. After 89 seconds the upload must still be waiting; three more
  // bring the total to 92, past its limit. The test thus pins the limit to that span without
  // waiting in real time.
  Frames(89, 1.0f);
  Frames(3);
  EXPECT_TRUE(Reports().empty()) << "the upload still waits within its limit";
  Frames(3, 1.0f);
  ASSERT_TRUE(vtest::FramesUntil([&] { return !Reports().empty(); }));
  // The timed-out upload reports nothing, and the download behind it runs as usual.
  EXPECT_EQ(Reports(), std::vector<std::string>{"down:a.jpg"});
}

}  // namespace
