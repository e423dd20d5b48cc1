#pragma once
// Several equally long frame lists for one frame-sequence sprite (one per direction, say), switched by index.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "resources/ImageResGroup.h"
#include "visuals/SequentialSprite.h"

class SequentialSpriteGroup : public engine::Behaviour {
 public:
  SequentialSprite* Sprite() const { return sprite.get(); }
  void SetSprite(SequentialSprite* value) { sprite = value; }

  // The names cut into `listCount` consecutive lists of equal length.
  void Initiate(const std::vector<std::string>& imageNames, int32_t listCount);
  // Takes the group's lists; the sprite shows frame 0 of the current list, not playing.
  void Initiate2(const ImageResGroup& group);
  // Switches the sprite to another list, keeping its frame index, progress and playing state.
  void SetGroup(int32_t index);
  int32_t GroupIndex() const { return groupIndex; }
  const std::vector<std::vector<std::shared_ptr<ImageRes>>>& FrameLists() const { return frameLists; }

 private:
  engine::Ref<SequentialSprite> sprite;
  std::vector<std::vector<std::shared_ptr<ImageRes>>> frameLists;
  int32_t groupIndex = 0;
};
