/*
 * Opens zip files through libzip and reads whole entries into memory, either from a package object
 * or from a jar URL. The URL calls split the text, get the package from Open and then work like
 * the member calls. Open keeps one shared package per path in a process-wide cache and replaces it
 * when the file's identity on disk changes. The cache has its own mutex, and each package has
 * another that serialises use of its libzip handle. Callers hold a shared_ptr, so a package
 * dropped from the cache lives on until they let go.
 */
#include "engine/io/ZipPackage.h"

#include <sys/stat.h>
#include <zip.h>

#include <map>

namespace engine {
namespace {

constexpr std::string_view kJarPrefix = "jar:file://";

struct Cache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<ZipPackage>, std::less<>> packages;
};

Cache& TheCache() {
  static Cache* cache = new Cache();  // readers on other threads may outlive static destruction
  return *cache;
}

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

ZipPackage::ZipPackage(std::string path, zip* archive, Identity identity)
    : path_(std::move(path)), archive_(archive), identity_(identity) {}

// Discards rather than closes: the archive is only read, so there is nothing to write back. The
// handle is not null here, since Open builds a package only after zip_open succeeds.
ZipPackage::~ZipPackage() { zip_discard(archive_); }

std::optional<ZipPackage::Identity> ZipPackage::Stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  Identity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  // Nanoseconds, so two writes within one second can differ: 2 s and 5 ns give 2000000005. The
  // cast widens the seconds before the multiplication.
  id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

std::shared_ptr<ZipPackage> ZipPackage::Open(const std::string& path, std::string* error) {
  // Taken before zip_open: if the file is replaced in between, the older identity is stored with
  // the new archive, and the next Open sees a mismatch and opens again. Taken afterwards, it could
  // tie the new file's identity to the old contents.
  const std::optional<Identity> identity = Stat(path);
  Cache& cache = TheCache();
  // Held across zip_open too, so two threads asking for the same path share one package; other
  // calls to Open wait meanwhile.
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.packages.find(path);
  if (it != cache.packages.end()) {
    if (identity && it->second->identity_ == *identity) return it->second;
    cache.packages.erase(it);  // replaced or removed on disk
  }
  if (!identity) {
    if (error) *error = "Cannot open package " + path + ": no such file";
    return nullptr;
  }
  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    if (error) *error = "Cannot open package " + path + ": " + ZipErrorText(code);
    return nullptr;
  }
  std::shared_ptr<ZipPackage> package(new ZipPackage(path, archive, *identity));
  cache.packages.emplace(path, package);
  return package;
}

std::optional<JarUrl> ZipPackage::ParseJarUrl(std::string_view url) {
  if (!url.starts_with(kJarPrefix)) return std::nullopt;
  const std::string_view rest = url.substr(kJarPrefix.size());
  const size_t bang = rest.find("!/");
  // The first "!/" splits the text. In "/data/app.apk!/assets/x" it is at 13, so the entry starts
  // at 15; a text that ends right there has an empty entry and is refused.
  if (bang == std::string_view::npos || bang == 0 || bang + 2 >= rest.size()) return std::nullopt;
  return JarUrl{std::string(rest.substr(0, bang)), std::string(rest.substr(bang + 2))};
}

template <class Bytes>
bool ZipPackage::ReadUrlInto(std::string_view url, Bytes* out, std::string* error, uint64_t maxSize) {
  const std::optional<JarUrl> jar = ParseJarUrl(url);
  if (!jar) {
    if (error) *error = "Malformed package URL";
    return false;
  }
  std::shared_ptr<ZipPackage> package = Open(jar->packagePath, error);
  return package && package->ReadInto(jar->entry, out, error, maxSize);
}

bool ZipPackage::ReadUrl(std::string_view url, std::vector<uint8_t>* out, std::string* error,
                         uint64_t maxSize) {
  return ReadUrlInto(url, out, error, maxSize);
}

bool ZipPackage::ReadUrl(std::string_view url, std::string* out, std::string* error, uint64_t maxSize) {
  return ReadUrlInto(url, out, error, maxSize);
}

std::optional<uint64_t> ZipPackage::UrlEntrySize(std::string_view url) {
  const std::optional<JarUrl> jar = ParseJarUrl(url);
  if (!jar) return std::nullopt;
  std::shared_ptr<ZipPackage> package = Open(jar->packagePath, nullptr);
  return package ? package->EntrySize(jar->entry) : std::nullopt;
}

void ZipPackage::ClearCache() {
  // Declared outside the locked block, so the packages are released after the cache mutex and
  // closing archives does not hold up Open.
  std::map<std::string, std::shared_ptr<ZipPackage>, std::less<>> packages;
  {
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    packages.swap(TheCache().packages);
  }
}

bool ZipPackage::Contains(std::string_view entry) const { return EntrySize(entry).has_value(); }

std::optional<uint64_t> ZipPackage::EntrySize(std::string_view entry) const {
  const std::string name(entry);
  std::lock_guard<std::mutex> lock(mutex_);
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  // libzip marks which fields it filled in; without this bit `st.size` means nothing.
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    return std::nullopt;
  }
  return st.size;
}

bool ZipPackage::Read(std::string_view entry, std::vector<uint8_t>* out, std::string* error,
                      uint64_t maxSize) const {
  return ReadInto(entry, out, error, maxSize);
}

bool ZipPackage::Read(std::string_view entry, std::string* out, std::string* error, uint64_t maxSize) const {
  return ReadInto(entry, out, error, maxSize);
}

template <class Bytes>
bool ZipPackage::ReadInto(std::string_view entry, Bytes* out, std::string* error, uint64_t maxSize) const {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  const std::string name(entry);
  if (name.empty()) return fail("Empty entry name");

  // Held until the function returns, as the open entry and the error texts all use the one archive
  // handle.
  std::lock_guard<std::mutex> lock(mutex_);
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) return fail("No entry " + name + " in package " + path_);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    return fail("Cannot read entry " + name + " in package " + path_ + ": " + zip_strerror(archive_));
  }
  if (st.size > maxSize) {
    return fail("Entry " + name + " in package " + path_ + " is too large (" + std::to_string(st.size) +
                " bytes, limit " + std::to_string(maxSize) + ")");
  }
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    return fail("Cannot read entry " + name + " in package " + path_ + ": " + zip_strerror(archive_));
  }
  // Parentheses matter: braces would be read as a list of elements. `value_type` lets one body
  // serve both the byte vector and the string.
  Bytes data(static_cast<size_t>(st.size), typename Bytes::value_type{});
  uint64_t got = 0;
  std::string readError;
  // zip_fread may return less than asked, so `got` advances until the stated size is reached. A
  // zero-byte entry skips the loop and goes straight to the end check.
  while (got < st.size) {
    const zip_int64_t n = zip_fread(file, data.data() + got, st.size - got);
    if (n < 0) {
      readError = zip_error_strerror(zip_file_get_error(file));
      break;
    }
    if (n == 0) {
      readError = "entry ends early";
      break;
    }
    got += static_cast<uint64_t>(n);
  }
  if (readError.empty()) {
    // Reading on to the end makes libzip compare the CRC and notice data beyond the stated size.
    uint8_t extra = 0;
    const zip_int64_t n = zip_fread(file, &extra, 1);
    if (n < 0) readError = zip_error_strerror(zip_file_get_error(file));
    else if (n > 0) readError = "entry is longer than its stated size";
  }
  zip_fclose(file);
  // `out` is assigned only after this test, so a failed read leaves the caller's contents as they
  // were.
  if (!readError.empty()) return fail("Corrupt entry " + name + " in package " + path_ + ": " + readError);
  *out = std::move(data);
  return true;
}

}  // namespace engine
