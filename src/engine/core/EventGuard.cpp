#include "engine/core/EventGuard.h"

#include <exception>
#include <string>

#include "engine/core/Object.h"
#include "engine/log/Log.h"

namespace engine::detail {

std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown exception";
}

void LogEventException(const Object* where, std::string_view event) noexcept {
  try {
    const std::string what = CurrentExceptionText();
    std::string line(event);
    if (where != nullptr) line += " of '" + where->name() + "'";
    Log::Exception(line + " failed: " + what);
  } catch (...) {
    // Logging itself failed (out of memory): the event is dropped all the same.
  }
}

}  // namespace engine::detail
