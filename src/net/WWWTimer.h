#pragma once
// Wait object for an HTTP GET of bytes that gives up when the transfer stands still for too long.
//
//   Vantor::Network::WWWTimer timer(url, 10.0f);
//   co_await timer;
//   if (!timer.error) Use(*timer.bytes);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/web/WebRequest.h"
#include "net/KeepWaitingFlag.h"

namespace Vantor::Network {

class WWWTimer {
 public:
  // The limit is in seconds of frame time without movement. Nothing is sent before the first keepWaiting().
  WWWTimer(std::string url, float stallLimitSeconds);
  // A transfer still running is aborted.
  ~WWWTimer() = default;
  WWWTimer(const WWWTimer&) = delete;
  WWWTimer& operator=(const WWWTimer&) = delete;

  // One step of the transfer; true while it runs. The first call sends the request. The frame's delta
  // time is counted once per frame, so further calls within a frame only repeat the answer.
  bool keepWaiting();

  // Polled by the routine that awaits this object; each read is one keepWaiting() evaluation.
  KeepWaitingFlag<WWWTimer> finished{*this};

  // The transfer's progress 0..1 while running, 1 after success, 0 after a failure.
  float process = 0;
  // The answer, set on success.
  std::optional<std::vector<uint8_t>> bytes;
  // Null after success, "timeout" after a stall, otherwise the request's error text.
  std::optional<std::string> error;
  // Bytes of the answer seen so far, as of the last step; they move when the size is unknown and the
  // progress cannot.
  uint64_t receivedBytes() const { return received_; }

 private:
  enum class Stage : uint8_t { Waiting, Running, Finished };

  bool Run();
  void Finish();

  const std::string url_;
  const float limit_;
  std::optional<engine::WebRequest> request_;
  float stall_ = 0;
  uint64_t received_ = 0;
  Stage stage_ = Stage::Waiting;
  int64_t lastStepFrame_ = -1;
};

}  // namespace Vantor::Network
