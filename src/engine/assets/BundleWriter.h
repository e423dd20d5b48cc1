#pragma once
// Builds a resource bundle from (path, type, bytes) entries and writes it in one atomic step.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/assets/BundleResult.h"

namespace engine {

class BundleWriter {
 public:
  // Entries keep the order they were added in. A path the container cannot hold, or one already
  // added, is refused and the writer stays as it was.
  BundleStatus Add(std::string path, std::string type, std::vector<uint8_t> bytes);
  // The file's bytes are copied when the bundle is written; its size is taken now.
  BundleStatus AddFile(std::string path, std::string type, std::string sourceFile);

  size_t Count() const { return entries_.size(); }

  BundleResult<std::vector<uint8_t>> ToBytes() const;
  // Writes through a temporary file beside `path` and renames it: a failure leaves any old file intact.
  // The folder must exist.
  BundleStatus WriteTo(const std::string& path) const;

 private:
  struct Pending {
    std::string path;
    std::string type;
    std::vector<uint8_t> bytes;
    std::string sourceFile;  // non-empty: data comes from this file
    uint64_t size = 0;
  };
  BundleStatus CheckNew(const std::string& path, const std::string& type) const;
  BundleResult<std::vector<uint8_t>> BuildHeaderAndTable() const;

  std::vector<Pending> entries_;
  std::unordered_set<std::string> paths_;
};

}  // namespace engine
