/*
 * Looks up a symbol's sprite by name and keeps a copy with the texture name, or clears both.
 */
#include "engine/ui/BMSymbol.h"

namespace engine {

bool BMSymbol::Validate(const UIAtlas& atlas) {
  const UISpriteData* sprite = atlas.GetSprite(spriteName);
  if (sprite == nullptr) {
    sprite_.reset();
    texture_.clear();
    return false;
  }
  sprite_ = *sprite;
  texture_ = atlas.texture;
  return true;
}

}  // namespace engine
