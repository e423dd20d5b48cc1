#pragma once
// Named messages sent to the components of an object ("call the method of that name if it has one").
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

// A list of points carries geometry such as a camera's view corners.
using MessageArg = std::variant<std::monostate, bool, int64_t, double, std::string, std::vector<Vector3>>;

enum class SendMessageOptions : uint8_t { RequireReceiver, DontRequireReceiver };

}  // namespace engine
