#include "net/WWWTimer.h"

#include <utility>

#include "engine/core/Time.h"

namespace Vantor::Network {

WWWTimer::WWWTimer(std::string url, float stallLimitSeconds) : url_(std::move(url)), limit_(stallLimitSeconds) {}

bool WWWTimer::keepWaiting() {
  if (stage_ == Stage::Finished) return false;
  const int64_t frame = engine::Time::frameCount();
  if (stage_ == Stage::Running && frame == lastStepFrame_) return true;
  lastStepFrame_ = frame;
  return Run();
}

bool WWWTimer::Run() {
  if (stage_ == Stage::Waiting) {
    process = 0;
    stall_ = 0;
    request_.emplace(engine::WebRequest::Get(url_));
    request_->Send();  // a request that cannot start is done at once with its error
    stage_ = Stage::Running;
  }
  if (request_->isDone()) {
    Finish();
    return false;
  }
  // The received byte count counts as movement too: without a known size the progress stays at 0.
  const float progress = request_->progress();
  const uint64_t received = request_->downloadedBytes();
  if (progress != process || received != received_) {
    stall_ = 0;
    process = progress;
    received_ = received;
    return true;
  }
  stall_ += engine::Time::deltaTime();
  if (stall_ > limit_) {
    error = "timeout";
    Finish();
    return false;
  }
  return true;
}

void WWWTimer::Finish() {
  if (request_->isDone() && request_->result() != engine::WebRequestResult::Success) {
    error = request_->error().empty() ? std::string("The transfer failed") : request_->error();
  }
  if (!error || error->empty()) {
    bytes = request_->TakeData();
    error.reset();
    process = 1;
  } else {
    process = 0;
  }
  request_.reset();  // aborts a transfer that is still running
  stage_ = Stage::Finished;
}

}  // namespace Vantor::Network
