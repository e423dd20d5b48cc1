/*
 * Holds the size and sampling settings shared by RenderTexture and Texture2D, which derive from
 * it. The size has no public setter here; subclasses write it together with the pixels it
 * describes.
 */
#pragma once
// Base of the textures: size, sampling filter and wrap mode (kept as values; nothing samples here).
#include <cstdint>

#include "engine/assets/Asset.h"

namespace engine {

enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };
enum class TextureWrapMode : uint8_t { Repeat, Clamp, Mirror, MirrorOnce };

class Texture : public Asset {
 public:
  VANTOR_ASSET_CLASS(Texture, Asset)

  Texture() = default;
  explicit Texture(std::string name) : Asset(std::move(name)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filterMode_; }
  void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
  TextureWrapMode wrapMode() const { return wrapMode_; }
  void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
  int anisoLevel() const { return anisoLevel_; }
  void SetAnisoLevel(int level) { anisoLevel_ = level; }

 protected:
  // Starts at 0 x 0, an empty texture. Both subclasses keep these from going negative, and their
  // pixel indexing relies on that.
  int width_ = 0;
  int height_ = 0;

 private:
  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
  int anisoLevel_ = 1;
};

}  // namespace engine
