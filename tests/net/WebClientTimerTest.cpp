#include "net/WebClientTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"

using Vantor::Network::WebClientTimer;

namespace {

class Host : public engine::Behaviour {};

template <class Wait>
engine::Routine AwaitThenCount(std::shared_ptr<Wait> wait, int& resumed) {
  co_await wait;
  ++resumed;
}

engine::Routine AwaitByReference(WebClientTimer& timer, int& resumed) {
  co_await timer;
  ++resumed;
}

std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 13 + 5) & 0xFF);
  return s;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr size_t kBlobSize = 300000;

class WebClientTimerTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    vtest::EngineTest::SetUp();
    ASSERT_FALSE(dir_.path().empty());
    httplib::Server& s = server_.server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "text/plain");
    });
    s.Get("/blob", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(Pattern(kBlobSize), "application/octet-stream");
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("error page", "text/plain");
    });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server_.gate().Pass();
      res.set_content("late", "text/plain");
      ++served_;
    });
    // The first half of the body at once, the rest once the gate lets it through.
    s.Get("/half", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kBlobSize, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 const std::string body = Pattern(kBlobSize);
                                 if (offset == 0) {
                                   sink.write(body.data(), kBlobSize / 2);
                                 } else {
                                   server_.gate().Pass();
                                   sink.write(body.data() + offset, kBlobSize - offset);
                                 }
                                 return true;
                               });
    });
    ASSERT_TRUE(server_.Start());
    host_ = engine::GameObject::Create("host")->AddComponent<Host>();
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  vtest::ScratchDir dir_;
  vtest::LoopbackHttpServer server_;
  std::atomic<int> served_{0};
  Host* host_ = nullptr;
};

TEST_F(WebClientTimerTest, TextTransferSucceeds) {
  auto timer = std::make_shared<WebClientTimer>(Url("/hello"), std::nullopt, 15.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  ASSERT_TRUE(vtest::FramesUntil([&] { return resumed == 1; }));
  EXPECT_FALSE(timer->error.has_value()) << *timer->error;
  EXPECT_EQ(timer->process, 1.0f);
  ASSERT_TRUE(timer->DownloadString().has_value());
  EXPECT_EQ(*timer->DownloadString(), "hello world");
  EXPECT_FALSE(timer->keepWaiting());
}

TEST_F(WebClientTimerTest, ErrorStatusFailsWithItsCodeAndWritesNoFile) {
  for (int code : {404, 500}) {
    for (bool toFile : {false, true}) {
      SCOPED_TRACE(std::to_string(code) + (toFile ? " file" : " text"));
      const std::string path = dir_.File("status_" + std::to_string(code));
      WebClientTimer timer(Url("/status/" + std::to_string(code) + "?au_k=topsecret&v=1"),
                           toFile ? std::optional<std::string>(path) : std::nullopt, 15.0f);
      ASSERT_TRUE(vtest::FramesUntil([&] { return !timer.keepWaiting(); }));
      ASSERT_TRUE(timer.error.has_value());
      EXPECT_NE(timer.error->find(std::to_string(code)), std::string::npos) << *timer.error;
      EXPECT_EQ(timer.error->find("topsecret"), std::string::npos) << *timer.error;
      EXPECT_EQ(timer.process, 0.0f);
      EXPECT_FALSE(timer.DownloadString().has_value());
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
  EXPECT_TRUE(FilesIn(dir_.path()).empty());
}

TEST_F(WebClientTimerTest, StalledServerTimesOutOnceTheFrameTimePassesTheLimit) {
  auto timer = std::make_shared<WebClientTimer>(Url("/stall"), std::nullopt, 15.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  Frames(1, 1.0f);  // the first evaluation sends the request
  ASSERT_TRUE(server_.gate().WaitEntered(1));
  Frames(14, 1.0f);  // 15 s: not above the limit yet
  EXPECT_EQ(resumed, 0);
  EXPECT_FALSE(timer->error.has_value());
  EXPECT_EQ(timer->process, 0.0f);

  Frames(1, 1.0f);
  EXPECT_EQ(resumed, 1);
  ASSERT_TRUE(timer->error.has_value());
  EXPECT_EQ(*timer->error, "timeout");
  EXPECT_EQ(timer->process, 0.0f);
  EXPECT_FALSE(timer->DownloadString().has_value());
}

TEST_F(WebClientTimerTest, FileTransferWritesTheWholeAnswer) {
  const std::string path = dir_.File("bundle_raw");
  WebClientTimer timer(Url("/blob"), path, 90.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitByReference(timer, resumed));
  ASSERT_TRUE(vtest::FramesUntil([&] { return resumed == 1; }));
  EXPECT_FALSE(timer.error.has_value()) << *timer.error;
  EXPECT_EQ(timer.process, 1.0f);
  EXPECT_FALSE(timer.DownloadString().has_value());
  EXPECT_EQ(ReadFile(path), Pattern(kBlobSize));
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"bundle_raw"});
}

TEST_F(WebClientTimerTest, TimeOutMidFileLeavesThePreviousFileAndNoPart) {
  const std::string path = dir_.File("bundle_raw");
  { std::ofstream(path, std::ios::binary) << "previous"; }
  WebClientTimer timer(Url("/half"), path, 5.0f);
  Frames(1, 1.0f);
  ASSERT_TRUE(timer.keepWaiting());
  ASSERT_TRUE(server_.gate().WaitEntered(1));  // half of the body is out
  for (int frame = 0; frame < 4; ++frame) {
    Frames(1, 1.0f);
    EXPECT_TRUE(timer.keepWaiting());
  }
  Frames(1, 1.0f);
  EXPECT_FALSE(timer.keepWaiting());
  ASSERT_TRUE(timer.error.has_value());
  EXPECT_EQ(*timer.error, "timeout");
  EXPECT_EQ(ReadFile(path), "previous");
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"bundle_raw"});
}

TEST_F(WebClientTimerTest, TransferThatCannotStartEndsInTheFirstStep) {
  struct Case {
    std::string url;
    std::optional<std::string> file;
  };
  const std::vector<Case> cases = {
      {"http://exa mple.com/x", std::nullopt},
      {"no scheme at all", std::nullopt},
      {"", std::nullopt},
      {Url("/hello"), std::string()},  // an empty file path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto timer = std::make_shared<WebClientTimer>(c.url, c.file, 15.0f);
    int resumed = 0;
    host_->StartCoroutine(AwaitThenCount(timer, resumed));
    Frames(1);
    EXPECT_EQ(resumed, 1);
    ASSERT_TRUE(timer->error.has_value());
    EXPECT_FALSE(timer->error->empty());
    EXPECT_EQ(timer->process, 0.0f);
  }
}

TEST_F(WebClientTimerTest, FrameTimeCountsOncePerFrameHoweverOftenItIsAsked) {
  auto timer = std::make_shared<WebClientTimer>(Url("/stall"), std::nullopt, 3.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  for (int frame = 0; frame < 3; ++frame) {
    Frames(1, 1.0f);
    EXPECT_TRUE(timer->keepWaiting());
    EXPECT_TRUE(timer->keepWaiting());
  }
  EXPECT_EQ(resumed, 0);
  Frames(1, 1.0f);
  EXPECT_EQ(resumed, 2);
  EXPECT_EQ(timer->error.value_or(""), "timeout");
}

TEST_F(WebClientTimerTest, StoppedRoutineAbortsTheTransferAndWritesNothing) {
  const std::string path = dir_.File("bundle_raw");
  auto timer = std::make_shared<WebClientTimer>(Url("/half"), path, 90.0f);
  std::weak_ptr<WebClientTimer> watch = timer;
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(std::move(timer), resumed));
  Frames(1);
  ASSERT_TRUE(server_.gate().WaitEntered(1));
  engine::Object::Destroy(host_->gameObject());
  Frames(1);
  EXPECT_TRUE(watch.expired());  // the routine held the only reference
  server_.gate().Open();
  Frames(3);
  EXPECT_EQ(resumed, 0);
  EXPECT_TRUE(FilesIn(dir_.path()).empty());
}

TEST_F(WebClientTimerTest, AnswerArrivingAfterTheTimerIsGoneTouchesNothing) {
  auto timer = std::make_unique<WebClientTimer>(Url("/stall"), std::nullopt, 15.0f);
  ASSERT_TRUE(timer->keepWaiting());
  ASSERT_TRUE(server_.gate().WaitEntered(1));
  timer.reset();
  server_.gate().Open();
  ASSERT_TRUE(vtest::FramesUntil([&] { return served_ == 1; }));
  Frames(3);
}

}  // namespace
