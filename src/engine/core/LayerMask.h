#pragma once
// The 32 render layers and their names.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed layer or one out of range.
  static std::string LayerToName(int layer);
  // Project set-up: names a user layer (8..31); the built-in ones are fixed.
  static bool SetLayerName(int layer, std::string name);
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
