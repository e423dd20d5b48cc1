/*
 * Collects entries and turns them into one bundle image. Add and AddFile both pass CheckNew before
 * they record anything, and the contents of source files are read only when ToBytes runs. ToBytes
 * writes the header and table from the recorded sizes and then appends the data in the same order,
 * which the offsets in the table depend on. WriteTo builds that whole image before it touches the
 * target path.
 */
#include "engine/assets/BundleWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/assets/BundleFile.h"
#include "engine/io/AtomicFile.h"

namespace engine {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// Changes nothing, so a refusal leaves the writer as it was. Duplicates are compared exactly, like
// the reader's own check, so paths that differ only in case may coexist.
BundleStatus BundleWriter::CheckNew(const std::string& path, const std::string& type) const {
  if (BundleStatus s = bundle_format::CheckEntryPath(path); !s) return s;
  if (BundleStatus s = bundle_format::CheckTypeName(type); !s) return s;
  if (paths_.count(path)) return BundleStatus::Fail(BundleErrc::Duplicate, "duplicate entry path: " + path);
  // The header stores the entry count in a u32.
  if (entries_.size() >= std::numeric_limits<uint32_t>::max()) {
    return BundleStatus::Fail(BundleErrc::TooLarge, "too many entries");
  }
  return {};
}

BundleStatus BundleWriter::Add(std::string path, std::string type, std::vector<uint8_t> bytes) {
  if (BundleStatus s = CheckNew(path, type); !s) return s;
  paths_.insert(path);
  // Taken before the initialiser below, where bytes has already been moved from by the time the
  // last member is set.
  uint64_t size = bytes.size();
  entries_.push_back(Pending{std::move(path), std::move(type), std::move(bytes), {}, size});
  return {};
}

BundleStatus BundleWriter::AddFile(std::string path, std::string type, std::string sourceFile) {
  if (BundleStatus s = CheckNew(path, type); !s) return s;
  struct stat st {};
  if (::stat(sourceFile.c_str(), &st) != 0) {
    return BundleStatus::Fail(errno == ENOENT ? BundleErrc::NotFound : BundleErrc::Io,
                              "cannot read " + sourceFile + ": " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return BundleStatus::Fail(BundleErrc::Io, "not a regular file: " + sourceFile);
  paths_.insert(path);
  entries_.push_back(Pending{std::move(path), std::move(type), {}, std::move(sourceFile), static_cast<uint64_t>(st.st_size)});
  return {};
}

BundleResult<std::vector<uint8_t>> BundleWriter::BuildHeaderAndTable() const {
  using namespace bundle_format;
  // Summed in 64 bits so that the limit test sees the true total. An entry with path "a.png" and
  // type "Tex" takes 3 + 5 + 3 + 16 = 27 bytes; alone in a bundle, its data starts at 16 + 27 =
  // 43.
  uint64_t tableSize = 0;
  for (const Pending& e : entries_) tableSize += 3 + e.path.size() + e.type.size() + 16;
  if (tableSize > std::numeric_limits<uint32_t>::max()) {
    return BundleResult<std::vector<uint8_t>>::Fail(BundleErrc::TooLarge, "entry table over 4 GiB");
  }
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + tableSize);
  out.insert(out.end(), kMagic, kMagic + 4);
  Put32(out, kVersion);
  Put32(out, static_cast<uint32_t>(entries_.size()));
  Put32(out, static_cast<uint32_t>(tableSize));
  uint64_t offset = kHeaderSize + tableSize;
  for (const Pending& e : entries_) {
    // Neither this cast nor the next loses bits, since CheckNew limits paths to 1024 bytes and
    // types to 64.
    Put16(out, static_cast<uint16_t>(e.path.size()));
    out.push_back(static_cast<uint8_t>(e.type.size()));
    out.insert(out.end(), e.path.begin(), e.path.end());
    out.insert(out.end(), e.type.begin(), e.type.end());
    Put64(out, offset);
    Put64(out, e.size);
    offset += e.size;
  }
  return out;
}

namespace {

// Appends exactly `size` bytes to out, the size already written into the table. Any other length
// would shift the data of all later entries away from their offsets.
bool ReadWholeFile(const std::string& source, uint64_t size, std::vector<uint8_t>& out, std::string& error) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = "cannot read " + source + ": " + std::strerror(errno);
    return false;
  }
  size_t start = out.size();
  out.resize(start + size);
  size_t got = 0;
  bool ok = true;
  while (got < size) {
    ssize_t n = ::read(in, out.data() + start + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = source + " shrank while the bundle was written";
      ok = false;
      break;
    }
    got += static_cast<size_t>(n);
  }
  char extra;
  // Probes for one byte beyond the recorded size; without it, a file that grew would be stored cut
  // short with no error.
  if (ok && ::read(in, &extra, 1) > 0) {
    error = source + " grew while the bundle was written";
    ok = false;
  }
  ::close(in);
  return ok;
}

}  // namespace

BundleResult<std::vector<uint8_t>> BundleWriter::ToBytes() const {
  auto head = BuildHeaderAndTable();
  if (!head) return head;
  std::vector<uint8_t> out = std::move(head).value();
  for (const Pending& e : entries_) {
    if (e.sourceFile.empty()) {
      out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    } else {
      std::string error;
      if (!ReadWholeFile(e.sourceFile, e.size, out, error)) {
        return BundleResult<std::vector<uint8_t>>::Fail(BundleErrc::Io, error);
      }
    }
  }
  return out;
}

BundleStatus BundleWriter::WriteTo(const std::string& path) const {
  auto bytes = ToBytes();
  if (!bytes) return bytes.status();
  IoResult written = AtomicFile::WriteAtomic(path, std::span<const uint8_t>(bytes.value()));
  if (!written) return BundleStatus::Fail(BundleErrc::Io, path + ": " + written.message);
  return {};
}

}  // namespace engine
