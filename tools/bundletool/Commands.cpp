/*
 * Carries out the bundle tool's commands: it packs folders into bundles and unpacks them, converts
 * LZMA files, applies patches, and writes manifests and package zips. Each command checks its
 * input, does the work through the engine, client or library codecs, and passes any error text to
 * one shared failure helper whose result becomes the exit code. No state outlives a call, so
 * commands depend on each other only through the files they leave on disk. Small helpers shared by
 * the commands parse options, hash files, create output folders and decide which names may go into
 * a manifest.
 */
#include "Commands.h"

#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/assets/AsciiFold.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleWriter.h"
#include "engine/nav/NavMeshData.h"
#include "bundle_update/BSDiffPatch.h"
#include "bundle_update/MD5Hash.h"
#include "bundle_update/lzma.h"
#include "engine/io/AtomicFile.h"
#include "resources/FullManifest.h"
#include "resources/NameRule.h"

namespace fs = std::filesystem;

namespace bundletool {
namespace {

// Returning 1 lets a command print its message and leave in one statement, as in "return
// Fail(...)".
int Fail(const std::string& message) {
  std::string line = message;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';  // one line per failure, whatever the library said
  }
  std::fprintf(stderr, "bundletool: %s\n", line.c_str());
  return 1;
}

// Reads the current errno, so it has to be called before another library call can overwrite the
// reason for the failure.
std::string Errno() { return std::strerror(errno); }

// NAME=VALUE options keyed by bundle name; a malformed one or a repeated name is an error.
bool ParsePairs(const std::vector<std::string>& items, const char* option, std::map<std::string, std::string>& out,
                std::string& error) {
  // Splits at the first '=', so "a=b=c" gives the name "a" and the value "b=c". An empty value
  // passes, an empty name does not. On failure the map keeps the pairs read before the bad one.
  for (const std::string& item : items) {
    size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = std::string("--") + option + " expects NAME=VALUE, got: " + item;
      return false;
    }
    if (!out.emplace(item.substr(0, eq), item.substr(eq + 1)).second) {
      error = std::string("--") + option + " given twice for " + item.substr(0, eq);
      return false;
    }
  }
  return true;
}

// Assigns hex only after both the digest and the size were obtained; on false, error holds the
// reason and the other outputs must not be used.
bool Md5OfFile(const std::string& path, std::string& hex, uint64_t& size, std::string& error) {
  std::optional<std::string> digest = Vantor::MD5Hash::ComputeFile(path, &error);
  if (!digest) return false;
  std::error_code ec;
  size = fs::file_size(path, ec);
  if (ec) {
    error = "cannot read " + path + ": " + ec.message();
    return false;
  }
  hex = *digest;
  return true;
}

// Converts for the manifest's size field: 1 and 1024 bytes both give 1, 1025 gives 2, and 0 stays
// 0. Results too large for 32 bits are clamped instead of wrapping to a small number.
uint32_t Kilobytes(uint64_t bytes) {
  uint64_t kb = (bytes + 1023) / 1024;  // rounded up: a non-empty file is never 0 KB
  return kb > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kb);
}

// Uses stat, which follows links, so a link to a folder counts as a folder here, unlike the lstat
// check made on subfolders during extraction.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A text the manifest format can hold in a field or list entry.
bool FitsManifestField(std::string_view text, bool inList) {
  // '=' and line breaks are refused everywhere because they would change how a manifest line is
  // split; a comma matters only inside a list, where it separates the entries.
  for (char c : text) {
    if (c == '=' || c == '\n' || c == '\r' || (inList && c == ',')) return false;
  }
  return true;
}

// Creates the folder an output file goes into, as a build step expects.
bool EnsureParent(const std::string& out, std::string& error) {
  fs::path parent = fs::path(out).parent_path();
  // A bare file name such as "ui.ab" has no parent and goes into the current folder, so there is
  // nothing to create.
  if (parent.empty()) return true;
  std::error_code ec;
  fs::create_directories(parent, ec);
  // The error code is tested rather than the return value, because create_directories also returns
  // false when the folder already exists.
  if (ec) error = "cannot create folder " + parent.string() + ": " + ec.message();
  return !ec;
}

}  // namespace

// Looks only at the last extension and ignores ASCII case: "a.tar.TXT" gives "text". Names without
// a dot, names whose only dot comes first, such as ".lua", and unknown extensions all fall back to
// "bytes".
std::string TypeForExtension(const std::string& path) {
  static const std::map<std::string, std::string> kTypes = {
      {".txt", "text"},      {".bytes", "text"},   {".lua", "text"},    {".json", "data"},
      {".png", "texture"},   {".mat", "material"}, {".shader", "shader"}, {".prefab", "template"},
      {".unity", "scene"},   {".scene", "scene"},  {".ttf", "font"},    {".fnt", "font"},
      {".atlas", "atlas"},   {".asset", "data"},    {".audio", "audio"},   {".video", "video"},
  };
  std::string name = fs::path(path).filename().string();
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "bytes";
  auto it = kTypes.find(engine::AsciiFolded(name.substr(dot)));
  return it == kTypes.end() ? "bytes" : it->second;
}

std::string TypeForFile(const std::string& path, const std::string& source) {
  std::string type = TypeForExtension(path);
  // Only names typed "data" have their content read, which covers ".json" as well as ".asset". A
  // file shorter than the magic fails the read and stays "data".
  if (type != "data") return type;
  // Navigation data shares the ".asset" extension with plain data; its header tells them apart.
  char head[sizeof engine::NavMeshData::kMagic] = {};
  std::ifstream in(source, std::ios::binary);
  if (in.read(head, sizeof head) && std::memcmp(head, engine::NavMeshData::kMagic, sizeof head) == 0) return "navmesh";
  return type;
}

// Collects and sorts the files first, then adds them to the writer, and writes the bundle last, so
// an unreadable or unusual file ends the command before the output is touched.
int Pack(const std::string& dir, const std::string& out, const std::string& prefix) {
  if (!IsDirectory(dir)) return Fail("no such folder: " + dir);
  std::string entryPrefix = prefix;
  // "assets/lua2" and "assets/lua2/" give the same entry names. An empty prefix stays empty,
  // otherwise the names would start with a slash, which extraction refuses.
  if (!entryPrefix.empty() && entryPrefix.back() != '/') entryPrefix += '/';

  std::vector<std::pair<std::string, std::string>> files;  // entry name, source file
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, ec), end;
  if (ec) return Fail("cannot read folder " + dir + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) return Fail("cannot read folder " + dir + ": " + ec.message());
    const fs::directory_entry& entry = *it;
    std::error_code typeError;
    // Folders get no entry of their own; the iterator descends into them and their files carry the
    // path. An empty folder therefore leaves no trace in the bundle.
    if (entry.is_directory(typeError)) continue;
    if (!entry.is_regular_file(typeError)) return Fail("not a regular file: " + entry.path().string());
    // Entry names are relative to the packed folder and use '/' as separator: packing "res" turns
    // "res/ui/a.png" into "ui/a.png", with the prefix in front.
    std::string relative = entry.path().lexically_relative(dir).generic_string();
    files.emplace_back(entryPrefix + relative, entry.path().string());
  }
  // A failed increment turns the iterator into the end iterator, so the loop stops as if it were
  // done. Without this check a partly read folder would be packed as if complete.
  if (ec) return Fail("cannot read folder " + dir + ": " + ec.message());
  // Directory iteration has no defined order; sorting by entry name makes the order of entries
  // independent of the file system.
  std::sort(files.begin(), files.end());

  engine::BundleWriter writer;
  for (const auto& [name, source] : files) {
    if (::access(source.c_str(), R_OK) != 0) return Fail("cannot read " + source + ": " + Errno());
    // The type is chosen from the entry name, while the header check inside TypeForFile reads the
    // source file on disk.
    engine::BundleStatus s = writer.AddFile(name, TypeForFile(name, source), source);
    if (!s) return Fail(source + ": " + s.error().message);
  }
  std::string error;
  if (!EnsureParent(out, error)) return Fail(error);
  engine::BundleStatus s = writer.WriteTo(out);
  if (!s) return Fail(s.error().message);
  return 0;
}

// Prints one line per entry with path, type and size separated by tabs, so a script can split the
// output into columns.
int List(const std::string& bundle) {
  auto file = engine::BundleFile::Open(bundle);
  if (!file) return Fail(file.error().message);
  for (const engine::BundleEntry& e : file->Entries()) {
    std::printf("%s\t%s\t%llu\n", e.path.c_str(), e.type.c_str(), static_cast<unsigned long long>(e.size));
  }
  return 0;
}

namespace {

// Components of an entry path that stays inside the extraction folder, or empty when it would not.
std::vector<std::string> SafeComponents(const std::string& path) {
  std::vector<std::string> parts;
  if (path.empty() || path.front() == '/') return {};
  size_t start = 0;
  // The bound is <= so that a trailing slash is seen: for "a/" the second round starts at 2, the
  // length, finds an empty part and refuses the path. "a/b" yields "a" and "b", then start becomes
  // 4 and the loop ends.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return {};
    parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

}  // namespace

// Runs in two passes: the first turns each entry name into components, the second creates folders
// and writes files. One bad name refuses the whole bundle, but a read or write error in the second
// pass leaves the files already written in place.
int Extract(const std::string& bundle, const std::string& dir) {
  auto file = engine::BundleFile::Open(bundle);
  if (!file) return Fail(file.error().message);
  // Every name is checked before anything is written.
  std::vector<std::vector<std::string>> targets;
  for (const engine::BundleEntry& e : file->Entries()) {
    std::vector<std::string> parts = SafeComponents(e.path);
    if (parts.empty()) return Fail("refusing entry that would leave the folder: " + Vantor::PrintableName(e.path));
    targets.push_back(std::move(parts));
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !IsDirectory(dir)) return Fail("cannot create folder " + dir + (ec ? ": " + ec.message() : ""));

  std::vector<uint8_t> bytes;
  // targets was filled in entry order, so index i names the same entry in both lists. Skipping an
  // entry in the first pass would break this pairing.
  for (size_t i = 0; i < targets.size(); ++i) {
    std::string path = dir;
    const std::vector<std::string>& parts = targets[i];
    // Stops before the last component, which is the file name. Folders are made one level at a
    // time so that each level can be checked before the path goes deeper.
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
      path += "/" + parts[k];
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0) {
        // A link here could lead the write out of the folder.
        if (!S_ISDIR(st.st_mode)) return Fail("not a folder (or a link): " + path);
      } else if (::mkdir(path.c_str(), 0755) != 0) {
        return Fail("cannot create folder " + path + ": " + Errno());
      }
    }
    path += "/" + parts.back();
    const engine::BundleEntry& entry = file->Entries()[i];
    if (engine::BundleStatus s = file->ReadInto(entry, bytes); !s) return Fail(s.error().message);
    engine::IoResult written = engine::AtomicFile::WriteAtomic(path, std::span<const uint8_t>(bytes));
    if (!written) return Fail(path + ": " + written.message);
  }
  return 0;
}

int Lzma(const std::string& in, const std::string& out) {
  std::vector<uint8_t> input;
  if (engine::IoResult read = engine::AtomicFile::ReadAll(in, input); !read) return Fail(in + ": " + read.message);
  lzma_options_lzma options{};
  // This liblzma call returns true on failure, the reverse of the usual convention.
  if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT)) return Fail("liblzma has no default preset");
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) return Fail("cannot start the LZMA encoder");
  // A first guess that leaves room for input that does not shrink, plus the header; the loop below
  // enlarges it when it is too small.
  std::vector<uint8_t> packed(input.size() + input.size() / 3 + 4096);
  stream.next_in = input.data();
  stream.avail_in = input.size();
  stream.next_out = packed.data();
  stream.avail_out = packed.size();
  lzma_ret ret;
  // The whole input is supplied at once, so LZMA_FINISH is used from the first call. LZMA_OK then
  // means the encoder needs more output room. Resizing can move the buffer, so next_out is rebuilt
  // from the number of bytes already used.
  while ((ret = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
    size_t used = packed.size() - stream.avail_out;
    packed.resize(packed.size() * 2);
    stream.next_out = packed.data() + used;
    stream.avail_out = packed.size() - used;
  }
  packed.resize(packed.size() - stream.avail_out);
  lzma_end(&stream);
  // An LZMA-alone header has 13 bytes: one of properties, four of dictionary size and eight of
  // uncompressed size. The length check keeps the write to bytes 5 to 12 below inside the buffer.
  if (ret != LZMA_STREAM_END || packed.size() < 13) {
    return Fail("LZMA encoding of " + in + " failed (code " + std::to_string(static_cast<int>(ret)) + ")");
  }
  // The encoder leaves the size "unknown"; decoders that read exactly the stated number of bytes
  // need the real one (the end marker after it does no harm).
  for (int i = 0; i < 8; ++i) packed[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(input.size()) >> (8 * i));
  std::string error;
  if (!EnsureParent(out, error)) return Fail(error);
  engine::IoResult written = engine::AtomicFile::WriteAtomic(out, std::span<const uint8_t>(packed));
  if (!written) return Fail(out + ": " + written.message);
  return 0;
}

int Unlzma(const std::string& in, const std::string& out) {
  std::string error;
  // The folder is created before decoding starts, so it remains even when the decoder fails.
  if (!EnsureParent(out, error)) return Fail(error);
  const int rc = Vantor::lzma::LzmaUtilDecode(in, out, &error);
  if (rc != Vantor::lzma::kSuccess) return Fail(error.empty() ? "cannot decode " + in : error);
  return 0;
}

int Patch(const std::string& oldFile, const std::string& patch, const std::string& newFile) {
  std::string error;
  if (!EnsureParent(newFile, error)) return Fail(error);
  // Apply takes the patch as its second argument and the new file as its third; all three are
  // plain paths, so the compiler would not notice a swap.
  if (!Vantor::BSDiffPatch::Apply(oldFile, patch, newFile, &error)) {
    return Fail(error.empty() ? "cannot apply " + patch : error);
  }
  return 0;
}

// Builds one record per bundle in the order given, taking the matching priority, dependency and
// packed options out of their maps as it goes. The manifest is written only after each record and
// image entry has passed its checks.
int Manifest(const ManifestOptions& options) {
  std::map<std::string, std::string> priorities, deps, packed;
  std::string error;
  if (!ParsePairs(options.priorities, "priority", priorities, error) || !ParsePairs(options.deps, "deps", deps, error) ||
      !ParsePairs(options.packed, "packed", packed, error)) {
    return Fail(error);
  }
  std::set<std::string> known;
  Vantor::AssetsRes::FullManifest manifest;
  for (const std::string& path : options.bundles) {
    std::string name = fs::path(path).filename().string();
    if (!Vantor::IsSafeResourceName(name)) return Fail("bundle name not allowed in a manifest: " + Vantor::PrintableName(name));
    // Duplicates are found without regard to ASCII case, so "UI.ab" and "ui.ab" clash, whereas the
    // option lookups below need the exact name.
    if (!known.insert(engine::AsciiFolded(name)).second) return Fail("bundle given twice: " + name);
    auto file = engine::BundleFile::Open(path);
    if (!file) return Fail(file.error().message);

    auto record = std::make_shared<AB>();
    record->bundle = name;
    for (const engine::BundleEntry& e : file->Entries()) {
      if (!FitsManifestField(e.path, true)) {
        return Fail("entry cannot be listed in a manifest (has '=', ',' or a line break): " +
                    Vantor::PrintableName(e.path));
      }
      record->assets.push_back(e.path);
    }
    if (auto it = priorities.find(name); it != priorities.end()) {
      const std::string& text = it->second;
      char* endp = nullptr;
      // strtoull sets errno on overflow but does not clear it on success, so an old value would
      // look like a range error.
      errno = 0;
      unsigned long long value = std::strtoull(text.c_str(), &endp, 10);
      // Empty text would otherwise parse as 0, "12x" stops before the end, and strtoull accepts
      // "-1" by wrapping it to a huge number, so each case has its own test.
      if (text.empty() || *endp != '\0' || text[0] == '-' || errno != 0 || value > UINT32_MAX) {
        return Fail("priority of " + name + " is not an unsigned 32-bit number: " + text);
      }
      record->priority = static_cast<uint32_t>(value);
      // Used options are erased so that whatever remains after the loop names a bundle that was
      // not listed.
      priorities.erase(it);
    }
    if (auto it = deps.find(name); it != deps.end()) {
      record->dependencies = AB::SplitList(it->second);
      for (const std::string& dep : record->dependencies) {
        if (dep.empty() || !FitsManifestField(dep, true)) return Fail("bad dependency name of " + name + ": " + dep);
      }
      deps.erase(it);
    }
    std::string hash;
    uint64_t bytes = 0;
    if (!Md5OfFile(path, hash, bytes, error)) return Fail(error);
    record->hash = hash;
    record->size = Kilobytes(bytes);
    // With a packed copy, hash still describes the decoded file, while size is replaced: a
    // 5000-byte bundle with a 1500-byte packed copy is listed as 2 KB, not 5.
    if (auto it = packed.find(name); it != packed.end()) {
      std::string packedHash;
      if (!Md5OfFile(it->second, packedHash, bytes, error)) return Fail(error);
      record->hash2 = packedHash;
      record->size = Kilobytes(bytes);
      packed.erase(it);
    }
    // The check comes before the record is added, and a reported cycle ends the command before any
    // output is written.
    std::vector<std::string> cycle = manifest.FindDependencyCycle(*record);
    if (!cycle.empty()) return Fail("dependency cycle: " + DescribeCycle(cycle));
    manifest.AddAB(record);
  }
  for (const auto* rest : {&priorities, &deps, &packed}) {
    if (!rest->empty()) return Fail("option given for a bundle that is not listed: " + rest->begin()->first);
  }
  if (!options.images.empty()) {
    // Entries are joined with '|' after "I:", for example "I:a,64,32,0,1|b,16,16,0,1". This is why
    // an entry containing '|' is refused below.
    std::string line = "I:";
    for (size_t i = 0; i < options.images.size(); ++i) {
      const std::string& image = options.images[i];
      std::vector<std::string> fields = AB::SplitList(image);
      bool ok = fields.size() == 5 && !fields[0].empty() && image.find('|') == std::string::npos &&
                FitsManifestField(image, false);
      // The four fields after the name must be whole signed 32-bit numbers, so -1 is accepted
      // here, unlike in a priority. The ok in the condition stops at the first bad field.
      for (size_t k = 1; ok && k < fields.size(); ++k) {
        char* endp = nullptr;
        errno = 0;
        long long v = std::strtoll(fields[k].c_str(), &endp, 10);
        ok = !fields[k].empty() && *endp == '\0' && errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
      }
      if (!ok) return Fail("--image expects NAME,WIDTH,HEIGHT,FLAGS,ATLAS with whole numbers, got: " + image);
      if (i > 0) line += '|';
      line += image;
    }
    manifest.SetImageLine(line);
  }
  std::string text = manifest.ToText();
  if (!EnsureParent(options.out, error)) return Fail(error);
  engine::IoResult written = engine::AtomicFile::WriteAtomic(options.out, std::string_view(text));
  if (!written) return Fail(options.out + ": " + written.message);
  return 0;
}

// Checks all names and files before opening the archive, so a wrong argument is reported without
// touching an existing package.
int Package(const std::string& out, const std::string& manifest, const std::vector<std::string>& bundles) {
  std::vector<std::pair<std::string, std::string>> entries = {{"assets/manifest_in", manifest}};
  std::set<std::string> names;
  for (const std::string& path : bundles) {
    std::string name = fs::path(path).filename().string();
    if (!Vantor::IsSafeResourceName(name)) return Fail("bundle name not allowed in a package: " + Vantor::PrintableName(name));
    if (!names.insert(engine::AsciiFolded(name)).second) return Fail("bundle given twice: " + name);
    entries.emplace_back("assets/" + name, path);
  }
  for (const auto& [name, path] : entries) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || ::access(path.c_str(), R_OK) != 0) return Fail("cannot read " + path + ": " + Errno());
    if (!S_ISREG(st.st_mode)) return Fail("not a regular file: " + path);
  }
  std::string error;
  if (!EnsureParent(out, error)) return Fail(error);
  int zerr = 0;
  // libzip writes to a temporary file and renames it when closed, so a failure leaves no half package.
  zip_t* zip = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!zip) {
    // zip_open returned no archive to ask for the reason, so the text is built from the error code
    // and the temporary error object is released afterwards.
    zip_error_t e;
    zip_error_init_with_code(&e, zerr);
    std::string message = "cannot create " + out + ": " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return Fail(message);
  }
  for (const auto& [name, path] : entries) {
    // The range 0 and -1 means the whole file. libzip reads the data when the archive is closed,
    // so the input files must stay in place until then.
    zip_source_t* source = zip_source_file(zip, path.c_str(), 0, -1);
    zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A successful zip_file_add takes over the source, so it is freed here only after a failure.
      // The message is built before zip_discard, which frees the archive that owns the error text.
      if (source) zip_source_free(source);
      std::string message = "cannot add " + path + ": " + zip_strerror(zip);
      zip_discard(zip);
      return Fail(message);
    }
    // Bundles are LZMA already; storing keeps them readable in place.
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // A failed zip_close leaves the archive open, so it still has to be discarded after its error
  // text is copied.
  if (zip_close(zip) != 0) {
    std::string message = "cannot write " + out + ": " + zip_strerror(zip);
    zip_discard(zip);
    return Fail(message);
  }
  return 0;
}

}  // namespace bundletool
