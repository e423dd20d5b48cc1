#pragma once
// One asset of a bundle record: the unit of lookup by asset name.
#include <memory>
#include <string>

#include "resources/AB.h"

class AB::ABIndexer {
 public:
  ABIndexer(std::string path, std::shared_ptr<AB> ab);

  std::string name;         // file name of `path` + the record's postfix; key of lookups (ASCII case ignored)
  std::string path;         // the asset entry as the record lists it
  std::shared_ptr<AB> ab;   // the owning record

  // `name` cut before its last "." when that dot is not the first character.
  std::string ShortName() const;
  // The full entry path inside the bundle: prefix + path + postfix.
  std::string Asset() const;
};

using ABIndexerPtr = std::shared_ptr<AB::ABIndexer>;
