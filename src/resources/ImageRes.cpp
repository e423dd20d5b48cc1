/*
 * Turns the description of an image or atlas sprite into texture coordinates, sizes and paddings,
 * and finds registered entries by name. The constructor settles the texture id and UV rectangle;
 * quads and the prefab name are filled in on first request from the fields as they stand then.
 * Texture ids and the lookup function are process-wide state without locking. Lookups yield null
 * until SetLookup has installed a function.
 */
#include "resources/ImageRes.h"

#include <unordered_map>

#include "engine/assets/AsciiFold.h"

namespace {

struct TextureIds {
  int32_t next = 0;
  std::unordered_map<std::string, int32_t, engine::AsciiFoldHash, engine::AsciiFoldEqual> ids;
};

// Never reset: ids count up through the whole run.
TextureIds& Ids() {
  static auto* ids = new TextureIds();
  return *ids;
}

ImageRes::Lookup& LookupFn() {
  static auto* lookup = new ImageRes::Lookup();
  return *lookup;
}

// A new name takes the next id, and a spelling that differs only in ASCII case gets the same one
// back: "Hero.png" gives 0, "HERO.PNG" gives 0 again, and the next new name gives 1.
int32_t TextureIdOf(const std::string& resName) {
  TextureIds& t = Ids();
  auto it = t.ids.find(std::string_view(resName));
  if (it != t.ids.end()) return it->second;
  const int32_t id = t.next++;
  t.ids.emplace(resName, id);
  return id;
}

}  // namespace

ImageRes::ImageRes(std::string name, int32_t width, int32_t height, bool transparent, bool inside,
                   std::optional<engine::UISpriteData> sprite)
    : resName(std::move(name)),
      wholeWidth(width),
      wholeHeight(height),
      isTransparent(transparent),
      isResInside(inside),
      spriteData(std::move(sprite)) {
  textureId = TextureIdOf(resName);
  if (!spriteData) return;
  atlasResName = spriteData->name;
  const auto x = static_cast<float>(spriteData->x);
  const auto y = static_cast<float>(spriteData->y);
  const auto w = static_cast<float>(spriteData->width);
  const auto h = static_cast<float>(spriteData->height);
  if (wholeWidth != 0 && wholeHeight != 0) {
    const auto W = static_cast<float>(wholeWidth);
    const auto H = static_cast<float>(wholeHeight);
    U = x / W;
    UWidth = w / W;
    // Sprite y counts down while V counts up, so V comes from the sprite's lower edge. On a
    // 256x128 texture, x=64, y=32, width=64, height=32 give U=0.25, UWidth=0.25, V=1-64/128=0.5
    // and VHeight=0.25.
    V = 1.0f - (y + h) / H;
    VHeight = h / H;
  } else {
    // Without both texture dimensions there is nothing to divide by, so the fields hold plain
    // pixel values, with y still counted from the top.
    U = x;
    V = y;
    UWidth = w;
    VHeight = h;
  }
}

const ImageRes::Quad& ImageRes::GetUV(bool flipX, bool flipY) const {
  // Slot 0 is unflipped, 1 is flipX, 2 is flipY and 3 is both.
  const size_t slot = (flipX ? 1u : 0u) + (flipY ? 2u : 0u);
  std::optional<Quad>& quad = quads_[slot];
  if (!quad) {
    const float l = U, r = URight(), b = V, t = V + VHeight;
    const float x0 = flipX ? r : l, x1 = flipX ? l : r;
    const float y0 = flipY ? t : b, y1 = flipY ? b : t;
    quad = Quad{engine::Vector2(x0, y0), engine::Vector2(x1, y0), engine::Vector2(x0, y1), engine::Vector2(x1, y1)};
  }
  return *quad;
}

int32_t ImageRes::width() const { return spriteData ? spriteData->width : wholeWidth; }
int32_t ImageRes::height() const { return spriteData ? spriteData->height : wholeHeight; }

int32_t ImageRes::OriginWidth() const {
  return spriteData ? spriteData->width + spriteData->paddingLeft + spriteData->paddingRight : wholeWidth;
}
int32_t ImageRes::OriginHeight() const {
  return spriteData ? spriteData->height + spriteData->paddingTop + spriteData->paddingBottom : wholeHeight;
}

int32_t ImageRes::PaddingLeft() const { return spriteData ? spriteData->paddingLeft : 0; }
int32_t ImageRes::PaddingRight() const { return spriteData ? spriteData->paddingRight : 0; }
int32_t ImageRes::PaddingTop() const { return spriteData ? spriteData->paddingTop : 0; }
int32_t ImageRes::PaddingBottom() const { return spriteData ? spriteData->paddingBottom : 0; }

// Shift of the trimmed sprite's centre from the untrimmed centre: paddings of 10 left and 4 right
// give 3 pixels to the right.
float ImageRes::OffsetX() const {
  return spriteData ? static_cast<float>(spriteData->paddingLeft - spriteData->paddingRight) * 0.5f : 0.0f;
}
float ImageRes::OffsetY() const {
  return spriteData ? static_cast<float>(spriteData->paddingBottom - spriteData->paddingTop) * 0.5f : 0.0f;
}

const std::optional<std::string>& ImageRes::PrefabName() const {
  // The outer optional records that the name was computed, the inner one whether it had a dot, so
  // a dotless name is also searched only once. "ui.main.png" gives "ui.prefab".
  if (!prefabName_) {
    const size_t dot = resName.find('.');
    prefabName_.emplace(dot == std::string::npos ? std::nullopt
                                                 : std::optional<std::string>(resName.substr(0, dot) + ".prefab"));
  }
  return *prefabName_;
}

void ImageRes::SetLookup(Lookup lookup) { LookupFn() = std::move(lookup); }

std::shared_ptr<ImageRes> ImageRes::Find(std::string_view name) {
  const Lookup& lookup = LookupFn();
  return lookup ? lookup(name) : nullptr;
}

std::vector<std::shared_ptr<ImageRes>> ImageRes::Get(const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<ImageRes>> out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back(Find(name));
  return out;
}
