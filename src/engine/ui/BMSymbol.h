#pragma once
// A bitmap-font symbol: a character sequence drawn as one sprite of an atlas, at a scale.
#include <optional>
#include <string>

#include "engine/ui/UIAtlas.h"

namespace engine {

class BMSymbol {
 public:
  std::string sequence;
  std::string spriteName;
  float scale = 1.0f;

  // Binds the symbol to the atlas sprite named `spriteName` (a copy of its data, so the
  // symbol stays usable when the atlas changes) and answers whether that sprite exists.
  // A failed validation unbinds the symbol.
  bool Validate(const UIAtlas& atlas);

  bool IsValid() const { return sprite_.has_value(); }
  // The bound sprite, or null before a successful validation.
  const UISpriteData* Sprite() const { return sprite_ ? &*sprite_ : nullptr; }
  // Texture of the atlas the symbol was bound against (empty when unbound).
  const std::string& Texture() const { return texture_; }

 private:
  std::optional<UISpriteData> sprite_;
  std::string texture_;
};

}  // namespace engine
