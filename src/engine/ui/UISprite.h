#pragma once
// A widget that draws one sprite of an atlas, whole (simple) or nine-sliced by the sprite's borders.
#include <memory>
#include <string>

#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class UISprite : public UIWidget {
 public:
  enum class Type : uint8_t { Simple, Sliced };

  UISprite() = default;
  ~UISprite() override = default;

  Type type() const { return type_; }
  void SetType(Type type) { type_ = type; }

  // Shared with whoever loaded it; any holder may hand out an aliasing pointer to its atlas data.
  const std::shared_ptr<const UIAtlas>& atlas() const { return atlas_; }
  void SetAtlas(std::shared_ptr<const UIAtlas> atlas) { atlas_ = std::move(atlas); }
  const std::string& spriteName() const { return spriteName_; }
  void SetSpriteName(std::string name) { spriteName_ = std::move(name); }

  // The atlas's sprite of that name, or null. Valid until the atlas changes.
  const UISpriteData* GetAtlasSprite() const;
  bool isValid() const { return GetAtlasSprite() != nullptr; }
  bool hasBorder() const;
  // Quads the sprite would draw: 0 without a sprite, 9 when sliced with borders, else 1.
  int quadCount() const;

  // Sizes the widget to the sprite's pixels including paddings; a sliced sprite with borders keeps
  // its size, since it stretches by design.
  void MakePixelPerfect();

  // Fields of UIWidget and "atlas" (atlas asset reference), "spriteName", "type" (0 simple, 1 sliced).
  void ReadSavedFields(const SavedFields& fields) override;

 private:
  Type type_ = Type::Simple;
  std::shared_ptr<const UIAtlas> atlas_;
  std::string spriteName_;
};

}  // namespace engine
