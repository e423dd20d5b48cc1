#pragma once
// Frame lists of registered images for scripts: the names cut into `Groups` lists of `Frames` entries.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/ImageRes.h"

class ImageResGroup {
 public:
  // Most lists a group holds; each is a vector of its own even when empty.
  static constexpr int32_t kMaxGroups = 4096;
  // `groupCount` (0 to kMaxGroups, else logged and empty) lists of (names / groupCount) entries each, consecutive in name order; names beyond
  // groupCount x that size are left out; a name that is not registered leaves an empty entry.
  ImageResGroup(const std::vector<std::string>& names, int32_t groupCount);

  int32_t Groups = 0;
  int32_t Frames = 0;  // size of the first list; 0 without lists
  std::vector<std::vector<std::shared_ptr<ImageRes>>> Res;
};
