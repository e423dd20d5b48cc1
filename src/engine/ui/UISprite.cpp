/*
 * Resolves the sprite by name in the shared atlas on each query instead of caching it, so a new
 * atlas or name takes effect at once. Validity, borders, quad count and pixel size all rest on
 * that lookup and treat a missing atlas, an empty name or an unknown name as no sprite.
 */
#include "engine/ui/UISprite.h"

#include "engine/assets/AtlasAsset.h"
#include "engine/assets/SavedFields.h"

namespace engine {

const UISpriteData* UISprite::GetAtlasSprite() const {
  return atlas_ != nullptr && !spriteName_.empty() ? atlas_->GetSprite(spriteName_) : nullptr;
}

bool UISprite::hasBorder() const {
  const UISpriteData* sprite = GetAtlasSprite();
  return sprite != nullptr &&
         (sprite->borderLeft != 0 || sprite->borderRight != 0 || sprite->borderTop != 0 || sprite->borderBottom != 0);
}

int UISprite::quadCount() const {
  if (!isValid()) return 0;
  return type_ == Type::Sliced && hasBorder() ? 9 : 1;
}

void UISprite::MakePixelPerfect() {
  const UISpriteData* sprite = GetAtlasSprite();
  if (sprite == nullptr || (type_ == Type::Sliced && hasBorder())) return;
  // The paddings count too: a sprite 60 wide with 2 on either side makes the widget 64 wide.
  SetDimensions(sprite->width + sprite->paddingLeft + sprite->paddingRight,
                sprite->height + sprite->paddingTop + sprite->paddingBottom);
}

void UISprite::ReadSavedFields(const SavedFields& fields) {
  UIWidget::ReadSavedFields(fields);
  if (fields.Has("atlas")) {
    // The sprite shares the loaded atlas asset's data rather than copying it.
    const auto asset = fields.GetAsset<AtlasAsset>("atlas");
    // The pointer aims at the atlas data but shares ownership of the whole asset, keeping it alive
    // while the sprite holds it. A field that is present but yields no asset clears the atlas; an
    // absent field keeps it.
    atlas_ = asset != nullptr ? std::shared_ptr<const UIAtlas>(asset, &asset->atlas()) : nullptr;
  }
  spriteName_ = fields.GetString("spriteName", spriteName_);
  const int type = fields.GetInt("type", static_cast<int>(type_));
  if (type == 0 || type == 1) type_ = static_cast<Type>(type);
}

}  // namespace engine
