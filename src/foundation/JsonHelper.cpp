/*
 * Provides the untemplated parts of the JSON reader and writer: the bracket cutting and the record
 * output.
 */
#include "foundation/JsonHelper.h"

namespace Vantor {

std::optional<std::vector<std::string_view>> JsonHelper::CutInnerArrays(std::string_view text) {
  std::vector<std::string_view> pieces;
  // The outer array's own "[" at index 0 is passed over.
  size_t open = text.size() > 1 ? text.find('[', 1) : std::string_view::npos;
  if (open == std::string_view::npos) return std::nullopt;
  while (open != std::string_view::npos) {
    // For "[[1,2],[3]]" the pieces are "[1,2]" and "[3]".
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos) return std::nullopt;
    // Pieces are views into the caller's text, which must outlive them.
    pieces.push_back(text.substr(open, close - open + 1));
    open = text.find('[', close + 1);
  }
  return pieces;
}

std::string JsonHelper::Dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Vantor
