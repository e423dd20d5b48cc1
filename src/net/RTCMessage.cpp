/*
 * Converts between bytes and UTF-16 units one for one, so bytes survive a round trip.
 */
#include "net/RTCMessage.h"

std::u16string RTCMessage::String() const { return Convert(View()); }

std::vector<uint8_t> RTCMessage::Convert(std::u16string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size());
  // The high byte is lost: 0x4E2D becomes 0x2D.
  for (char16_t unit : text) out.push_back(static_cast<uint8_t>(unit & 0xFF));
  return out;
}

std::u16string RTCMessage::Convert(std::span<const uint8_t> bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (uint8_t b : bytes) out.push_back(static_cast<char16_t>(b));
  return out;
}
