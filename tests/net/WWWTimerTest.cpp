#include "net/WWWTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/routine/Routine.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"

using Vantor::Network::WWWTimer;

namespace {

class Host : public engine::Behaviour {};

engine::Routine AwaitThenCount(std::shared_ptr<WWWTimer> wait, int& resumed) {
  co_await wait;
  ++resumed;
}

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>((i * 11 + 7) & 0xFF);
  return v;
}

constexpr size_t kChunk = 4096;

class WWWTimerTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    vtest::EngineTest::SetUp();
    httplib::Server& s = server_.server();
    s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      const std::vector<uint8_t> body = Pattern(10000);
      res.set_content(reinterpret_cast<const char*>(body.data()), body.size(), "application/octet-stream");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such thing", "text/plain");
    });
    // 1 + n chunks of known total size: the first at once, each further one when the gate lets it through.
    s.Get(R"(/chunks/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const size_t count = std::stoul(req.matches[1]);
      res.set_content_provider(kChunk * (count + 1), "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) server_.gate().Pass();
                                 const std::vector<uint8_t> body = Pattern(kChunk);
                                 sink.write(reinterpret_cast<const char*>(body.data()), kChunk);
                                 return true;
                               });
    });
    // The same without a length, so the progress cannot be told.
    s.Get(R"(/unsized/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const size_t count = std::stoul(req.matches[1]);
      res.set_chunked_content_provider("application/octet-stream",
                                       [this, count](size_t offset, httplib::DataSink& sink) {
                                         if (offset >= kChunk * (count + 1)) {
                                           sink.done();
                                           return true;
                                         }
                                         if (offset > 0) server_.gate().Pass();
                                         const std::vector<uint8_t> body = Pattern(kChunk);
                                         sink.write(reinterpret_cast<const char*>(body.data()), kChunk);
                                         return true;
                                       });
    });
    ASSERT_TRUE(server_.Start());
    host_ = engine::GameObject::Create("host")->AddComponent<Host>();
  }

  vtest::LoopbackHttpServer server_;
  Host* host_ = nullptr;
};

TEST_F(WWWTimerTest, GetDeliversTheBytes) {
  auto timer = std::make_shared<WWWTimer>(server_.Url("/bytes"), 10.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  ASSERT_TRUE(vtest::FramesUntil([&] { return resumed == 1; }));
  EXPECT_FALSE(timer->error.has_value()) << *timer->error;
  EXPECT_EQ(timer->process, 1.0f);
  ASSERT_TRUE(timer->bytes.has_value());
  EXPECT_EQ(*timer->bytes, Pattern(10000));
}

TEST_F(WWWTimerTest, ErrorStatusGivesTheRequestsErrorText) {
  WWWTimer timer(server_.Url("/missing"), 10.0f);
  ASSERT_TRUE(vtest::FramesUntil([&] { return !timer.keepWaiting(); }));
  ASSERT_TRUE(timer.error.has_value());
  EXPECT_NE(timer.error->find("404"), std::string::npos) << *timer.error;
  EXPECT_EQ(timer.process, 0.0f);
  EXPECT_FALSE(timer.bytes.has_value());
}

TEST_F(WWWTimerTest, StandingStillPastTheLimitTimesOut) {
  auto timer = std::make_shared<WWWTimer>(server_.Url("/chunks/1"), 10.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  ASSERT_TRUE(vtest::FramesUntil([&] { return timer->process > 0.0f; }));
  EXPECT_EQ(timer->process, 0.5f);
  Frames(10, 1.0f);  // 10 s without movement: not above the limit yet
  EXPECT_EQ(resumed, 0);
  Frames(1, 1.0f);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(timer->error.value_or(""), "timeout");
  EXPECT_EQ(timer->process, 0.0f);
  EXPECT_FALSE(timer->bytes.has_value());
}

TEST_F(WWWTimerTest, SlowTransferThatKeepsMovingNeverTimesOut) {
  constexpr int kSteps = 60;
  auto timer = std::make_shared<WWWTimer>(server_.Url("/chunks/" + std::to_string(kSteps)), 10.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  for (int step = 0; step < kSteps; ++step) {
    const float before = timer->process;
    ASSERT_TRUE(vtest::FramesUntil([&] { return timer->process != before || resumed == 1; })) << step;
    Frames(1, 1.0f);  // a second of frame time between chunks
    server_.gate().Release();
  }
  ASSERT_TRUE(vtest::FramesUntil([&] { return resumed == 1; }));
  EXPECT_FALSE(timer->error.has_value()) << *timer->error;
  EXPECT_EQ(timer->process, 1.0f);
  ASSERT_TRUE(timer->bytes.has_value());
  EXPECT_EQ(timer->bytes->size(), kChunk * (kSteps + 1));
}

TEST_F(WWWTimerTest, BytesArrivingWithoutAKnownSizeCountAsMovement) {
  constexpr int kSteps = 15;  // more seconds than the limit
  auto timer = std::make_shared<WWWTimer>(server_.Url("/unsized/" + std::to_string(kSteps)), 10.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  for (int step = 1; step <= kSteps; ++step) {
    const uint64_t seen = static_cast<uint64_t>(step) * kChunk;
    ASSERT_TRUE(vtest::FramesUntil([&] { return timer->receivedBytes() >= seen; })) << step;
    Frames(1, 1.0f);  // a second of frame time between chunks
    ASSERT_EQ(resumed, 0) << step;
    EXPECT_EQ(timer->process, 0.0f);
    server_.gate().Release();
  }
  ASSERT_TRUE(vtest::FramesUntil([&] { return resumed == 1; }));
  EXPECT_FALSE(timer->error.has_value()) << *timer->error;
  ASSERT_TRUE(timer->bytes.has_value());
  EXPECT_EQ(timer->bytes->size(), kChunk * (kSteps + 1));
}

TEST_F(WWWTimerTest, MalformedUrlEndsInTheFirstStep) {
  auto timer = std::make_shared<WWWTimer>("http://exa mple.com/", 10.0f);
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(timer, resumed));
  Frames(1);
  EXPECT_EQ(resumed, 1);
  ASSERT_TRUE(timer->error.has_value());
  EXPECT_FALSE(timer->error->empty());
  EXPECT_EQ(timer->process, 0.0f);
}

TEST_F(WWWTimerTest, StoppedRoutineReleasesTheRequest) {
  auto timer = std::make_shared<WWWTimer>(server_.Url("/chunks/1"), 10.0f);
  std::weak_ptr<WWWTimer> watch = timer;
  int resumed = 0;
  host_->StartCoroutine(AwaitThenCount(std::move(timer), resumed));
  ASSERT_TRUE(vtest::FramesUntil([&] { return server_.gate().entered() == 1; }));
  engine::Object::Destroy(host_->gameObject());
  Frames(1);
  EXPECT_TRUE(watch.expired());
  server_.gate().Open();
  Frames(3);
  EXPECT_EQ(resumed, 0);
}

}  // namespace
