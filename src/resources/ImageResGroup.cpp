/*
 * Cuts a flat name list into equal consecutive runs and resolves the names through ImageRes::Find
 * at construction, so images registered later do not fill the empty entries.
 */
#include "resources/ImageResGroup.h"

#include "foundation/Logger.h"

ImageResGroup::ImageResGroup(const std::vector<std::string>& names, int32_t groupCount) {
  if (groupCount < 0) {
    Logger::LogError("ImageResGroup: negative group count " + std::to_string(groupCount));
    return;
  }
  if (groupCount > kMaxGroups) {
    Logger::LogError("ImageResGroup: group count above " + std::to_string(kMaxGroups) + ": " +
                     std::to_string(groupCount));
    return;
  }
  Groups = groupCount;
  if (groupCount == 0) return;
  const size_t count = static_cast<size_t>(groupCount);
  // Integer division: 7 names in 3 groups give 2 per group and the seventh is unused; 2 names in 3
  // groups give three empty lists and Frames 0.
  const size_t size = names.size() / count;
  Res.resize(count);
  for (size_t i = 0; i < count; ++i) {
    std::vector<std::shared_ptr<ImageRes>>& list = Res[i];
    list.reserve(size);
    for (size_t k = 0; k < size; ++k) list.push_back(ImageRes::Find(names[i * size + k]));
  }
  Frames = static_cast<int32_t>(size);
}
