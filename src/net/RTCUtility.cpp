/*
 * Packs and unpacks frame lengths by shifting, so the host's byte order does not matter.
 */
#include "net/RTCUtility.h"

std::array<uint8_t, 4> RTCUtility::ConvertIntToBytes(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
          static_cast<uint8_t>(u)};
}

int32_t RTCUtility::ConvertBytesToInt(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return 0;
  // Unsigned widening keeps high bytes out of the sign bit; FF FF FF FE yields -2.
  const uint32_t u = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
                     uint32_t{bytes[3]};
  return static_cast<int32_t>(u);
}
