/*
 * Derives an asset's lookup name and its full entry path from the listed path and the record's
 * optional prefix and postfix.
 */
#include "resources/ABIndexer.h"

AB::ABIndexer::ABIndexer(std::string assetPath, std::shared_ptr<AB> record)
    : path(std::move(assetPath)), ab(std::move(record)) {
  // "ui/icon" with postfix ".png" gives "icon.png"; without a slash the whole path is used.
  size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (ab && ab->postfix) name += *ab->postfix;
}

std::string AB::ABIndexer::ShortName() const {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string AB::ABIndexer::Asset() const {
  std::string full;
  if (ab && ab->prefix) full += *ab->prefix;
  full += path;
  if (ab && ab->postfix) full += *ab->postfix;
  return full;
}
