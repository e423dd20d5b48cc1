#pragma once
// Read-only access to the entries of a zip package (the application package), opened once per path.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct zip;

namespace engine {

// The parts of "jar:file://PACKAGE!/ENTRY": the package's file path and the entry name inside it.
struct JarUrl {
  std::string packagePath;
  std::string entry;  // for example "assets/manifest_in"
};

class ZipPackage {
 public:
  // Larger entries are refused rather than allocated: a corrupt directory may claim any size.
  static constexpr uint64_t kDefaultMaxEntrySize = uint64_t{512} << 20;

  // The package at `path`, opened and checked on first use and cached; a file replaced on disk is
  // opened again. Null with `error` set when the file is missing or not a readable zip.
  static std::shared_ptr<ZipPackage> Open(const std::string& path, std::string* error);

  // "jar:file://PACKAGE!/ENTRY" -> {PACKAGE, ENTRY}; nothing for any other text or an empty part.
  static std::optional<JarUrl> ParseJarUrl(std::string_view url);

  // Reads the entry a "jar:file://" URL names; false with `error` set on any failure.
  static bool ReadUrl(std::string_view url, std::vector<uint8_t>* out, std::string* error,
                      uint64_t maxSize = kDefaultMaxEntrySize);
  static bool ReadUrl(std::string_view url, std::string* out, std::string* error,
                      uint64_t maxSize = kDefaultMaxEntrySize);
  // Uncompressed size of the entry a "jar:file://" URL names; nothing when it cannot be found.
  static std::optional<uint64_t> UrlEntrySize(std::string_view url);

  // Forgets every cached package (open handles close when their last user lets go).
  static void ClearCache();

  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  const std::string& path() const { return path_; }
  bool Contains(std::string_view entry) const;
  // Uncompressed size of the entry, nothing when there is no such entry.
  std::optional<uint64_t> EntrySize(std::string_view entry) const;
  // The whole uncompressed entry; thread-safe. False with `error` set when the entry is missing,
  // larger than `maxSize`, or fails its checks (corrupt data, wrong CRC).
  bool Read(std::string_view entry, std::vector<uint8_t>* out, std::string* error,
            uint64_t maxSize = kDefaultMaxEntrySize) const;
  bool Read(std::string_view entry, std::string* out, std::string* error,
            uint64_t maxSize = kDefaultMaxEntrySize) const;

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const Identity&) const = default;
  };

  ZipPackage(std::string path, zip* archive, Identity identity);
  static std::optional<Identity> Stat(const std::string& path);
  template <class Bytes>
  bool ReadInto(std::string_view entry, Bytes* out, std::string* error, uint64_t maxSize) const;
  template <class Bytes>
  static bool ReadUrlInto(std::string_view url, Bytes* out, std::string* error, uint64_t maxSize);

  std::string path_;
  zip* archive_;
  Identity identity_;
  mutable std::mutex mutex_;  // libzip handles are not safe for concurrent use
};

}  // namespace engine
