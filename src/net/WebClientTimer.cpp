/*
 * Drives one web request a step per frame, from the first keepWaiting call until it completes,
 * fails or exceeds the time limit. Run starts it through Begin, OnCompleted stores the text or the
 * error, and Finish derives process from error and releases the request.
 */
#include "net/WebClientTimer.h"

#include <utility>

#include "engine/core/Time.h"
#include "net/TransferError.h"

namespace Vantor::Network {

WebClientTimer::WebClientTimer(std::string url, std::optional<std::string> filePath, float limitSeconds,
                               uint64_t maxBytes)
    : url_(std::move(url)), filePath_(std::move(filePath)), limit_(limitSeconds), maxBytes_(maxBytes) {}

bool WebClientTimer::keepWaiting() {
  if (stage_ == Stage::Finished) return false;
  const int64_t frame = engine::Time::frameCount();
  if (stage_ == Stage::Running && frame == lastStepFrame_) return true;
  lastStepFrame_ = frame;
  return Run();
}

bool WebClientTimer::Run() {
  if (stage_ == Stage::Waiting) {
    Begin();
    stage_ = Stage::Running;
  }
  // Completion is checked before the clock, so an answer that is ready in the frame that would
  // pass the limit still counts.
  if (!done_ && client_ && client_->isDone()) OnCompleted();
  if (!done_) {
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ <= limit_) return true;
    client_.reset();  // aborts the transfer; a partial file never replaces the target
    error = "timeout";
  }
  Finish();
  return false;
}

void WebClientTimer::Begin() {
  process = 0;
  elapsed_ = 0;
  if (filePath_ && filePath_->empty()) {
    error = "ArgumentException: The download file path is empty";
    done_ = true;
    return;
  }
  client_.emplace(engine::WebRequest::Get(url_));
  client_->SetMaxBytes(maxBytes_);
  if (filePath_) client_->SetDownloadFile(*filePath_);
  // A request that fails to start is completed here, so the same Run call goes on to Finish.
  if (!client_->Send()) OnCompleted();
}

void WebClientTimer::OnCompleted() {
  if (client_->result() != engine::WebRequestResult::Success) {
    error = TransferErrorText(*client_);
  } else if (!filePath_) {
    downloadString_ = client_->TakeText();
  }
  done_ = true;
}

void WebClientTimer::Finish() {
  if (!error || error->empty()) {
    error.reset();
    process = 1;
  } else {
    process = 0;
  }
  client_.reset();
  stage_ = Stage::Finished;
}

}  // namespace Vantor::Network
