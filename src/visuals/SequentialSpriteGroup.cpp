/*
 * Keeps several frame lists and hands the one at the current group index to the sprite.
 */
#include "visuals/SequentialSpriteGroup.h"

void SequentialSpriteGroup::Initiate(const std::vector<std::string>& imageNames, int32_t listCount) {
  Initiate2(ImageResGroup(imageNames, listCount));
}

void SequentialSpriteGroup::Initiate2(const ImageResGroup& group) {
  frameLists = group.Res;
  SequentialSprite* s = sprite.get();
  if (s == nullptr) return;
  // The current list may be missing from a smaller group: the sprite then has no frames.
  s->SetFrames(groupIndex >= 0 && static_cast<size_t>(groupIndex) < frameLists.size()
                   ? frameLists[static_cast<size_t>(groupIndex)]
                   : std::vector<std::shared_ptr<ImageRes>>());
  // Comes after SetFrames because it shows frame 0 of the list the sprite then holds.
  s->ResetToFirstFrame();
}

void SequentialSpriteGroup::SetGroup(int32_t index) {
  if (index < 0 || index == groupIndex || static_cast<size_t>(index) >= frameLists.size()) return;
  groupIndex = index;
  // The frame index and playing state carry over. Without a sprite the index is still remembered
  // for the next Initiate2.
  if (SequentialSprite* s = sprite.get()) s->SetFrames(frameLists[static_cast<size_t>(index)]);
}
