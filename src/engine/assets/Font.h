#pragma once
// A font as a named record: its name and the bytes of its file (nothing rasterises glyphs here).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class Font : public Asset {
 public:
  VANTOR_ASSET_CLASS(Font, Asset)

  explicit Font(std::string name, std::vector<uint8_t> data = {}) : Asset(std::move(name)), data_(std::move(data)) {}

  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

}  // namespace engine
