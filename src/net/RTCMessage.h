#pragma once
// One game-server message body as bytes, with a text view that maps each byte to one UTF-16 unit.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/StringBytes.h"

class RTCMessage {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  RTCMessage() = default;
  // Keeps the array by reference: copies of the message and of the holder share it.
  explicit RTCMessage(Bytes content) : Content(std::move(content)) {}
  explicit RTCMessage(const Vantor::StringBytes& bytes) : Content(bytes.bytes) {}
  explicit RTCMessage(std::vector<uint8_t> content)
      : Content(std::make_shared<const std::vector<uint8_t>>(std::move(content))) {}
  // Each UTF-16 unit becomes one byte holding its low 8 bits.
  explicit RTCMessage(std::u16string_view text) : RTCMessage(Convert(text)) {}

  // The body; null for a message without bytes (such a message is never sent).
  Bytes Content;

  // Each byte widened to the UTF-16 unit of the same value.
  std::u16string String() const;
  std::span<const uint8_t> View() const {
    return Content ? std::span<const uint8_t>(*Content) : std::span<const uint8_t>();
  }

  static std::vector<uint8_t> Convert(std::u16string_view text);
  static std::u16string Convert(std::span<const uint8_t> bytes);
};
