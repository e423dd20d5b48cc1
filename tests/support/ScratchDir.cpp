/*
 * Makes a uniquely named folder with mkdtemp, lists its entries and deletes the whole tree on
 * destruction; a failed creation leaves the path empty.
 */
#include "support/ScratchDir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

namespace vtest {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantor-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error_code a failed removal is reported here instead of thrown from the destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vtest
