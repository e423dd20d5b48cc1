#pragma once
// Progress of work that completes over frames (bundle and scene loads, asset release). Routines can
// `co_await` it (through a shared_ptr or a reference): they resume once `finished` is set.
#include <string>

namespace engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;

  bool finished = false;

  bool isDone() const { return finished; }
  float progress() const { return finished ? 1.0f : progress_; }
  // Set when the work failed; the operation is then finished as well.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // For the code that runs the work.
  void SetProgress(float progress) { progress_ = progress; }
  void Finish() { finished = true; }
  void Fail(std::string error) {
    error_ = error.empty() ? std::string("failed") : std::move(error);
    finished = true;
  }

 private:
  float progress_ = 0.0f;
  std::string error_;
};

}  // namespace engine
