#pragma once
// The sweep's referee: what call runs now, a time limit on it (a watchdog thread), a cap on what it may
// allocate (the sanitizer's allocation hooks, where the build has them), and a note naming the call when
// the process dies of a sanitizer report or a signal. A breach ends the process with that note.
#include <cstddef>
#include <string>
#include <string_view>

namespace sweep {

struct Limits {
  double secondsPerCall = 3.0;
  size_t bytesPerCall = size_t{512} << 20;
};

// Starts the watchdog and installs the hooks; once per process.
void Install(const Limits& limits);
// True when allocations are counted (sanitizer builds).
bool CountsAllocations();

// Brackets one call; `what` names the member and its arguments. Calls nest: only the outermost is timed
// and capped, the innermost named.
void Begin(std::string_view what);
void End();

// The name given to the last Begin.
std::string Last();

// The slowest calls seen so far, one per line, slowest first.
std::string Slowest(size_t count);

}  // namespace sweep
