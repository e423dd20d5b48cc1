#pragma once
// Conversions of the game-server frame length to and from its 4-byte big-endian form.
#include <array>
#include <cstdint>
#include <span>

class RTCUtility {
 public:
  // The 32-bit signed value as 4 bytes in network order.
  static std::array<uint8_t, 4> ConvertIntToBytes(int32_t value);
  // The first 4 bytes read as a big-endian 32-bit signed value; 0 when fewer than 4 bytes are given.
  static int32_t ConvertBytesToInt(std::span<const uint8_t> bytes);
};
