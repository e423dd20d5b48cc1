#pragma once
// The opening screen's status line and progress bar on the terminal. On a terminal it is one live line,
// redrawn in place and cleared before any other output; without one, a plain line is printed when the
// status changes and at most every kPlainInterval seconds otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// What the screen shows in one frame.
struct ProgressView {
  std::string status;
  float fraction = 0.0f;                // the bar, 0 to 1
  std::optional<uint64_t> bytes;        // received while the update downloads; none otherwise
  std::optional<double> bytesPerSecond;  // once a rate can be told
};

class ProgressLine {
 public:
  static constexpr double kPlainInterval = 5.0;
  static constexpr double kLiveInterval = 0.1;  // redraws at most this often while only numbers change
  static constexpr size_t kBarCells = 20;
  static constexpr double kRateWindow = 2.0;  // seconds the rate is averaged over

  // "1.5 MiB", "512 B".
  static std::string FormatBytes(uint64_t bytes);
  // The line's text without line end: status, bar, percentage, and bytes and rate when known, cut to fit
  // `columns` (a live line must not wrap, or redrawing it in place fails).
  static std::string Render(const ProgressView& view, size_t columns);

  // `live`: a terminal of `columns` columns (0: ask the terminal behind `out` each time).
  ProgressLine(std::FILE* out, bool live, size_t columns = 0);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Once per frame with what the screen shows, none while no screen is up; `now` in seconds.
  void Show(const std::optional<ProgressView>& view, double now);
  // Before other output on `out`: removes the live line (it is drawn again with the next Show).
  void Clear();
  // The received-bytes counter of the web layer, turned into the view's bytes and rate: the bytes since
  // the first sample, averaged over the last kRateWindow seconds.
  void AddRateSample(ProgressView& view, uint64_t totalBytes, double now);
  // Clears the live line around each line of the engine's terminal log, on whatever thread logs.
  void WrapEngineLog();

 private:
  struct Shared {
    std::mutex mutex;
    std::FILE* out = nullptr;
    bool shown = false;  // a live line stands on the terminal
  };

  size_t Columns() const;

  std::shared_ptr<Shared> shared_;
  bool live_;
  size_t columns_;
  bool wrapped_ = false;
  std::string lastStatus_;
  std::string lastDrawn_;
  double lastDrawTime_ = -1e300;
  std::optional<uint64_t> firstBytes_;
  std::deque<std::pair<double, uint64_t>> samples_;
};
