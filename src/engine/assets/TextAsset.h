#pragma once
// A text or binary entry of a bundle: its bytes, and the same bytes read as UTF-8 text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class TextAsset : public Asset {
 public:
  VANTOR_ASSET_CLASS(TextAsset, Asset)

  explicit TextAsset(std::string bytes) : bytes_(std::move(bytes)) {}

  // The text without a leading UTF-8 byte-order mark.
  std::string_view text() const;
  std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()}; }
  const std::string& data() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace engine
