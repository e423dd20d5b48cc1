#include "engine/core/EventGuard.h"

#include <exception>
#include <string>

#include "engine/core/Object.h"
#include "engine/log/Log.h"

namespace engine::detail {

void LogEventException(const Object* where, std::string_view event) noexcept {
  try {
    std::string what = "unknown exception";
    try {
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::string line(event);
    if (where != nullptr) line += " of '" + where->name() + "'";
    Log::Exception(line + " failed: " + what);
  } catch (...) {
    // Logging itself failed (out of memory): the event is dropped all the same.
  }
}

}  // namespace engine::detail
