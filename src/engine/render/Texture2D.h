#pragma once
// A texture with RGBA32 pixels in memory; row 0 is the bottom row, as texture coordinates count.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

enum class TextureFormat : uint8_t { RGBA32, ARGB32, RGB24, Alpha8 };

class Texture2D : public Texture {
 public:
  VANTOR_ASSET_CLASS(Texture2D, Texture)

  // Largest side and pixel count a texture may take (a decoded image bigger than this is refused).
  static constexpr int kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = int64_t(1) << 26;

  Texture2D() = default;
  // Sizes outside 0..kMaxSide are refused with a log line and give an empty texture.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);

  TextureFormat format() const { return format_; }

  const std::vector<Color32>& GetPixels32() const { return pixels_; }
  // Refused with a log line unless there are exactly width x height colours.
  bool SetPixels32(std::span<const Color32> pixels);
  // Coordinates outside the texture are wrapped or clamped by the wrap mode.
  Color GetPixel(int x, int y) const;
  Color32 GetPixel32(int x, int y) const;
  // Ignored outside the texture.
  void SetPixel(int x, int y, const Color& color);
  // New size with cleared (transparent black) pixels; false for a size outside the limits.
  bool Resize(int width, int height);
  // Copies the pixels of `source` (pixels from the bottom-left, rounded to whole ones) in the active render
  // target (null: the screen) into this texture with their bottom-left at (destX, destY). What lies outside
  // the target or the texture is skipped with a log line. Apply uploads the result.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);
  // Hands the pixels to the renderer; here it counts the uploads.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  int uploadCount() const { return uploadCount_; }

  // Replaces size and pixels with a decoded PNG image. On failure the texture stays as it was and the
  // reason goes to `error` when given (the caller reports it), else to the log.
  bool LoadImage(std::span<const uint8_t> png, std::string* error = nullptr);

 private:
  int Wrap(int v, int size) const;

  TextureFormat format_ = TextureFormat::RGBA32;
  std::vector<Color32> pixels_;
  int uploadCount_ = 0;
};

}  // namespace engine
