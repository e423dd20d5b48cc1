#pragma once
// Raw bytes handed from the scripts to client operations; copies share the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace Vantor {

class StringBytes {
 public:
  StringBytes() = default;
  // Takes the bytes once; every copy of this holder then refers to them.
  explicit StringBytes(std::vector<uint8_t> data)
      : bytes(std::make_shared<const std::vector<uint8_t>>(std::move(data))) {}
  explicit StringBytes(std::string_view data)
      : StringBytes(std::vector<uint8_t>(data.begin(), data.end())) {}
  explicit StringBytes(std::shared_ptr<const std::vector<uint8_t>> data) : bytes(std::move(data)) {}

  // Null when the holder carries no byte array at all.
  std::shared_ptr<const std::vector<uint8_t>> bytes;

  bool IsNull() const { return bytes == nullptr; }
  size_t Size() const { return bytes ? bytes->size() : 0; }
  // The bytes, or an empty view when there are none.
  std::span<const uint8_t> View() const {
    return bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>();
  }
};

}  // namespace Vantor
