#pragma once
// Wait object for an HTTP GET of a text or into a file, limited in frame time over the whole transfer.
//
//   auto timer = std::make_shared<Vantor::Network::WebClientTimer>(url, std::nullopt, 15.0f);
//   co_await timer;  // the routine keeps the timer alive; stopping the routine aborts the transfer
//   if (!timer->error) Use(*timer->DownloadString());
#include <cstdint>
#include <optional>
#include <string>

#include "engine/web/WebRequest.h"
#include "net/KeepWaitingFlag.h"

namespace Vantor::Network {

class WebClientTimer {
 public:
  // filePath null reads the answer as text; otherwise it is written to that file, which appears only
  // when the whole answer arrived. The limit is in seconds of frame time (the scaled delta time of the
  // frames that evaluate the wait). maxBytes bounds the answer: more ends the transfer as a failure
  // (at once when its Content-Length says more). Nothing is sent before the first keepWaiting().
  WebClientTimer(std::string url, std::optional<std::string> filePath, float limitSeconds,
                 uint64_t maxBytes = kDefaultMaxBytes);

  // What a caller that names no limit may receive: enough for an image or a small document.
  static constexpr uint64_t kDefaultMaxBytes = uint64_t{8} << 20;
  // A transfer still running is aborted, and nothing it would have delivered is kept.
  ~WebClientTimer() = default;
  WebClientTimer(const WebClientTimer&) = delete;
  WebClientTimer& operator=(const WebClientTimer&) = delete;

  // One step of the transfer; true while it runs. The first call sends the request. The frame's delta
  // time is counted once per frame, so further calls within a frame only repeat the answer.
  bool keepWaiting();

  // Polled by the routine that awaits this object; each read is one keepWaiting() evaluation.
  KeepWaitingFlag<WebClientTimer> finished{*this};

  // 0 while running and after a failure, 1 after success.
  float process = 0;
  // Null after success; "timeout" after the limit; otherwise the text of the failure.
  std::optional<std::string> error;
  // The answer of a text transfer; set only when a text transfer succeeded.
  const std::optional<std::string>& DownloadString() const { return downloadString_; }

 private:
  enum class Stage : uint8_t { Waiting, Running, Finished };

  bool Run();
  void Begin();
  void OnCompleted();
  void Finish();

  const std::string url_;
  const std::optional<std::string> filePath_;
  const float limit_;
  const uint64_t maxBytes_;
  std::optional<std::string> downloadString_;
  std::optional<engine::WebRequest> client_;
  float elapsed_ = 0;
  bool done_ = false;
  Stage stage_ = Stage::Waiting;
  int64_t lastStepFrame_ = -1;
};

}  // namespace Vantor::Network
