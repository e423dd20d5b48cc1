#pragma once
// Runs one engine event of a component so that an exception from it is logged and goes no further: the
// frame loop, the object's event bookkeeping and the other components carry on as if the event returned.
#include <string>
#include <string_view>

namespace engine {

class Object;

namespace detail {

// The text of the exception being handled ("unknown exception" for one that is no std::exception). Call
// inside a catch block.
std::string CurrentExceptionText();

// Logs the exception being handled, naming the event and the object. Call inside a catch block.
void LogEventException(const Object* where, std::string_view event) noexcept;

template <class F>
void GuardEvent(const Object* where, std::string_view event, F&& f) noexcept {
  try {
    f();
  } catch (...) {
    LogEventException(where, event);
  }
}

}  // namespace detail
}  // namespace engine
