#pragma once
// What this test process used, from Linux's /proc: the peak resident memory since a reset and the bytes
// all its threads wrote, so a test can bound what a hostile peer made the client hold or write.
#include <cstdint>
#include <fstream>
#include <string>

namespace vtest {

// The line "NAME: VALUE ..." of a /proc file, its first number; 0 when missing.
inline uint64_t ProcField(const char* file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stoull(line.substr(name.size() + 1));
  }
  return 0;
}

// Starts the peak from the current resident size; false when the kernel does not allow it.
inline bool ResetPeakRss() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  return static_cast<bool>(out.flush());
}

inline uint64_t PeakRssBytes() { return ProcField("/proc/self/status", "VmHWM") * 1024; }
inline uint64_t RssBytes() { return ProcField("/proc/self/status", "VmRSS") * 1024; }

// Bytes passed to write calls by every thread so far (files and sockets alike).
inline uint64_t BytesWritten() { return ProcField("/proc/self/io", "wchar"); }

// The growth of the peak resident memory over what was resident when it was made.
class PeakRssGrowth {
 public:
  PeakRssGrowth() : ok_(ResetPeakRss()), base_(RssBytes()) {}
  bool ok() const { return ok_; }
  uint64_t bytes() const {
    const uint64_t peak = PeakRssBytes();
    return peak > base_ ? peak - base_ : 0;
  }

 private:
  bool ok_;
  uint64_t base_;
};

}  // namespace vtest
