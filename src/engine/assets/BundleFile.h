#pragma once
// A resource bundle opened for reading: its entry table, and entry bytes read on demand.
//
// Layout (all integers little-endian):
//   header  "VNBD" | u32 version | u32 entry count | u32 table size in bytes
//   table   per entry: u16 path length | u8 type length | path (UTF-8) | type | u64 offset | u64 size
//   data    entry bytes; offsets count from the start of the file
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/BundleResult.h"

namespace engine {

struct BundleEntry {
  std::string path;  // full entry path, UTF-8
  std::string type;  // asset type name, for the typed loaders to dispatch on
  uint64_t offset = 0;
  uint64_t size = 0;
};

namespace bundle_format {
inline constexpr char kMagic[4] = {'V', 'N', 'B', 'D'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kMaxPathLength = 1024;  // bytes
inline constexpr size_t kMaxTypeLength = 64;
inline constexpr size_t kMinEntrySize = 2 + 1 + 1 + 1 + 8 + 8;

// Entry paths: 1 to kMaxPathLength bytes of valid UTF-8 without NUL.
BundleStatus CheckEntryPath(std::string_view path);
// Type names: 1 to kMaxTypeLength characters of [A-Za-z0-9_.-].
BundleStatus CheckTypeName(std::string_view type);
}  // namespace bundle_format

class BundleFile {
 public:
  // Reads and checks the header and the table; entry data stays on disk until asked for.
  static BundleResult<BundleFile> Open(const std::string& path);
  // A bundle held in memory (downloaded or built in a test); `source` names it in error texts.
  static BundleResult<BundleFile> FromMemory(std::vector<uint8_t> bytes, std::string source = "<memory>");

  BundleFile(BundleFile&& other) noexcept;
  BundleFile& operator=(BundleFile&& other) noexcept;
  BundleFile(const BundleFile&) = delete;
  BundleFile& operator=(const BundleFile&) = delete;
  ~BundleFile();

  // Entries in bundle order.
  const std::vector<BundleEntry>& Entries() const { return entries_; }
  size_t Count() const { return entries_.size(); }
  const std::string& Source() const { return source_; }

  // The entry of that full path: an exact match first, else the first entry equal under ASCII folding.
  const BundleEntry* Find(std::string_view path) const;

  BundleResult<std::vector<uint8_t>> Read(std::string_view path) const;
  BundleResult<std::vector<uint8_t>> Read(const BundleEntry& entry) const;
  // Reads into a caller's buffer (resized to the entry), so a loop can reuse one allocation.
  BundleStatus ReadInto(const BundleEntry& entry, std::vector<uint8_t>& out) const;

 private:
  BundleFile() = default;
  static BundleResult<BundleFile> Parse(BundleFile file);
  BundleStatus ReadAt(uint64_t offset, void* out, size_t size) const;

  std::string source_;
  int fd_ = -1;                 // open file, or -1 for a bundle in memory
  std::vector<uint8_t> memory_; // the whole bundle when opened from memory
  uint64_t size_ = 0;
  std::vector<BundleEntry> entries_;
  std::unordered_map<std::string_view, uint32_t> exact_;
  std::unordered_map<std::string_view, uint32_t, AsciiFoldHash, AsciiFoldEqual> folded_;
};

}  // namespace engine
