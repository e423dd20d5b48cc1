/*
 * Runs single HTTP calls against a real server on the loopback address and checks how each one
 * ends. The fixture registers the routes and starts the server; a test then builds a call, sets up
 * its Request() before Start, and awaits it in a routine on host_ while frames run. The handlers
 * run on the server's threads, so what they record passes through mutex_ or an atomic. The
 * "/stall" route holds its answer at a gate, which lets tests act while a call is pending.
 */
#include "net/MyHttpWebResponse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "engine/web/WebForm.h"
#include "support/EngineTest.h"
#include "support/LoopbackHttpServer.h"

using Vantor::Network::HttpWebRequest;
using Vantor::Network::MyHttpWebResponse;

namespace {

class Host : public engine::Behaviour {};

// Takes the pointer by value, so the suspended routine keeps the call alive; resumed is a
// reference and must outlive the routine.
engine::Routine AwaitThenCount(std::shared_ptr<MyHttpWebResponse> wait, int& resumed) {
  co_await wait;
  ++resumed;
}

// What the server saw of the last request to "/record".
struct Seen {
  std::string method;
  std::string body;
  httplib::Headers headers;
  // httplib puts the parts of a multipart form here, keyed by field name, and not in body.
  httplib::MultipartFormDataMap files;
};

class MyHttpWebResponseTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    vtest::EngineTest::SetUp();
    httplib::Server& s = server_.server();
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      // A byte-order mark, "héllo" and one byte that is no UTF-8.
      res.set_content("\xEF\xBB\xBFh\xC3\xA9llo\xFF!", "text/plain; charset=utf-8");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    // Stores the request before the answer is sent, so a test that has its answer finds that same
    // request in LastSeen.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_ = Seen{req.method, req.body, req.headers, req.files};
      }
      res.set_content("got " + req.method, "text/plain");
    };
    s.Post("/record", record);
    s.Put("/record", record);
    // Blocks until a test opens the gate. WaitEntered(1) tells the test that the request has got
    // this far.
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server_.gate().Pass();
      res.set_content("late", "text/plain");
      ++served_;
    });
    // Comes after the routes, because the server's threads read the route table once it listens.
    ASSERT_TRUE(server_.Start());
    host_ = engine::GameObject::Create("host")->AddComponent<Host>();
  }

  // Starts the call, awaits it in a routine and returns once it finished.
  void Run(const std::shared_ptr<MyHttpWebResponse>& call) {
    int resumed = 0;
    ASSERT_TRUE(call->Start());
    host_->StartCoroutine(AwaitThenCount(call, resumed));
    ASSERT_TRUE(vtest::FramesUntil([&] { return resumed == 1; }));
  }

  Seen LastSeen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

  // A missing header reads as an empty string, so a comparison with the expected value fails
  // instead of dereferencing end().
  static std::string Header(const Seen& seen, const std::string& name) {
    auto it = seen.headers.find(name);
    return it == seen.headers.end() ? std::string() : it->second;
  }

  vtest::LoopbackHttpServer server_;
  std::atomic<int> served_{0};
  std::mutex mutex_;
  Seen seen_;
  Host* host_ = nullptr;
};

TEST_F(MyHttpWebResponseTest, GetReadsTheAnswerAsUtf8Text) {
  auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/text"));
  ASSERT_NE(call->Request(), nullptr);
  EXPECT_TRUE(call->keepWaiting());  // nothing finishes before Start
  Run(call);
  EXPECT_TRUE(call->Success());
  // The three bytes of the byte-order mark are gone, C3 A9 stays as it is, and FF, which can't
  // occur in UTF-8, has become U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(call->Result(), "h\xC3\xA9llo\xEF\xBF\xBD!");
  EXPECT_FALSE(call->Start());  // a call runs once
}

// The failure text names the status but repeats neither the server's page nor the query, which may
// carry a key.
TEST_F(MyHttpWebResponseTest, ErrorStatusIsAFailureWithItsText) {
  auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/missing?au_k=topsecret"));
  Run(call);
  EXPECT_FALSE(call->Success());
  EXPECT_NE(call->Result().find("404"), std::string::npos) << call->Result();
  EXPECT_EQ(call->Result().find("no such page"), std::string::npos);
  EXPECT_EQ(call->Result().find("topsecret"), std::string::npos);
}

// Without a request, Start still returns true and the call has ended as a failure by the time it
// returns, with no frame run. A routine that awaits such a call is therefore not left hanging, but
// callers must check Request() for null before configuring it.
TEST_F(MyHttpWebResponseTest, UrlThatGivesNoHttpRequestFailsAtStart) {
  for (const char* url : {"ftp://127.0.0.1/file", "file:///etc/hostname", "jar:file:///app.apk!/assets/a", "",
                          "http://", "127.0.0.1/text"}) {
    SCOPED_TRACE(url);
    MyHttpWebResponse call(url);
    EXPECT_EQ(call.Request(), nullptr);
    EXPECT_TRUE(call.keepWaiting());
    EXPECT_TRUE(call.Start());
    EXPECT_FALSE(call.keepWaiting());
    EXPECT_FALSE(call.Success());
    EXPECT_FALSE(call.Result().empty());
  }
  EXPECT_NE(MyHttpWebResponse("HTTPS://example.com/").Request(), nullptr);  // schemes ignore case
}

TEST_F(MyHttpWebResponseTest, MethodHeadersAndBodyAreSentAsConfiguredBeforeStart) {
  auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/record"));
  HttpWebRequest& request = *call->Request();
  request.Method = "PUT";
  request.ContentType = "application/json";
  request.SetHeader("X-Token", "abc");
  request.SetBody("{\"a\":1}");
  Run(call);
  request.Method = "DELETE";  // too late: the call has been sent
  ASSERT_TRUE(call->Success()) << call->Result();
  EXPECT_EQ(call->Result(), "got PUT");
  const Seen seen = LastSeen();
  EXPECT_EQ(seen.method, "PUT");
  EXPECT_EQ(seen.body, "{\"a\":1}");
  EXPECT_EQ(Header(seen, "Content-Type"), "application/json");
  EXPECT_EQ(Header(seen, "X-Token"), "abc");
}

TEST_F(MyHttpWebResponseTest, PostsUrlEncodedAndMultipartForms) {
  {
    auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/record"));
    call->Request()->Method = "POST";
    engine::WebForm form;
    form.AddField("name", "a&b=c");
    form.AddField("uid", "42");
    call->Request()->SetForm(form);
    Run(call);
    ASSERT_TRUE(call->Success()) << call->Result();
    const Seen seen = LastSeen();
    // The & and = inside the value are escaped as %26 and %3D; left bare, they would read as a
    // second field, b=c.
    EXPECT_EQ(seen.body, "name=a%26b%3Dc&uid=42");
    EXPECT_EQ(Header(seen, "Content-Type"), "application/x-www-form-urlencoded");
  }
  {
    // The explicit length keeps the bytes after the embedded NUL, where the string would otherwise
    // stop after six. It counts the ten bytes written here and the literal's closing NUL.
    const std::string picture("\x89PNG\r\n\0\x01--", 11);
    auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/record"));
    call->Request()->Method = "POST";
    engine::WebForm form;
    form.AddField("uid", "42");
    form.AddField("localPath", "/sdcard/head.jpg");
    // Binary data turns the form into multipart; the form above, with plain fields only, went out
    // URL-encoded.
    form.AddBinaryData("fileUpload", std::vector<uint8_t>(picture.begin(), picture.end()));
    call->Request()->SetForm(form);
    Run(call);
    ASSERT_TRUE(call->Success()) << call->Result();
    const Seen seen = LastSeen();
    // Searched for, not compared, because the header also carries the boundary.
    EXPECT_NE(Header(seen, "Content-Type").find("multipart/form-data"), std::string::npos);
    ASSERT_EQ(seen.files.count("fileUpload"), 1u);
    EXPECT_EQ(seen.files.find("fileUpload")->second.content, picture);
    ASSERT_EQ(seen.files.count("uid"), 1u);
    EXPECT_EQ(seen.files.find("uid")->second.content, "42");
    EXPECT_EQ(seen.files.find("localPath")->second.content, "/sdcard/head.jpg");
  }
}

// A space can't be part of an HTTP method. Run asserts that Start returns true, so this error too
// is reported through Success and Result.
TEST_F(MyHttpWebResponseTest, BadMethodFailsWithoutSending) {
  auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/record"));
  call->Request()->Method = "PO ST";
  Run(call);
  EXPECT_FALSE(call->Success());
  EXPECT_FALSE(call->Result().empty());
}

TEST_F(MyHttpWebResponseTest, TimeoutCountsRealTimeEvenWhileTheGameIsPaused) {
  auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/stall"));
  call->Request()->Timeout = 5000;
  int resumed = 0;
  ASSERT_TRUE(call->Start());
  host_->StartCoroutine(AwaitThenCount(call, resumed));
  // The request must be waiting in the handler before time moves, so that the time-out meets a
  // call in flight.
  ASSERT_TRUE(server_.gate().WaitEntered(1));
  // Scaled time now stands still, so only a time-out that counts unscaled frame time can fire.
  engine::Time::SetTimeScale(0.0f);
  Frames(5, 1.0f);  // 5 s: not above the limit yet
  EXPECT_EQ(resumed, 0);
  // The sixth second brings the wait to 6000 ms, above the limit of 5000.
  Frames(1, 1.0f);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(call->Success());
  EXPECT_NE(call->Result().find("timed out"), std::string::npos) << call->Result();
}

TEST_F(MyHttpWebResponseTest, NegativeTimeoutWaitsForEver) {
  auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/stall"));
  call->Request()->Timeout = -1;
  int resumed = 0;
  ASSERT_TRUE(call->Start());
  host_->StartCoroutine(AwaitThenCount(call, resumed));
  ASSERT_TRUE(server_.gate().WaitEntered(1));
  // 3000 s pass, and the call is still pending.
  Frames(3, 1000.0f);
  EXPECT_EQ(resumed, 0);
  server_.gate().Open();
  ASSERT_TRUE(vtest::FramesUntil([&] { return resumed == 1; }));
  EXPECT_TRUE(call->Success());
  EXPECT_EQ(call->Result(), "late");
}

TEST_F(MyHttpWebResponseTest, AnswerArrivingAfterTheCallIsGoneTouchesNothing) {
  std::weak_ptr<MyHttpWebResponse> watch;
  {
    auto call = std::make_shared<MyHttpWebResponse>(server_.Url("/stall"));
    watch = call;
    int resumed = 0;
    ASSERT_TRUE(call->Start());
    // Moving the pointer leaves the routine as the test's only owner of the call, so ending the
    // routine must free it.
    host_->StartCoroutine(AwaitThenCount(std::move(call), resumed));
    ASSERT_TRUE(server_.gate().WaitEntered(1));
    // Destroying the host ends its routines; the frame that follows lets the destruction take
    // effect.
    engine::Object::Destroy(host_->gameObject());
    Frames(1);
    EXPECT_EQ(resumed, 0);
  }
  // Expired while the server still holds the request: the pending transfer doesn't own the call.
  EXPECT_TRUE(watch.expired());
  server_.gate().Open();
  ASSERT_TRUE(vtest::FramesUntil([&] { return served_ == 1; }));
  // Gives the late answer frames in which to arrive. The test passes if nothing then touches the
  // freed call or the resumed counter, which is out of scope.
  Frames(3);
}

}  // namespace
