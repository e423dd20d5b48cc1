#pragma once
// One image entry of a manifest's image line: name, pixel size, transparency, built-in flag, atlas flag.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TexInfo {
 public:
  std::string resName;         // such as "EmojiAtlas.png"
  int32_t width = 0;           // pixels
  int32_t height = 0;          // pixels
  bool isTransparent = false;  // bit 0 of the flags field
  bool isResInside = false;    // bit 1: in the package's built-in resources, not in a bundle
  bool isAtlas = false;        // a sprite atlas whose sprites are registered one by one

  TexInfo() = default;
  TexInfo(std::string resName, int32_t width, int32_t height, bool isTransparent);

  // One entry text "name,width,height,flags,atlas"; none, with the reason in `error`, for fewer than
  // five fields or a field that is not a signed 32-bit decimal.
  static std::optional<TexInfo> FromEntry(std::string_view entry, std::string* error = nullptr);
  // One entry per "|"-separated piece, in order; none when any piece is unreadable (the whole line is).
  static std::optional<std::vector<TexInfo>> Parse(std::string_view text, std::string* error = nullptr);

  // The entry text: resName, width, height, flags, atlas flag (1 or 0), joined by ",".
  std::string ToString() const;
  // The entries' texts joined by "|".
  static std::string ToString(const std::vector<TexInfo>& list);

  // isTransparent + 2 x isResInside.
  int32_t GetFlags() const;
  // Whether `bit` (taken modulo 32) is set in `flags`.
  static bool HasFlag(int32_t flags, int32_t bit);
};
