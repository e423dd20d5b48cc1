/*
 * Encodes single query values and masks values in whole URLs; masking copies the URL piece by
 * piece and never decodes it.
 */
#include "engine/web/Url.h"

#include <algorithm>

namespace engine {
namespace {

// Explicit ASCII ranges, so the result does not depend on the locale.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string Url::EscapeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    // A plain char may be negative, which would make the shift below a bad index. Byte 0xE9
    // becomes "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string Url::MaskQueryValue(std::string_view url, std::string_view key) {
  const size_t queryStart = url.find('?');
  if (queryStart == std::string_view::npos || key.empty()) return std::string(url);
  // Without a fragment, find gives npos and min turns it into the URL's length.
  const size_t queryEnd = std::min(url.find('#', queryStart), url.size());

  std::string out(url.substr(0, queryStart + 1));
  size_t pos = queryStart + 1;
  // Includes `queryEnd` so that an empty last parameter, as in "?a=1&", is handled too; the break
  // ends the loop.
  while (pos <= queryEnd) {
    size_t end = url.find('&', pos);
    if (end == std::string_view::npos || end > queryEnd) end = queryEnd;
    const std::string_view param = url.substr(pos, end - pos);
    const size_t eq = param.find('=');
    // For key "k", "p?k=1&kk=2#f" becomes "p?k=***&kk=2#f". A parameter without '=' has no value
    // to mask.
    if (eq != std::string_view::npos && param.substr(0, eq) == key) {
      out.append(param.substr(0, eq + 1));
      out.append("***");
    } else {
      out.append(param);
    }
    if (end == queryEnd) break;
    out.push_back('&');
    pos = end + 1;
  }
  out.append(url.substr(queryEnd));
  return out;
}

}  // namespace engine
