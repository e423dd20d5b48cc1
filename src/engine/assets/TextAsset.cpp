/*
 * Gives the stored bytes as text, in a view that is valid only while the asset lives.
 */
#include "engine/assets/TextAsset.h"

namespace engine {

std::string_view TextAsset::text() const {
  std::string_view t = bytes_;
  if (t.size() >= 3 && t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  return t;
}

}  // namespace engine
