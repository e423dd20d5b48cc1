/*
 * Draws download progress either as one terminal line rewritten in place or as occasional plain
 * lines. Each frame AddRateSample may add bytes and rate to a view, Render turns the view into
 * text, and Show decides whether that text is worth writing. The output file and the flag for a
 * standing live line sit in a mutex-guarded block shared with the log wrapper, since log lines can
 * come from other threads.
 */
#include "app/ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace {

// Back to the first column, then erase to the end of the line.
constexpr const char* kEraseLine = "\r\x1b[K";
constexpr size_t kDefaultColumns = 80;
constexpr double kMinRateSpan = 0.5;

// Code points, which is what a terminal shows for the texts here (no wide or combining forms counted).
size_t Width(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes of "é"
    // count as one.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The first `width` code points.
std::string Cut(const std::string& text, size_t width) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Stops only at the first byte of a code point, so a multi-byte character is never split.
      if (seen == width) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

// Line ends and other control characters would break the one line.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

}  // namespace

// One decimal below 10, none from there on: 1536 gives "1.5 KiB" and 20480 gives "20 KiB". Beyond
// the last unit the number just grows.
std::string ProgressLine::FormatBytes(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  return text;
}

std::string ProgressLine::Render(const ProgressView& view, size_t columns) {
  // The bar's fractions are floats: 0.9f must read as 90%, not 89%.
  constexpr double kSlack = 1e-4;
  // NaN and infinities show as an empty bar; clamping alone would let NaN through to the integer
  // casts.
  const double fraction = std::isfinite(view.fraction) ? std::clamp(static_cast<double>(view.fraction), 0.0, 1.0) : 0.0;
  const size_t filled =
      std::min(kBarCells, static_cast<size_t>(std::floor(fraction * static_cast<double>(kBarCells) + kSlack)));
  std::string tail = " [" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] " +
                     std::to_string(std::min(100, static_cast<int>(std::floor(fraction * 100.0 + kSlack)))) + "%";
  if (view.bytes) tail += "  " + FormatBytes(*view.bytes);
  if (view.bytes && view.bytesPerSecond && std::isfinite(*view.bytesPerSecond) && *view.bytesPerSecond >= 0) {
    tail += " at " + FormatBytes(static_cast<uint64_t>(*view.bytesPerSecond)) + "/s";
  }
  std::string status = OneLine(view.status);
  if (columns == 0) return status + tail;
  // The last column stays free: a line that fills it wraps on some terminals.
  const size_t room = columns - 1;
  if (Width(tail) >= room) return Cut(status + tail, room);
  // The status gives way before the numbers. With 80 columns and a 27-wide tail (bar and "50%"),
  // 52 columns remain, so a 60-wide status is cut to 49 plus "...".
  const size_t statusRoom = room - Width(tail);
  if (Width(status) > statusRoom) status = statusRoom >= 3 ? Cut(status, statusRoom - 3) + "..." : Cut(status, statusRoom);
  return status + tail;
}

ProgressLine::ProgressLine(std::FILE* out, bool live, size_t columns)
    : shared_(std::make_shared<Shared>()), live_(live), columns_(columns) {
  shared_->out = out;
}

// The wrapper goes first, so that the engine log stops using this line before its last erase.
ProgressLine::~ProgressLine() {
  if (wrapped_) engine::Log::SetConsoleWrapper(nullptr);
  Clear();
}

size_t ProgressLine::Columns() const {
  if (columns_ > 0) return columns_;
  winsize size{};
  if (::ioctl(::fileno(shared_->out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

void ProgressLine::Show(const std::optional<ProgressView>& view, double now) {
  // Forgetting everything makes the next screen draw at once and count its bytes from zero.
  if (!view) {
    Clear();
    lastStatus_.clear();
    lastDrawn_.clear();
    firstBytes_.reset();
    samples_.clear();
    return;
  }
  const std::string text = Render(*view, live_ ? Columns() : 0);
  const bool statusChanged = view->status != lastStatus_ || lastDrawn_.empty();
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (live_) {
    // After other output has erased the line, `shown` is false and it is redrawn even if the text
    // is the same.
    if (shared_->shown && (text == lastDrawn_ || (!statusChanged && now - lastDrawTime_ < kLiveInterval))) return;
    // Overwriting first and erasing only the leftover tail avoids a blank moment between redraws.
    std::fprintf(shared_->out, "\r%s\x1b[K", text.c_str());
    std::fflush(shared_->out);
    shared_->shown = true;
  } else {
    if (text == lastDrawn_ || (!statusChanged && now - lastDrawTime_ < kPlainInterval)) return;
    std::fprintf(shared_->out, "[progress] %s\n", text.c_str());
    std::fflush(shared_->out);
  }
  lastDrawn_ = text;
  lastStatus_ = view->status;
  lastDrawTime_ = now;
}

void ProgressLine::Clear() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (!shared_->shown) return;
  std::fputs(kEraseLine, shared_->out);
  std::fflush(shared_->out);
  shared_->shown = false;
}

void ProgressLine::AddRateSample(ProgressView& view, uint64_t totalBytes, double now) {
  // A total below the first one means the counter was started over, so the baseline is taken
  // again.
  if (!firstBytes_ || totalBytes < *firstBytes_) {
    firstBytes_ = totalBytes;
    samples_.clear();
  }
  samples_.emplace_back(now, totalBytes);
  while (samples_.size() > 2 && now - samples_.front().first > kRateWindow) samples_.pop_front();
  view.bytes = totalBytes - *firstBytes_;
  const double span = now - samples_.front().first;
  // Shorter spans give no rate, as it would jump about. From 1,000,000 bytes at 10 s to 3,000,000
  // at 12 s the rate is 1,000,000 per second.
  if (span >= kMinRateSpan) view.bytesPerSecond = static_cast<double>(totalBytes - samples_.front().second) / span;
}

void ProgressLine::WrapEngineLog() {
  if (!live_) return;
  wrapped_ = true;
  // The lambda owns a share of the block, so a late call never meets a destroyed mutex. The lock
  // is held during print() to keep Show from drawing in between; print() must therefore not call
  // Show or Clear, as the mutex is not recursive.
  engine::Log::SetConsoleWrapper([shared = shared_](const std::function<void()>& print) {
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->shown) {
      std::fputs(kEraseLine, shared->out);
      std::fflush(shared->out);
      shared->shown = false;
    }
    print();
  });
}
