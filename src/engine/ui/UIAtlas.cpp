/*
 * Finds sprites by a linear search, so among duplicate names the first wins.
 */
#include "engine/ui/UIAtlas.h"

namespace engine {

const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  for (const UISpriteData& sprite : sprites) {
    if (sprite.name == name) return &sprite;
  }
  return nullptr;
}

}  // namespace engine
