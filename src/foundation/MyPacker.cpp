/*
 * Decodes packed floats into numbers and vectors, with every element read through FloatAt. Each
 * method works out its whole item count first, which keeps the reads inside the view. Overloads
 * that take a list append to it and leave earlier entries in place; the returning ones start from
 * an empty list.
 */
#include "foundation/MyPacker.h"

#include <bit>
#include <span>

#include "engine/math/Mathf.h"

namespace Vantor {
namespace {

float FloatAt(std::span<const uint8_t> bytes, size_t offset) {
  // Assembling by shifts makes the result independent of the host's byte order and of alignment.
  // The caller guarantees four bytes from offset. The casts come before the shifts because a byte
  // would otherwise promote to signed int.
  const uint32_t bits = static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
                        (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
                        (static_cast<uint32_t>(bytes[offset + 3]) << 24);
  return std::bit_cast<float>(bits);
}

}  // namespace

std::vector<float> MyPacker::UnpackToFloats(const StringBytes& bytes) {
  const auto data = bytes.View();
  // Ten bytes give two floats, and the last two bytes are not read.
  std::vector<float> list(data.size() / 4);
  for (size_t i = 0; i < list.size(); ++i) list[i] = FloatAt(data, i * 4);
  return list;
}

std::vector<int32_t> MyPacker::UnpackToInts(const StringBytes& bytes) {
  std::vector<int32_t> list;
  UnpackToInts(bytes, list);
  return list;
}

void MyPacker::UnpackToInts(const StringBytes& bytes, std::vector<int32_t>& list) {
  const auto data = bytes.View();
  const size_t count = data.size() / 4;
  for (size_t i = 0; i < count; ++i) list.push_back(engine::Mathf::SaturatingToInt(FloatAt(data, i * 4)));
}

std::vector<engine::Vector3> MyPacker::UnpackToVector3s(const StringBytes& bytes) {
  std::vector<engine::Vector3> list;
  UnpackToVector3s(bytes, list);
  return list;
}

void MyPacker::UnpackToVector3s(const StringBytes& bytes, std::vector<engine::Vector3>& list) {
  const auto data = bytes.View();
  // Three floats of four bytes each make one vector, so 30 bytes give two.
  const size_t count = data.size() / 12;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = i * 12;
    list.emplace_back(FloatAt(data, at), FloatAt(data, at + 4), FloatAt(data, at + 8));
  }
}

void MyPacker::UnpackToVector2s(const StringBytes& bytes, std::vector<engine::Vector2>& list) {
  const auto data = bytes.View();
  const size_t count = data.size() / 8;
  for (size_t i = 0; i < count; ++i) list.emplace_back(FloatAt(data, i * 8), FloatAt(data, i * 8 + 4));
}

}  // namespace Vantor
