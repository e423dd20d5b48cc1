#pragma once
// A UI sprite atlas as plain data: one texture name and its named sprites in list order.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One sprite of an atlas: its pixel rectangle in the texture, nine-slice borders and paddings.
struct UISpriteData {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int borderLeft = 0;
  int borderRight = 0;
  int borderTop = 0;
  int borderBottom = 0;
  int paddingLeft = 0;
  int paddingRight = 0;
  int paddingTop = 0;
  int paddingBottom = 0;
};

class UIAtlas {
 public:
  std::string texture;
  std::vector<UISpriteData> sprites;

  // The first sprite of that exact name, or null. The pointer is valid until `sprites` changes.
  const UISpriteData* GetSprite(std::string_view name) const;
};

}  // namespace engine
