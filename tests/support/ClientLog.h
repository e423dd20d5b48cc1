#pragma once
// Release builds compile the client's logging facade (Logger) out; the engine log stays. A test whose
// behaviour is itself a client log line starts with VTEST_REQUIRE_CLIENT_LOG() and skips only there.
#include <gtest/gtest.h>

namespace vtest {
#if defined(VANTOR_LOGGER_OFF)
inline constexpr bool kClientLogOn = false;
#else
inline constexpr bool kClientLogOn = true;
#endif
}  // namespace vtest

#define VTEST_REQUIRE_CLIENT_LOG()                                                    \
  do {                                                                                \
    if (!::vtest::kClientLogOn) GTEST_SKIP() << "the client log is compiled out here"; \
  } while (0)
