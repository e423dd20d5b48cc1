/*
 * Keeps a process-wide count of Init calls and the latest settings, both guarded by one mutex.
 */
#include "platform_bridges/AIHelpSupport.h"

#include <mutex>

#include "foundation/Logger.h"

namespace {

struct Record {
  std::mutex mutex;
  int count = 0;
  std::optional<AIHelpSupport::InitSettings> last;
};

// The record is created on first use, and the language makes that initialisation thread-safe.
Record& State() {
  static Record record;
  return record;
}

}  // namespace

void AIHelpSupport::Init(const std::string& appKey, const std::string& domain, const std::string& appId) {
  {
    // The inner block releases the mutex before logging, so the logger never runs under it.
    Record& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.count;
    s.last = InitSettings{appKey, domain, appId};
  }
  Logger::Log("AIHelp initialised: domain " + domain + ", app " + appId);
}

int AIHelpSupport::InitCount() {
  Record& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.count;
}

std::optional<AIHelpSupport::InitSettings> AIHelpSupport::LastInit() {
  Record& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Returns a copy made under the lock, so a later Init cannot change what the caller holds.
  return s.last;
}

void AIHelpSupport::ResetForTests() {
  Record& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.count = 0;
  s.last.reset();
}
