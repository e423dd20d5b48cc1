/*
 * Opens a resource bundle from disk or from memory, checks its header and entry table in full, and
 * then serves entry bytes on demand. Open and FromMemory only set up the byte source and its size;
 * both end in Parse, which builds the entry list and two path indexes over it. Lookups go through
 * those indexes, and reads go through ReadAt, which hides whether the bytes come from a descriptor
 * or a buffer. The name checks near the top are shared with the bundle writer.
 */
#include "engine/assets/BundleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

const char* BundleErrcName(BundleErrc code) {
  switch (code) {
    case BundleErrc::None: return "ok";
    case BundleErrc::NotFound: return "not found";
    case BundleErrc::Io: return "i/o error";
    case BundleErrc::BadMagic: return "not a bundle";
    case BundleErrc::BadVersion: return "unsupported version";
    case BundleErrc::Truncated: return "truncated";
    case BundleErrc::Corrupt: return "corrupt";
    case BundleErrc::BadName: return "bad name";
    case BundleErrc::Duplicate: return "duplicate";
    case BundleErrc::TooLarge: return "too large";
  }
  // Reached only by a value outside the enum, such as a cast number. With no default case, a
  // compiler can warn when a new code has no text.
  return "unknown";
}

namespace bundle_format {

namespace {

// Length of the UTF-8 sequence at s[i], or 0 when it is malformed (overlong, surrogate, above U+10FFFF).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t cp;
  // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so they end
  // in the 0 branch together with stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise index past the end of the view on a cut-off
  // sequence.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The lead byte alone does not settle these cases: E0 80 80 decodes to 0 with n = 3 and is
  // overlong, and ED A0 80 decodes to the surrogate U+D800.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

BundleStatus CheckEntryPath(std::string_view path) {
  if (path.empty()) return BundleStatus::Fail(BundleErrc::BadName, "empty entry path");
  if (path.size() > kMaxPathLength) {
    return BundleStatus::Fail(BundleErrc::BadName, "entry path longer than " + std::to_string(kMaxPathLength) +
                                                       " bytes: " + std::string(path.substr(0, 64)) + "...");
  }
  for (size_t i = 0; i < path.size();) {
    // NUL is a valid one-byte UTF-8 sequence, so the sequence check below would let it through.
    if (path[i] == '\0') return BundleStatus::Fail(BundleErrc::BadName, "entry path contains NUL");
    size_t n = Utf8SequenceLength(path, i);
    if (n == 0) return BundleStatus::Fail(BundleErrc::BadName, "entry path is not valid UTF-8");
    i += n;
  }
  return {};
}

BundleStatus CheckTypeName(std::string_view type) {
  if (type.empty() || type.size() > kMaxTypeLength) {
    return BundleStatus::Fail(BundleErrc::BadName, "type name must be 1 to " + std::to_string(kMaxTypeLength) +
                                                       " characters");
  }
  for (char c : type) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == '-';
    if (!ok) return BundleStatus::Fail(BundleErrc::BadName, "type name has a character other than [A-Za-z0-9_.-]");
  }
  return {};
}

}  // namespace bundle_format

namespace {

// The readers build each value from single bytes, so neither the alignment of p nor the byte order
// of the host matters.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) { return static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

// The plain BundleError converts to BundleStatus and to any BundleResult, so one helper serves
// every return type here.
BundleError Error(BundleErrc code, const std::string& source, const std::string& what) {
  return BundleError{code, source + ": " + what};
}

}  // namespace

// The keys of exact_ and folded_ are views into the path strings held by entries_. Moving the
// vector hands over its buffer without moving the strings, so the views stay valid in the new
// object. The source gets fd_ -1, so its destructor does not close the descriptor a second time.
BundleFile::BundleFile(BundleFile&& other) noexcept
    : source_(std::move(other.source_)),
      fd_(std::exchange(other.fd_, -1)),
      memory_(std::move(other.memory_)),
      size_(other.size_),
      entries_(std::move(other.entries_)),
      exact_(std::move(other.exact_)),
      folded_(std::move(other.folded_)) {}

BundleFile& BundleFile::operator=(BundleFile&& other) noexcept {
  // On self-assignment the next step would close the descriptor that the object goes on using.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    source_ = std::move(other.source_);
    fd_ = std::exchange(other.fd_, -1);
    memory_ = std::move(other.memory_);
    size_ = other.size_;
    entries_ = std::move(other.entries_);
    exact_ = std::move(other.exact_);
    folded_ = std::move(other.folded_);
  }
  return *this;
}

BundleFile::~BundleFile() {
  if (fd_ >= 0) ::close(fd_);
}

BundleResult<BundleFile> BundleFile::Open(const std::string& path) {
  BundleFile file;
  file.source_ = path;
  file.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd_ < 0) {
    BundleErrc code = errno == ENOENT ? BundleErrc::NotFound : BundleErrc::Io;
    return Error(code, path, std::string("cannot open: ") + std::strerror(errno));
  }
  struct stat st {};
  // From here on `file` owns the descriptor, so each early return closes it through the
  // destructor.
  if (::fstat(file.fd_, &st) != 0) return Error(BundleErrc::Io, path, std::string("cannot stat: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Error(BundleErrc::Io, path, "not a regular file");
  file.size_ = static_cast<uint64_t>(st.st_size);
  return Parse(std::move(file));
}

BundleResult<BundleFile> BundleFile::FromMemory(std::vector<uint8_t> bytes, std::string source) {
  BundleFile file;
  file.source_ = std::move(source);
  file.size_ = bytes.size();
  file.memory_ = std::move(bytes);
  return Parse(std::move(file));
}

BundleStatus BundleFile::ReadAt(uint64_t offset, void* out, size_t size) const {
  // Compared by subtraction because offset + size could wrap around. With size_ 100 and offset 90,
  // a size of 20 fails since only 10 bytes remain, while offset 100 with size 0 passes.
  if (offset > size_ || size > size_ - offset) {
    return Error(BundleErrc::Truncated, source_, "read past the end of the bundle");
  }
  if (fd_ < 0) {
    // An empty destination may have a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (size > 0) std::memcpy(out, memory_.data() + offset, size);
    return {};
  }
  auto* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    // pread takes its own offset and leaves the file position alone, so reads do not disturb one
    // another. It may return fewer bytes than asked, hence the loop.
    ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error(BundleErrc::Io, source_, std::string("read failed: ") + std::strerror(errno));
    }
    // The file shrank after it was opened.
    if (n == 0) return Error(BundleErrc::Truncated, source_, "file ends before the entry data");
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return {};
}

// Takes the half-built bundle by value: on an error it is destroyed here along with its
// descriptor, and on success it moves into the result.
BundleResult<BundleFile> BundleFile::Parse(BundleFile file) {
  using namespace bundle_format;
  const std::string& src = file.source_;
  // Also keeps the subtraction of kHeaderSize from size_ further down from wrapping.
  if (file.size_ < kHeaderSize) return Error(BundleErrc::Truncated, src, "shorter than the bundle header");
  uint8_t header[kHeaderSize];
  if (BundleStatus s = file.ReadAt(0, header, kHeaderSize); !s) return s.error();
  if (std::memcmp(header, kMagic, 4) != 0) return Error(BundleErrc::BadMagic, src, "not a bundle (bad magic)");
  uint32_t version = Le32(header + 4);
  if (version != kVersion) {
    return Error(BundleErrc::BadVersion, src, "bundle format version " + std::to_string(version) + " (expected " +
                                                  std::to_string(kVersion) + ")");
  }
  uint32_t count = Le32(header + 8);
  uint32_t tableSize = Le32(header + 12);
  if (tableSize > file.size_ - kHeaderSize) return Error(BundleErrc::Truncated, src, "entry table runs past the end");
  // The smallest entry takes 21 bytes, so a count of 2 with a 40-byte table fails, as 42 > 40.
  // This bounds the reserve below by the real table size, and the 64-bit product cannot wrap.
  if (static_cast<uint64_t>(count) * kMinEntrySize > tableSize) {
    return Error(BundleErrc::Corrupt, src, "entry count " + std::to_string(count) + " does not fit the entry table");
  }
  std::vector<uint8_t> table(tableSize);
  if (BundleStatus s = file.ReadAt(kHeaderSize, table.data(), table.size()); !s) return s.error();
  const uint64_t dataStart = kHeaderSize + static_cast<uint64_t>(tableSize);

  file.entries_.reserve(count);
  size_t pos = 0;
  for (uint32_t i = 0; i < count; ++i) {
    std::string where = "entry " + std::to_string(i) + ": ";
    // pos never passes tableSize, because each advance is checked first, so this difference cannot
    // go negative.
    if (tableSize - pos < 3) return Error(BundleErrc::Corrupt, src, where + "entry table ends early");
    size_t pathLen = Le16(&table[pos]);
    size_t typeLen = table[pos + 2];
    pos += 3;
    if (pathLen > kMaxPathLength || typeLen > kMaxTypeLength) {
      return Error(BundleErrc::Corrupt, src, where + "name length out of range");
    }
    // The 16 covers the two u64 fields, so this one test admits everything read from the rest of
    // the record.
    if (tableSize - pos < pathLen + typeLen + 16) return Error(BundleErrc::Corrupt, src, where + "entry table ends early");
    BundleEntry e;
    e.path.assign(reinterpret_cast<const char*>(&table[pos]), pathLen);
    pos += pathLen;
    e.type.assign(reinterpret_cast<const char*>(&table[pos]), typeLen);
    pos += typeLen;
    e.offset = Le64(&table[pos]);
    e.size = Le64(&table[pos + 8]);
    pos += 16;
    // A bad name found in a table is reported as Corrupt, not BadName; only the message of the
    // check is kept.
    if (BundleStatus s = CheckEntryPath(e.path); !s) return Error(BundleErrc::Corrupt, src, where + s.error().message);
    if (BundleStatus s = CheckTypeName(e.type); !s) return Error(BundleErrc::Corrupt, src, where + s.error().message);
    // An offset equal to the file size is accepted when the entry is empty, as happens for a
    // zero-length entry at the very end.
    if (e.offset < dataStart || e.offset > file.size_ || e.size > file.size_ - e.offset) {
      return Error(BundleErrc::Truncated, src, where + "data of " + e.path + " lies outside the file");
    }
    file.entries_.push_back(std::move(e));
  }
  // The count and the table size have to agree exactly, not merely fit.
  if (pos != tableSize) return Error(BundleErrc::Corrupt, src, "entry table has trailing bytes");

  // Indexed only now that entries_ is complete: the keys are views into its strings, and a growing
  // vector would move short strings and leave the views dangling.
  file.exact_.reserve(count);
  file.folded_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view path = file.entries_[i].path;
    if (!file.exact_.emplace(path, i).second) {
      return Error(BundleErrc::Duplicate, src, "duplicate entry " + std::string(path));
    }
    file.folded_.emplace(path, i);  // keeps the first entry of each folded name
  }
  return file;
}

const BundleEntry* BundleFile::Find(std::string_view path) const {
  // With entries A.png and a.png, each of those names finds its own entry, and A.PNG finds
  // whichever comes first in the table. The returned pointer aims into entries_, so it must not
  // outlive them.
  if (auto it = exact_.find(path); it != exact_.end()) return &entries_[it->second];
  if (auto it = folded_.find(path); it != folded_.end()) return &entries_[it->second];
  return nullptr;
}

BundleResult<std::vector<uint8_t>> BundleFile::Read(std::string_view path) const {
  const BundleEntry* entry = Find(path);
  if (!entry) return Error(BundleErrc::NotFound, source_, "no entry " + std::string(path));
  return Read(*entry);
}

BundleResult<std::vector<uint8_t>> BundleFile::Read(const BundleEntry& entry) const {
  std::vector<uint8_t> out;
  if (BundleStatus s = ReadInto(entry, out); !s) return s.error();
  return out;
}

BundleStatus BundleFile::ReadInto(const BundleEntry& entry, std::vector<uint8_t>& out) const {
  // Entries handed in from elsewhere are checked again: the table's checks covered only our own.
  if (entry.offset > size_ || entry.size > size_ - entry.offset) {
    return Error(BundleErrc::Truncated, source_, "data of " + entry.path + " lies outside the file");
  }
  // The range check above comes first, so a wild size is refused before it can ask for a huge
  // allocation.
  out.resize(static_cast<size_t>(entry.size));
  BundleStatus s = ReadAt(entry.offset, out.data(), out.size());
  // A failed read leaves an empty buffer, not a half-filled one; clear keeps the capacity for the
  // next call.
  if (!s) out.clear();
  return s;
}

}  // namespace engine
