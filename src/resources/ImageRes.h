#pragma once
// One registered image or atlas sprite: its texture id, UV rectangle and quads, pixel sizes and paddings.
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/UIAtlas.h"

class ImageRes {
 public:
  // Four corners in the order bottom-left, bottom-right, top-left, top-right.
  using Quad = std::array<engine::Vector2, 4>;

  // With a sprite record the entry is that sprite of the atlas image `resName`; without one it is the
  // whole image. Entries of one resource name (ASCII case ignored) share one texture id for the run.
  ImageRes(std::string resName, int32_t wholeWidth, int32_t wholeHeight, bool isTransparent, bool isResInside,
           std::optional<engine::UISpriteData> sprite = std::nullopt);

  std::string resName;                      // the image, or for a sprite the atlas image
  std::optional<std::string> atlasResName;  // the sprite's name; none for a whole image
  int32_t wholeWidth = 0;                   // pixels of the whole texture
  int32_t wholeHeight = 0;
  bool isTransparent = false;
  bool isResInside = false;
  int32_t textureId = 0;
  std::optional<engine::UISpriteData> spriteData;  // pixel rectangle with y counted down from the top edge
  // UV rectangle, origin bottom-left; 0, 0, 1, 1 for a whole image.
  float U = 0.0f;
  float V = 0.0f;
  float UWidth = 1.0f;
  float VHeight = 1.0f;

  float URight() const { return U + UWidth; }
  float VBottom() const { return V + VHeight; }

  // The cached quad, built on first use: mirrored horizontally for flipX, vertically for flipY.
  // Shared by every caller and never written after it is built.
  const Quad& GetUV(bool flipX, bool flipY) const;

  // Trimmed sprite size, or the whole size for a whole image.
  int32_t width() const;
  int32_t height() const;
  // Untrimmed size: the sprite plus its paddings.
  int32_t OriginWidth() const;
  int32_t OriginHeight() const;
  int32_t PaddingLeft() const;
  int32_t PaddingRight() const;
  int32_t PaddingTop() const;
  int32_t PaddingBottom() const;
  // (left - right) / 2 and (bottom - top) / 2 paddings.
  float OffsetX() const;
  float OffsetY() const;
  // `resName` up to its first "." + ".prefab": the template that carries the atlas. None for a name
  // without a dot.
  const std::optional<std::string>& PrefabName() const;

  // The registered entry of each name (none where a name is not registered), through the lookup the
  // registry's owner installs; all none while there is none.
  using Lookup = std::function<std::shared_ptr<ImageRes>(std::string_view name)>;
  static void SetLookup(Lookup lookup);
  static std::vector<std::shared_ptr<ImageRes>> Get(const std::vector<std::string>& names);
  static std::shared_ptr<ImageRes> Find(std::string_view name);

 private:
  mutable std::array<std::optional<Quad>, 4> quads_;
  mutable std::optional<std::optional<std::string>> prefabName_;
};
