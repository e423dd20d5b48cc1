#pragma once
// Readers of packed number arrays from the scripts: consecutive little-endian 32-bit floats, no header.
//
// The item count is the byte count divided by the item size, rounded down; trailing bytes are
// ignored. Integers travel as floats and are truncated toward zero; NaN reads as 0 and values
// beyond the 32-bit range saturate to its limits. Pure functions, safe on any thread.
#include <cstdint>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "foundation/StringBytes.h"

namespace Vantor {

class MyPacker {
 public:
  static std::vector<float> UnpackToFloats(const StringBytes& bytes);
  static std::vector<int32_t> UnpackToInts(const StringBytes& bytes);
  static void UnpackToInts(const StringBytes& bytes, std::vector<int32_t>& list);
  static std::vector<engine::Vector3> UnpackToVector3s(const StringBytes& bytes);
  static void UnpackToVector3s(const StringBytes& bytes, std::vector<engine::Vector3>& list);
  static void UnpackToVector2s(const StringBytes& bytes, std::vector<engine::Vector2>& list);
};

}  // namespace Vantor
