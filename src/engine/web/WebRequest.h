#pragma once
// An HTTP(S), "file://" or "jar:file://" request, polled from the frame loop or completed by callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/web/WebForm.h"

namespace engine {

struct WebTransfer;

enum class WebRequestResult : uint8_t {
  InProgress,           // not sent yet, or still running
  Success,
  ConnectionError,      // no connection, a transfer failure, or a missing local file or entry
  ProtocolError,        // the server answered with a status outside 2xx; responseCode() keeps it
  DataProcessingError,  // the answer could not be stored (for example the download file)
  TimedOut,
  Aborted,
};

using WebHeaders = std::vector<std::pair<std::string, std::string>>;

// How a request ended, as the I/O thread hands it over.
struct WebOutcome {
  WebRequestResult result = WebRequestResult::InProgress;
  long responseCode = 0;
  std::string error;
  std::string body;  // kept as text, so a text answer is handed out without a copy
  WebHeaders headers;
};

// Used from one thread, normally the main one; the transfer itself runs on the web I/O thread.
class WebRequest {
 public:
  // Runs on the main thread, through the main-thread queue, and only while the request exists.
  using Completion = std::function<void(WebRequest&)>;
  using Headers = WebHeaders;

  explicit WebRequest(std::string url, std::string method = "GET");
  static WebRequest Get(std::string url);
  // A form with only text fields goes as application/x-www-form-urlencoded, otherwise multipart.
  static WebRequest Post(std::string url, WebForm form);
  static WebRequest Post(std::string url, std::string body, std::string contentType);

  // Destroying a running request aborts it; its completion is never delivered.
  ~WebRequest();
  WebRequest(WebRequest&& other) noexcept;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Settings take effect at Send and are ignored afterwards.
  void SetRequestHeader(std::string name, std::string value);
  void SetForm(WebForm form);
  void SetBody(std::string body, std::string contentType);
  // Limit on the whole transfer in seconds; 0 (the default) waits for ever.
  void SetTimeout(int seconds);
  // Largest answer body taken, in memory or into the download file (a local file or package entry
  // likewise). An answer whose Content-Length says more is refused before its body; one that grows
  // past the limit is cut there. Both end as DataProcessingError. 0 keeps the default.
  void SetMaxBytes(uint64_t bytes);
  static constexpr uint64_t kDefaultMaxBytes = uint64_t{64} << 20;
  // Streams the answer to `path` through a temporary file that is renamed only on success, so a
  // failed transfer leaves no file and an existing one untouched.
  void SetDownloadFile(std::string path);
  void SetCompletion(Completion completion);

  // Starts the transfer; false when it was already sent or failed at once (malformed URL,
  // unsupported scheme), in which case the request is done with its error.
  bool Send();
  // Stops a running transfer and waits until its connection and temporary file are released; the
  // request is then done, with result Aborted unless it ended first. Nothing happens before Send.
  void Abort();

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  bool isDone() const;
  WebRequestResult result() const;
  // Download progress 0..1 (0 while the size is unknown), 1 after success.
  float progress() const;
  float uploadProgress() const;
  uint64_t downloadedBytes() const;
  uint64_t uploadedBytes() const;
  // Empty while running and after success.
  const std::string& error() const;
  // The final HTTP status after redirects; 0 before an answer and for local reads.
  long responseCode() const;
  // The answer body (also of an error status); empty while running and when written to a file.
  const std::vector<uint8_t>& data() const;
  std::string text() const;
  // Hand the body over and keep none of it: TakeText without a copy, TakeData with one. Later reads
  // of the body find it empty.
  std::string TakeText();
  std::vector<uint8_t> TakeData();
  // Headers of the final answer; lookup ignores case, repeated headers are joined with ", ".
  const Headers& responseHeaders() const;
  std::string GetResponseHeader(std::string_view name) const;

  // Bytes of answer bodies every HTTP(S) transfer of the process has received so far, for progress displays.
  static uint64_t ReceivedBytes();

  // Aborts every running transfer without delivering completions and stops the I/O thread.
  // Runs at exit by itself; a later Send starts the thread again.
  static void Shutdown();

 private:
  struct Owner {
    WebRequest* self = nullptr;
    Completion completion;
  };

  void Collect() const;
  void Release();

  std::string url_;
  std::string method_;
  Headers requestHeaders_;
  WebForm form_;
  bool hasForm_ = false;
  std::string body_;
  std::string contentType_;
  bool hasBody_ = false;
  int timeoutSeconds_ = 0;
  uint64_t maxBytes_ = kDefaultMaxBytes;
  std::string downloadPath_;
  std::shared_ptr<Owner> owner_;  // completions hold it weakly
  std::shared_ptr<WebTransfer> transfer_;
  mutable WebOutcome outcome_;       // taken over from the transfer once it is done
  mutable bool collected_ = false;
  mutable std::optional<std::vector<uint8_t>> bytes_;  // the body as bytes, made on the first data()
};

}  // namespace engine
