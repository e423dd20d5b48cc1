/*
 * Runs WebRequest against a real HTTP server on the loopback address, and against local files and
 * zip packages. The fixture starts the server on its own thread with a fresh folder per test;
 * handlers record what arrived, count what they sent, or wait at a Gate so that a test can catch a
 * transfer halfway. A test sends a request, waits with Await until the I/O thread is done, and
 * then reads the result. Completions are separate: they wait in the main-thread queue until the
 * test drains it, so the test thread plays the main thread.
 */
#include "engine/web/WebRequest.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/threading/MainThreadQueue.h"
#include "support/ProcessStats.h"

using engine::MainThreadQueue;
using engine::WebForm;
using engine::WebRequest;
using engine::WebRequestResult;

namespace {

// Upper bound for the waits below, so that a hang becomes a failed check instead of a stuck run.
constexpr auto kLimit = std::chrono::seconds(20);

// A handler that waits here until the test opens the gate (at the latest when the server stops).
class Gate {
 public:
  // Counts the arrival before it waits, and wakes the test so that WaitEntered can see it. The
  // gate never closes again: once it is open, later callers pass straight through.
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // False when the limit passes first. The count only grows, so handlers that have already left
  // still count.
  bool WaitEntered(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kLimit, [&] { return entered_ >= count; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  bool open_ = false;
};

// What the server saw of the last request that reached a recording handler.
struct Seen {
  std::string method;
  std::string body;
  httplib::Headers headers;
  httplib::MultipartFormDataMap files;
};

// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on. As 7 is odd, the sequence runs through all
// 256 values, zero bytes and line breaks included, so a transfer that treats data as text would
// show.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The directory iterator promises no order; sorted names can be compared with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Waits for the I/O thread without sleeping; false after the limit so a hang fails the test.
bool Await(const WebRequest& request) {
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (!request.isDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Like Await for an arbitrary condition. The predicate is called over and over on the test thread,
// so it should be short and must not block.
template <typename Predicate>
bool AwaitCondition(Predicate predicate) {
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Drains the main-thread queue until the predicate holds (the post follows `done` closely).
template <typename Predicate>
bool DrainUntil(Predicate predicate) {
  // Completions run inside Drain, on the calling thread, before the predicate is looked at again.
  return AwaitCondition([&] {
    MainThreadQueue::Instance().Drain();
    return predicate();
  });
}

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "webreq-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why it gets a writable string and not a
    // literal.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Whatever an earlier test left in the process-wide queue runs now and not in the middle of
    // this test.
    MainThreadQueue::Instance().Drain();

    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Test", "yes");
      res.set_content("hello world", "text/plain");
    });
    server_.Get("/headers", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("ok", "text/plain");
    });
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      // Recorded before the answer goes out, so a test that has seen its request finish can rely
      // on LastSeen.
      Record(req);
      res.set_content("got " + std::to_string(req.body.size()), "text/plain");
    };
    server_.Post("/record", record);
    server_.Put("/record", record);
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status body", "text/plain");
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server_.Get("/redirect-local", [](const httplib::Request&, httplib::Response& res) {
      // Points from the web to a local file, a step the client has to refuse.
      res.set_redirect("file:///etc/hostname");
    });
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      stall_.Pass();
      res.set_content("late", "text/plain");
    });
    // Sends the first half of kHalfSize bytes, then waits at the gate before the rest.
    server_.Get("/half", [this](const httplib::Request&, httplib::Response& res) {
      // kHalfSize is the length of the whole body, 200000 bytes. The provider is called again with
      // a growing offset: the first call sends 100000 bytes, the next one arrives with offset
      // 100000 and waits at the gate.
      res.set_content_provider(kHalfSize, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 const std::string body = Pattern(kHalfSize);
                                 if (offset == 0) {
                                   sink.write(body.data(), kHalfSize / 2);
                                 } else {
                                   stall_.Pass();
                                   sink.write(body.data() + offset, kHalfSize - offset);
                                 }
                                 return true;
                               });
    });
    // "n" bytes with a Content-Length that says so; "/endless" sends without a length and never ends.
    // Both count what the client took.
    server_.Get("/sized", [this](const httplib::Request& req, httplib::Response& res) {
      const size_t size = std::stoul(req.get_param_value("n"));
      // The length goes out as the Content-Length, so a client can refuse the answer before it
      // reads any body.
      res.set_content_provider(size, "application/octet-stream", [this](size_t offset, size_t length, httplib::DataSink& sink) {
        return Send(sink, offset, length);
      });
    });
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        // There is no remaining length to respect here, so SIZE_MAX lets Send write its full chunk
        // on each call.
        return Send(sink, offset, SIZE_MAX);
      });
    });
    // The system picks a free port, so test runs side by side do not collide.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing before the accept loop runs, so a quick test could leave it running.
    ASSERT_TRUE(AwaitCondition([this] { return server_.is_running(); }));
  }

  // The order matters. The gate opens first, because a handler still waiting there would keep the
  // server from finishing. Then the client closes its connections, the server stops and its thread
  // is joined, and only after that do the queue and the folder go.
  void TearDown() override {
    stall_.Open();
    // Closes the client's kept-alive connections, which the server would otherwise wait out.
    WebRequest::Shutdown();
    server_.stop();
    // If SetUp failed early the thread was never started, and joining it would throw.
    if (thread_.joinable()) thread_.join();
    MainThreadQueue::Instance().Drain();
    std::filesystem::remove_all(dir_);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Record(const httplib::Request& req) {
    // Handlers run on the server's threads while the test reads on its own, so both sides take the
    // lock, and LastSeen hands out a copy.
    std::lock_guard<std::mutex> lock(seenMutex_);
    seen_ = Seen{req.method, req.body, req.headers, req.files};
  }
  Seen LastSeen() {
    std::lock_guard<std::mutex> lock(seenMutex_);
    return seen_;
  }

  // Writes at most 64 KiB per call; the server calls again for the rest. For 1048577 bytes that
  // makes 16 full chunks and a last one of a single byte.
  bool Send(httplib::DataSink& sink, size_t offset, size_t length) {
    static const std::string chunk(64 << 10, 'z');
    const size_t n = std::min(length, chunk.size());
    // A failed write means the client has gone. Returning false ends the answer, which is the only
    // way /endless stops.
    if (!sink.write(chunk.data(), n)) return false;
    sent_ += n;
    (void)offset;
    return true;
  }

  static constexpr size_t kHalfSize = 200000;
  // Written by server threads and polled by the test, hence atomic.
  std::atomic<uint64_t> sent_{0};

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Shared by /stall and /half: opening it lets both go on for the rest of the test.
  Gate stall_;
  std::mutex seenMutex_;
  Seen seen_;
  std::string dir_;
};

}  // namespace

TEST_F(WebRequestTest, GetReadsBodyStatusAndHeaders) {
  WebRequest request = WebRequest::Get(Url("/hello"));
  // A request that has not been sent is not done.
  EXPECT_FALSE(request.isDone());
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(Await(request));
  EXPECT_EQ(request.result(), WebRequestResult::Success);
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.responseCode(), 200);
  EXPECT_EQ(request.text(), "hello world");
  EXPECT_EQ(request.data().size(), 11u);
  // The server sent X-Test; header names are looked up without regard to case.
  EXPECT_EQ(request.GetResponseHeader("x-test"), "yes");
  EXPECT_EQ(request.GetResponseHeader("Content-Type"), "text/plain");
  // A header that did not arrive reads as empty and is no error.
  EXPECT_EQ(request.GetResponseHeader("X-Missing"), "");
  EXPECT_FLOAT_EQ(request.progress(), 1.0f);
  EXPECT_EQ(request.downloadedBytes(), 11u);
  EXPECT_FALSE(request.Send());  // a request is sent once
}

TEST_F(WebRequestTest, RequestHeadersAreSentAndLineBreaksRefused) {
  WebRequest request = WebRequest::Get(Url("/headers"));
  request.SetRequestHeader("X-Custom", "first");
  request.SetRequestHeader("x-custom", "second");  // replaces, names ignore case
  // Passed on as it stands, the value would end its line and add a header of its own. The whole
  // header is dropped, and the request still goes out.
  request.SetRequestHeader("X-Bad", "a\r\nX-Evil: 1");
  // A space is not allowed in a header name, so this one is dropped as well.
  request.SetRequestHeader("X Bad", "value");
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(Await(request));
  ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
  const Seen seen = LastSeen();
  // Exactly one, so the second value took the place of the first instead of being sent beside it.
  EXPECT_EQ(seen.headers.count("X-Custom"), 1u);
  EXPECT_EQ(seen.headers.find("X-Custom")->second, "second");
  EXPECT_EQ(seen.headers.count("X-Evil"), 0u);
  EXPECT_EQ(seen.headers.count("X-Bad"), 0u);
}

TEST_F(WebRequestTest, PostFormIsUrlEncoded) {
  WebForm form;
  form.AddField("name", "caf\xC3\xA9 & co");
  form.AddField("note", "a+b=c");
  WebRequest request = WebRequest::Post(Url("/record"), form);
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(Await(request));
  ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
  const Seen seen = LastSeen();
  EXPECT_EQ(seen.method, "POST");
  // The space, the ampersand, the plus and the equals sign inside values are escaped, so the bare
  // & and = that remain can only be separators. The accented letter is two bytes and gives two
  // escapes.
  EXPECT_EQ(seen.body, "name=caf%C3%A9%20%26%20co&note=a%2Bb%3Dc");
  EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, MultipartFormCarriesTextAndBinaryParts) {
  // The tail holds a zero byte, a line break and two dashes, which is how a multipart boundary
  // begins, so a body cut by searching for it too loosely would come out short. The length 5 is
  // needed because the literal starts with a zero byte.
  const std::string picture = Pattern(5000) + std::string("\0\r\n--", 5);
  WebForm form;
  form.AddField("uid", "42");
  form.AddField("localPath", "/sdcard/head.jpg");
  form.AddBinaryData("fileUpload", std::vector<uint8_t>(picture.begin(), picture.end()));
  // One binary part is enough to switch the whole form from URL encoding to multipart.
  EXPECT_TRUE(form.multipart());
  WebRequest request = WebRequest::Post(Url("/record"), form);
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(Await(request));
  ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
  const Seen seen = LastSeen();
  EXPECT_NE(seen.headers.find("Content-Type")->second.find("multipart/form-data; boundary="), std::string::npos);
  ASSERT_EQ(seen.files.count("uid"), 1u);
  EXPECT_EQ(seen.files.find("uid")->second.content, "42");
  // Text fields carry no file name; the binary part below gets one, and a content type, although
  // the test gave neither.
  EXPECT_EQ(seen.files.find("uid")->second.filename, "");
  EXPECT_EQ(seen.files.find("localPath")->second.content, "/sdcard/head.jpg");
  ASSERT_EQ(seen.files.count("fileUpload"), 1u);
  const auto& file = seen.files.find("fileUpload")->second;
  EXPECT_EQ(file.content, picture);
  EXPECT_EQ(file.filename, "file.dat");
  EXPECT_EQ(file.content_type, "application/octet-stream");
}

TEST_F(WebRequestTest, RawBodyAndOtherMethods) {
  // Larger than one network buffer is likely to hold, and binary, although it is labelled as JSON:
  // the body is sent untouched whatever its type says.
  const std::string body = Pattern(300000);
  WebRequest post = WebRequest::Post(Url("/record"), body, "application/json");
  ASSERT_TRUE(post.Send());
  ASSERT_TRUE(Await(post));
  ASSERT_EQ(post.result(), WebRequestResult::Success) << post.error();
  EXPECT_EQ(LastSeen().body, body);
  EXPECT_EQ(LastSeen().headers.find("Content-Type")->second, "application/json");
  // The count covers the body alone, without the headers.
  EXPECT_EQ(post.uploadedBytes(), body.size());
  EXPECT_FLOAT_EQ(post.uploadProgress(), 1.0f);

  WebRequest put(Url("/record"), "PUT");
  put.SetBody("put body", "text/plain");
  ASSERT_TRUE(put.Send());
  ASSERT_TRUE(Await(put));
  ASSERT_EQ(put.result(), WebRequestResult::Success) << put.error();
  EXPECT_EQ(LastSeen().method, "PUT");
  EXPECT_EQ(LastSeen().body, "put body");
}

TEST_F(WebRequestTest, StatusOutsideTwoHundredsIsAnErrorWithItsCode) {
  // The 302 comes without a Location, so there is nowhere to go and it is reported like other
  // codes outside the 200 range. 201 shows that success is not tied to 200.
  for (int code : {404, 500, 201, 302}) {
    WebRequest request = WebRequest::Get(Url("/status/" + std::to_string(code)));
    ASSERT_TRUE(request.Send());
    ASSERT_TRUE(Await(request)) << code;
    EXPECT_EQ(request.responseCode(), code);
    if (code == 201) {
      EXPECT_EQ(request.result(), WebRequestResult::Success);
      EXPECT_EQ(request.error(), "");
      continue;
    }
    EXPECT_EQ(request.result(), WebRequestResult::ProtocolError) << code;
    EXPECT_NE(request.error().find(std::to_string(code)), std::string::npos) << request.error();
    EXPECT_EQ(request.text(), "status body");  // the error page stays readable
  }
}

TEST_F(WebRequestTest, RedirectsAreFollowedOnlyOnTheWeb) {
  WebRequest request = WebRequest::Get(Url("/redirect"));
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(Await(request));
  EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
  EXPECT_EQ(request.responseCode(), 200);
  EXPECT_EQ(request.text(), "hello world");
  EXPECT_EQ(request.GetResponseHeader("X-Test"), "yes");  // headers of the final answer
  // The redirect's own headers are dropped, so its Location does not show up in the final answer.
  EXPECT_EQ(request.GetResponseHeader("Location"), "");

  // One leads to a scheme that is not followed, the other leads back to itself without end. Both
  // finish as connection errors, with a text that says why.
  for (const char* path : {"/redirect-local", "/loop"}) {
    WebRequest bad = WebRequest::Get(Url(path));
    ASSERT_TRUE(bad.Send());
    ASSERT_TRUE(Await(bad));
    EXPECT_EQ(bad.result(), WebRequestResult::ConnectionError) << path;
    EXPECT_FALSE(bad.error().empty()) << path;
  }
}

TEST_F(WebRequestTest, TimeoutEndsAStalledTransfer) {
  WebRequest request = WebRequest::Get(Url("/stall"));
  // One second against a handler that waits at the gate until TearDown, so only the timeout can
  // end this request.
  request.SetTimeout(1);
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(Await(request));
  EXPECT_EQ(request.result(), WebRequestResult::TimedOut);
  EXPECT_EQ(request.error(), "Request timeout");
  EXPECT_TRUE(request.text().empty());
}

TEST_F(WebRequestTest, BadUrlsFailAtOnce) {
  // These fail inside Send, which returns false with the request already done and its error set.
  // No Await is needed, and nothing reaches the server.
  for (const char* url : {"", "not a url", "ftp://127.0.0.1/x", "http://[::1/", "jar:file:///no-entry.apk",
                          "file://"}) {
    WebRequest request = WebRequest::Get(url);
    EXPECT_FALSE(request.Send()) << url;
    EXPECT_TRUE(request.isDone()) << url;
    EXPECT_EQ(request.result(), WebRequestResult::ConnectionError) << url;
    EXPECT_FALSE(request.error().empty()) << url;
  }
  // The method becomes part of the request line, so one with spaces and line breaks could smuggle
  // in lines of its own; it is refused before sending.
  WebRequest badMethod(Url("/hello"), "GET /x HTTP/1.1\r\nX:");
  EXPECT_FALSE(badMethod.Send());
  EXPECT_EQ(badMethod.error(), "Invalid method");
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionError) {
  // A port that was free a moment ago and has no listener.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // Port 0 stays in the zeroed address, so bind picks a free one and getsockname tells which. The
  // socket never listens and is closed before the request, so a connection to that port is
  // refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  ::close(fd);
  WebRequest request = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/x");
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(Await(request));
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(request.error().empty());
  // No answer came, so there is no status to report and the code stays 0.
  EXPECT_EQ(request.responseCode(), 0);
}

TEST_F(WebRequestTest, DownloadToFileReplacesOnlyOnSuccess) {
  const std::string target = Path("out.bin");
  WriteFile(target, "old");

  WebRequest failed = WebRequest::Get(Url("/status/404"));
  failed.SetDownloadFile(target);
  ASSERT_TRUE(failed.Send());
  ASSERT_TRUE(Await(failed));
  EXPECT_EQ(failed.result(), WebRequestResult::ProtocolError);
  // The error page must not overwrite the file that was there before.
  EXPECT_EQ(ReadFile(target), "old");
  // No partial or temporary file stays beside the target either.
  EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"out.bin"});

  // Opened beforehand, or the second half of /half would wait and the download would never finish.
  stall_.Open();
  WebRequest ok = WebRequest::Get(Url("/half"));
  ok.SetDownloadFile(target);
  ASSERT_TRUE(ok.Send());
  ASSERT_TRUE(Await(ok));
  ASSERT_EQ(ok.result(), WebRequestResult::Success) << ok.error();
  EXPECT_EQ(ReadFile(target), Pattern(kHalfSize));
  // With a target file the body goes there and is not kept in memory too.
  EXPECT_TRUE(ok.data().empty());
  EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"out.bin"});

  WebRequest noFolder = WebRequest::Get(Url("/hello"));
  noFolder.SetDownloadFile(Path("missing/out.bin"));
  ASSERT_TRUE(noFolder.Send());
  ASSERT_TRUE(Await(noFolder));
  // The server answered well, but the bytes could not be stored, so this is a processing error and
  // not a connection error. The text names the path.
  EXPECT_EQ(noFolder.result(), WebRequestResult::DataProcessingError);
  EXPECT_NE(noFolder.error().find("missing/out.bin"), std::string::npos) << noFolder.error();
}

// A body is taken up to its limit and no further: a Content-Length over it is refused before the body,
// an answer without one is cut at the limit. In memory or into a file, nothing larger is kept.
TEST_F(WebRequestTest, AnswersLargerThanTheLimitAreRefused) {
  // 1 MiB, or 1048576 bytes, the number in the table's paths and in the expected message.
  constexpr uint64_t kMax = 1 << 20;
  struct Case {
    std::string path;
    bool toFile;
    bool ok;
  };
  const Case cases[] = {
      {"/sized?n=1048576", false, true},          // exactly the limit
      {"/sized?n=1048576", true, true},
      {"/sized?n=1048577", false, false},         // one byte more, announced
      {"/sized?n=4294967296", true, false},       // 4 GiB announced
      {"/endless", false, false},                 // no length, no end
      {"/endless", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.toFile ? " to a file" : " in memory"));
    // The counter and the file carry over between cases, so both are reset; a file from the case
    // before would spoil the check that nothing stays on disk.
    sent_ = 0;
    std::filesystem::remove(Path("out.bin"));
    vtest::PeakRssGrowth memory;
    WebRequest request = WebRequest::Get(Url(c.path));
    request.SetMaxBytes(kMax);
    if (c.toFile) request.SetDownloadFile(Path("out.bin"));
    ASSERT_TRUE(request.Send());
    ASSERT_TRUE(Await(request));
    if (c.ok) {
      EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
      // The body is exactly as long as the limit, so the limit itself is still allowed.
      EXPECT_EQ(c.toFile ? std::filesystem::file_size(Path("out.bin")) : request.data().size(), kMax);
      continue;
    }
    EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
    EXPECT_NE(request.error().find("limit of 1048576 bytes"), std::string::npos) << request.error();
    EXPECT_TRUE(request.data().empty());
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{}) << "nothing of the answer stays on disk";
    // The server stops once the client has gone: what it got into the socket is bounded by the limit and
    // the loopback buffers, however much the answer claimed or would have sent.
    ASSERT_TRUE(AwaitCondition([&] {
      const uint64_t before = sent_;
      std::this_thread::yield();
      return sent_ == before;
    }));
    // The bound is 33 MiB: the limit plus 32 MiB for what the socket buffers may have taken. That
    // is far below the announced 4 GiB, so reading on to the end would show.
    EXPECT_LT(sent_.load(), kMax + (32u << 20));
    // Checked only where the memory figure could be read.
    if (memory.ok()) EXPECT_LT(memory.bytes(), uint64_t{64} << 20);
  }
}

TEST_F(WebRequestTest, TakingTheBodyHandsItOverOnce) {
  WebRequest request = WebRequest::Get(Url("/hello"));
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(Await(request));
  EXPECT_EQ(request.TakeText(), "hello world");
  // Taking the text moves the body out, so data is empty afterwards and a second call gets
  // nothing.
  EXPECT_TRUE(request.data().empty());
  EXPECT_EQ(request.TakeText(), "");

  WebRequest bytes = WebRequest::Get(Url("/hello"));
  ASSERT_TRUE(bytes.Send());
  ASSERT_TRUE(Await(bytes));
  // Looking at data does not use it up; only TakeData does.
  EXPECT_EQ(bytes.data().size(), 11u);
  const std::vector<uint8_t> taken = bytes.TakeData();
  EXPECT_EQ(std::string(taken.begin(), taken.end()), "hello world");
  EXPECT_EQ(bytes.text(), "");
}

TEST_F(WebRequestTest, ProgressFollowsTheBytes) {
  WebRequest request = WebRequest::Get(Url("/half"));
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(stall_.WaitEntered(1));
  // The server being at the gate means that the first half was written, not that the client has
  // read it, so the client's own count needs a second wait.
  ASSERT_TRUE(AwaitCondition([&] { return request.downloadedBytes() >= kHalfSize / 2; }));
  EXPECT_FALSE(request.isDone());
  // 100000 of the announced 200000 bytes.
  EXPECT_NEAR(request.progress(), 0.5f, 0.01f);
  EXPECT_TRUE(request.data().empty());  // nothing is handed out while running
  stall_.Open();
  ASSERT_TRUE(Await(request));
  EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
  EXPECT_FLOAT_EQ(request.progress(), 1.0f);
  EXPECT_EQ(request.downloadedBytes(), kHalfSize);
  EXPECT_EQ(request.text(), Pattern(kHalfSize));
}

TEST_F(WebRequestTest, AbortEndsTheTransferAndLeavesNoFile) {
  WebRequest request = WebRequest::Get(Url("/stall"));
  request.SetDownloadFile(Path("out.bin"));
  ASSERT_TRUE(request.Send());
  // Makes sure that the transfer is really under way, so the abort hits a running request and not
  // one still waiting to start.
  ASSERT_TRUE(stall_.WaitEntered(1));
  request.Abort();
  // Abort does not return before the request is done, so no Await follows.
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::Aborted);
  EXPECT_EQ(request.error(), "Request aborted");
  EXPECT_TRUE(FilesIn(dir_).empty());
  request.Abort();  // a second abort changes nothing
  EXPECT_EQ(request.result(), WebRequestResult::Aborted);

  WebRequest unsent = WebRequest::Get(Url("/hello"));
  unsent.Abort();
  // Aborting a request that was never sent has no effect; it does not become done.
  EXPECT_FALSE(unsent.isDone());
}

TEST_F(WebRequestTest, ManyTransfersRunAtOnce) {
  WebRequest stalled = WebRequest::Get(Url("/stall"));
  ASSERT_TRUE(stalled.Send());
  ASSERT_TRUE(stall_.WaitEntered(1));
  std::vector<WebRequest> requests;
  // Growing the vector moves the requests, so all of them are put in place before the first is
  // sent.
  for (int i = 0; i < 6; ++i) requests.push_back(WebRequest::Get(Url("/hello")));
  for (WebRequest& r : requests) ASSERT_TRUE(r.Send());
  for (WebRequest& r : requests) {
    ASSERT_TRUE(Await(r));
    EXPECT_EQ(r.text(), "hello world");
  }
  // Six transfers have finished while the first still waits at the gate, so requests do not queue
  // up behind one another.
  EXPECT_FALSE(stalled.isDone());  // the stalled one held nobody up
  stall_.Open();
  ASSERT_TRUE(Await(stalled));
  EXPECT_EQ(stalled.text(), "late");
}

TEST_F(WebRequestTest, CompletionRunsOnceOnTheMainThreadQueue) {
  int calls = 0;
  const WebRequest* seen = nullptr;
  std::thread::id thread;
  WebRequest first = WebRequest::Get(Url("/hello"));
  first.SetCompletion([&](WebRequest& r) {
    ++calls;
    seen = &r;
    thread = std::this_thread::get_id();
    EXPECT_TRUE(r.isDone());
    EXPECT_EQ(r.text(), "hello world");
  });
  ASSERT_TRUE(first.Send());
  // Moved after Send, while the transfer may be running: the callback must then receive the new
  // object, which the address check below confirms.
  WebRequest moved = std::move(first);  // the completion follows the request
  ASSERT_TRUE(Await(moved));
  EXPECT_EQ(calls, 0);  // nothing runs until the queue is drained
  ASSERT_TRUE(DrainUntil([&] { return calls > 0; }));
  // A second drain would run a completion that was posted twice.
  MainThreadQueue::Instance().Drain();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, &moved);
  EXPECT_EQ(thread, std::this_thread::get_id());

  int failures = 0;
  WebRequest bad = WebRequest::Get("ftp://x/");
  bad.SetCompletion([&](WebRequest& r) { failures += r.error().empty() ? 0 : 1; });
  // Send reports the failure by its return value, and the completion comes all the same, so a
  // caller can handle errors in one place.
  EXPECT_FALSE(bad.Send());
  ASSERT_TRUE(DrainUntil([&] { return failures > 0; }));
}

TEST_F(WebRequestTest, CompletionAfterTheOwnerIsGoneTouchesNothing) {
  bool called = false;
  {
    auto request = std::make_unique<WebRequest>(WebRequest::Get(Url("/hello")));
    request->SetCompletion([&](WebRequest&) { called = true; });
    ASSERT_TRUE(request->Send());
    ASSERT_TRUE(Await(*request));
    // The completion is posted a moment after the request becomes done. Waiting until it is queued
    // makes sure that the request is destroyed between the post and the drain.
    ASSERT_TRUE(AwaitCondition([] { return MainThreadQueue::Instance().Pending() > 0; }));
  }  // gone with its completion already queued
  MainThreadQueue::Instance().Drain();
  EXPECT_FALSE(called);

  {
    WebRequest running = WebRequest::Get(Url("/stall"));
    running.SetCompletion([&](WebRequest&) { called = true; });
    ASSERT_TRUE(running.Send());
    ASSERT_TRUE(stall_.WaitEntered(1));
  }  // destroyed while running: aborted, no completion
  // Leaving the scope has aborted the transfer, so there is nothing for this drain to run on a
  // destroyed request.
  MainThreadQueue::Instance().Drain();
  EXPECT_FALSE(called);
}

TEST_F(WebRequestTest, ShutdownAbortsEverythingAndTheThreadComesBack) {
  bool called = false;
  WebRequest request = WebRequest::Get(Url("/stall"));
  request.SetCompletion([&](WebRequest&) { called = true; });
  ASSERT_TRUE(request.Send());
  ASSERT_TRUE(stall_.WaitEntered(1));
  // Ends the running transfer as aborted and, unlike a normal end, runs no completion for it.
  WebRequest::Shutdown();
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::Aborted);
  MainThreadQueue::Instance().Drain();
  EXPECT_FALSE(called);

  // A new request after Shutdown works again without any call to start things up.
  WebRequest after = WebRequest::Get(Url("/hello"));
  ASSERT_TRUE(after.Send());
  ASSERT_TRUE(Await(after));
  EXPECT_EQ(after.text(), "hello world");
}

namespace {

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr) << code;
  for (const auto& [name, data] : entries) {
    // The last argument 0 leaves the buffer with the caller. libzip does not copy it and reads it
    // only in zip_close, so the entries have to live until then; they do, as the caller holds
    // them.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  // The archive is written to disk here, not when the entries are added.
  ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace

TEST_F(WebRequestTest, LocalFileAndPackageUrlsReadLikeTheWeb) {
  const std::string binary = Pattern(100000);
  WriteFile(Path("local.txt"), "local text");
  const std::string apk = Path("app.apk");
  WriteZip(apk, {{"assets/manifest_in", "manifest text"}, {"assets/bundle", binary}});

  struct Case {
    std::string url;
    bool ok;
    std::string expected;
  };
  // The failing cases are a missing file, a folder instead of a file, a missing entry in a good
  // package and a missing package.
  const Case cases[] = {
      {"file://" + Path("local.txt"), true, "local text"},
      {"jar:file://" + apk + "!/assets/manifest_in", true, "manifest text"},
      {"jar:file://" + apk + "!/assets/bundle", true, binary},
      {"file://" + Path("none.txt"), false, ""},
      {"file://" + dir_, false, ""},
      {"jar:file://" + apk + "!/assets/none", false, ""},
      {"jar:file://" + Path("none.apk") + "!/assets/manifest_in", false, ""},
  };
  for (const Case& c : cases) {
    WebRequest request = WebRequest::Get(c.url);
    // Send accepts even a path that does not exist, since the URL itself is well formed; the
    // failure arrives later as the request's result.
    ASSERT_TRUE(request.Send()) << c.url;
    ASSERT_TRUE(Await(request)) << c.url;
    if (c.ok) {
      EXPECT_EQ(request.result(), WebRequestResult::Success) << c.url << ": " << request.error();
      EXPECT_EQ(request.error(), "");
      EXPECT_EQ(request.text(), c.expected) << c.url;
      EXPECT_FLOAT_EQ(request.progress(), 1.0f);
    } else {
      EXPECT_EQ(request.result(), WebRequestResult::ConnectionError) << c.url;
      EXPECT_FALSE(request.error().empty()) << c.url;
      EXPECT_TRUE(request.data().empty()) << c.url;
    }
  }

  // A package entry copied to a file, as the bundle copy out of the package does.
  WebRequest copy = WebRequest::Get("jar:file://" + apk + "!/assets/bundle");
  // A download file works for package entries just as for web answers.
  copy.SetDownloadFile(Path("bundle"));
  bool called = false;
  copy.SetCompletion([&](WebRequest&) { called = true; });
  ASSERT_TRUE(copy.Send());
  ASSERT_TRUE(Await(copy));
  EXPECT_EQ(copy.result(), WebRequestResult::Success) << copy.error();
  EXPECT_EQ(ReadFile(Path("bundle")), binary);
  // Local reads post their completion through the same queue.
  ASSERT_TRUE(DrainUntil([&] { return called; }));
}

TEST_F(WebRequestTest, LocalFilesAndPackageEntriesLargerThanTheLimitAreRefused) {
  WriteFile(Path("big.txt"), std::string(5000, 'b'));
  const std::string apk = Path("app.apk");
  WriteZip(apk, {{"assets/big", std::string(5000, 'b')}, {"assets/small", "small"}});
  struct Case {
    std::string url;
    uint64_t limit;
    WebRequestResult result;
  };
  // The entries hold 5000 bytes, so a limit of 5000 lets them through and 4999 does not. The small
  // entry passes under the same limit that refuses its neighbour in the package.
  const Case cases[] = {
      {"file://" + Path("big.txt"), 4999, WebRequestResult::DataProcessingError},
      {"file://" + Path("big.txt"), 5000, WebRequestResult::Success},
      {"jar:file://" + apk + "!/assets/big", 4999, WebRequestResult::DataProcessingError},
      {"jar:file://" + apk + "!/assets/big", 5000, WebRequestResult::Success},
      {"jar:file://" + apk + "!/assets/small", 4999, WebRequestResult::Success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " limit " + std::to_string(c.limit));
    WebRequest request = WebRequest::Get(c.url);
    request.SetMaxBytes(c.limit);
    ASSERT_TRUE(request.Send());
    ASSERT_TRUE(Await(request));
    EXPECT_EQ(request.result(), c.result) << request.error();
    // A refused read hands out nothing, not even the part that would have fitted.
    if (c.result != WebRequestResult::Success) EXPECT_TRUE(request.data().empty());
  }
}
