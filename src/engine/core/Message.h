#pragma once
// Named messages sent to the components of an object ("call the method of that name if it has one").
#include <cstdint>
#include <string>
#include <variant>

namespace engine {

using MessageArg = std::variant<std::monostate, bool, int64_t, double, std::string>;

enum class SendMessageOptions : uint8_t { RequireReceiver, DontRequireReceiver };

}  // namespace engine
