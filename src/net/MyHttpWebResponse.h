#pragma once
// An HTTP request that scripts configure through Request and run with Start; the answer is read as UTF-8 text.
//
//   auto call = std::make_shared<Vantor::Network::MyHttpWebResponse>(url);
//   call->Request()->Method = "POST";
//   call->Start();
//   co_await call;
//   if (call->Success()) Use(call->Result());
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/web/WebRequest.h"
#include "net/HttpWebRequest.h"
#include "net/KeepWaitingFlag.h"

namespace Vantor::Network {

class MyHttpWebResponse {
 public:
  // Builds Request at once; it is null when the URL is not an http or https URL.
  explicit MyHttpWebResponse(std::string url);
  // A request still running is aborted and its answer never read.
  ~MyHttpWebResponse() = default;
  MyHttpWebResponse(const MyHttpWebResponse&) = delete;
  MyHttpWebResponse& operator=(const MyHttpWebResponse&) = delete;

  // Sends Request as it stands; changes made to it afterwards have no effect. The transfer runs on the
  // web I/O thread. False when it was started before.
  bool Start();

  // True until the request has finished (also before Start). Request's Timeout counts real time from Start.
  bool keepWaiting();

  // Polled by the routine that awaits this object; each read is one keepWaiting() evaluation.
  KeepWaitingFlag<MyHttpWebResponse> finished{*this};

  const std::shared_ptr<HttpWebRequest>& Request() const { return request_; }

  // The largest answer body taken, in bytes; a longer answer fails the request (at once when its
  // Content-Length says more). A script may set it, before Start, from 1 to kMaxResponseBytesCeiling.
  static constexpr int64_t kDefaultMaxResponseBytes = int64_t{8} << 20;
  static constexpr int64_t kMaxResponseBytesCeiling = int64_t{256} << 20;
  int64_t MaxResponseBytes() const { return maxResponseBytes_; }
  // False, with nothing changed, for a value outside 1 to kMaxResponseBytesCeiling.
  bool SetMaxResponseBytes(int64_t bytes);
  // Meaningful once keepWaiting() turned false.
  bool Success() const { return success_; }
  // The answer body, or the text of the failure.
  const std::string& Result() const { return result_; }

 private:
  void Complete();
  void Fail(std::string text);

  const std::string url_;
  const std::shared_ptr<HttpWebRequest> request_;
  std::optional<engine::WebRequest> transfer_;
  double startedAt_ = 0;
  int timeoutMs_ = HttpWebRequest::kDefaultTimeout;
  int64_t maxResponseBytes_ = kDefaultMaxResponseBytes;
  bool started_ = false;
  bool done_ = false;
  bool success_ = false;
  std::string result_;
};

}  // namespace Vantor::Network
