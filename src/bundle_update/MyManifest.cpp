/*
 * Reads, edits and writes the manifest text, in which "=" or a line break ends a piece, and a
 * piece is either an item of comma-separated fields or, after "P:", a list of patch sizes. The
 * stream and path readers gather text for ReadFromString, which splits it with Pieces and sends
 * each piece to Item::FromString or ParsePatches. Bad input is handled in two ways: an unreadable
 * number rejects the whole text, while an unfit name or hash drops just its record. ToText writes
 * the same format back in insertion order.
 */
#include "bundle_update/MyManifest.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <istream>

#include "engine/io/AtomicFile.h"
#include "foundation/Logger.h"
#include "resources/AB.h"
#include "resources/NameRule.h"

namespace {

constexpr std::string_view kPatchPrefix = "P:";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// An unsigned 32-bit decimal as the manifest writers produce it: blanks around it, a plus sign and
// leading zeros pass, like in the full manifest.
bool ParseU32(std::string_view text, uint32_t& out) {
  text = Trim(text);
  bool negative = false;
  // The sign is taken off by hand because from_chars accepts none for an unsigned type: "+7" reads
  // as 7 and "-0" as 0, while "-7" fails below.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: 4294967296 overflows, and "12x" stops early without an error. On
  // failure out stays untouched.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative && value != 0) return false;
  out = value;
  return true;
}

// Walks the pieces between separators without collecting them, so a text of separators costs no memory.
class Pieces {
 public:
  // Any of the characters of `separators` ends a piece.
  Pieces(std::string_view text, std::string_view separators) : text_(text), separators_(separators) {}
  // Empty pieces count: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. The
  // pieces point into the text, which must outlive them.
  bool Next(std::string_view& piece) {
    if (done_) return false;
    size_t at = text_.find_first_of(separators_, start_);
    if (at == std::string_view::npos) {
      piece = text_.substr(start_);
      done_ = true;
    } else {
      piece = text_.substr(start_, at - start_);
      start_ = at + 1;
    }
    return true;
  }

 private:
  std::string_view text_;
  std::string_view separators_;
  size_t start_ = 0;
  bool done_ = false;
};

// The first field of an item piece.
std::string_view BundleField(std::string_view piece) { return piece.substr(0, piece.find(',')); }

// The item piece's priority (its third field, read as a number already) is 0 to 9.
bool IsRequiredPiece(std::string_view piece) {
  Pieces fields(piece, ",");
  std::string_view field;
  for (int i = 0; i < 3; ++i) {
    if (!fields.Next(field)) return false;
  }
  uint32_t priority = 0;
  return ParseU32(field, priority) && priority <= MyManifest::kMaxRequiredPriority;
}

std::string Quoted(std::string_view text) { return "\"" + Vantor::PrintableName(text) + "\""; }

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

// ---- Item

MyManifest::Item::Item(std::string bundleName, uint32_t itemPriority, uint32_t itemSize)
    : bundle(std::move(bundleName)), priority(itemPriority), size(itemSize) {}

bool MyManifest::Item::FromString(std::string_view text) {
  std::string error;
  return FromString(text, error) == ReadResult::Ok;
}

MyManifest::Item::ReadResult MyManifest::Item::FromString(std::string_view text, std::string& error) {
  // Only the first six fields mean anything; the rest are not even looked at.
  std::string_view fields[6];
  size_t count = 0;
  Pieces pieces(text, ",");
  for (std::string_view field; count < 6 && pieces.Next(field);) fields[count++] = field;
  if (count < 5) return ReadResult::Ignored;
  uint32_t newPriority = 0;
  uint32_t newSize = 0;
  // Numbers are checked before names, so a record with both faults is BadNumber and fails a
  // whole-text read instead of being skipped.
  if (!ParseU32(fields[2], newPriority)) {
    error = "priority " + Quoted(fields[2]) + " of bundle " + Quoted(fields[0]) + " is not an unsigned 32-bit number";
    return ReadResult::BadNumber;
  }
  if (!ParseU32(fields[3], newSize)) {
    error = "size " + Quoted(fields[3]) + " of bundle " + Quoted(fields[0]) + " is not an unsigned 32-bit number";
    return ReadResult::BadNumber;
  }
  if (!Vantor::IsSafeResourceName(fields[0])) {
    error = "unsafe bundle name " + Quoted(fields[0]);
    return ReadResult::Unsafe;
  }
  // An empty sixth field is accepted and leaves hash holding an empty string, unlike a five-field
  // item, whose hash is absent.
  if (count > 5 && !fields[5].empty() && !Vantor::IsSafeResourceName(fields[5])) {
    error = "unsafe hash " + Quoted(fields[5]) + " of bundle " + Quoted(fields[0]);
    return ReadResult::Unsafe;
  }
  bundle = std::string(fields[0]);
  priority = newPriority;
  size = newSize;
  hash2 = std::string(fields[4]);
  if (count > 5) {
    hash = std::string(fields[5]);
  } else {
    hash.reset();
  }
  return ReadResult::Ok;
}

// The second field is written empty and ignored on reading: bundle "a.ab" with priority 5, size
// 120, hash2 "X" and hash "Y" becomes "a.ab,,5,120,X,Y".
std::string MyManifest::Item::ToString() const {
  std::string out = bundle;
  out += ",,";
  out += std::to_string(priority);
  out += ',';
  out += std::to_string(size);
  out += ',';
  out += hash2;
  out += ',';
  if (hash) out += *hash;
  return out;
}

// ---- MyManifest

void MyManifest::Add(Item item) {
  // Set takes the key by reference, so passing item.bundle itself would hand it a string that the
  // move had already taken.
  std::string name = item.bundle;
  bundleHashMap.Set(name, std::move(item));
}

void MyManifest::Add(const AB& record) {
  Item item(record.bundle, record.priority, record.size);
  item.hash2 = record.hash2;
  item.hash = record.hash;
  Add(std::move(item));
}

void MyManifest::Add(std::string_view text) {
  Item item;
  std::string error;
  switch (item.FromString(text, error)) {
    case Item::ReadResult::Ok:
      Add(std::move(item));
      break;
    case Item::ReadResult::Ignored:
      break;
    // Here a bad number costs just this record; ReadFromString gives up the whole text for it.
    case Item::ReadResult::BadNumber:
    case Item::ReadResult::Unsafe:
      Logger::LogError("MyManifest: skipped the record: " + error);
      break;
  }
}

// Erasing shifts later entries, so pointers from Find must not be kept across it, nor across an
// Add, which can move the storage.
void MyManifest::Remove(std::string_view bundle) { bundleHashMap.Erase(bundle); }

uint32_t MyManifest::GetPatch(std::string_view oldHash) const {
  // Returning 0 for no patch is unambiguous for parsed maps, because ParsePatches stores at least
  // 1.
  if (!patches) return 0;
  const uint32_t* size = patches->Find(oldHash);
  return size ? *size : 0;
}

std::optional<MyManifest::PatchMap> MyManifest::ParsePatches(std::string_view text, std::string* error) {
  Pieces parts(Trim(text), "|");
  PatchMap map;
  std::string_view hash, sizeText;
  // Takes hash and size in turn: if both hashes pass the name check, "A|30|B|0" gives 30 for A and
  // 1 for B. A last hash without a size is dropped, and an empty text gives an empty map.
  while (parts.Next(hash) && parts.Next(sizeText)) {
    uint32_t size = 0;
    if (!ParseU32(sizeText, size)) {
      SetError(error, "patch size " + Quoted(sizeText) + " of hash " + Quoted(hash) +
                          " is not an unsigned 32-bit number");
      return std::nullopt;
    }
    if (!Vantor::IsSafeResourceName(hash)) {
      Logger::LogError("MyManifest: skipped the patch of an unsafe hash " + Quoted(hash));
      continue;
    }
    map.Set(std::string(hash), std::max<uint32_t>(1, size));
  }
  return map;
}

std::unique_ptr<MyManifest> MyManifest::ReadFromString(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<MyManifest> {
    std::string message = "MyManifest is unreadable: " + why;
    Logger::LogError(message);
    SetError(error, message);
    return nullptr;
  };
  if (text.size() > kMaxTextSize)
    return fail("the text has " + std::to_string(text.size()) + " bytes, over the limit of " +
                std::to_string(kMaxTextSize));

  auto manifest = std::make_unique<MyManifest>();
  // Pieces end at "=" and, in a text written with line breaks, at the end of a line; a carriage
  // return before either ends the piece too (CRLF texts read like LF ones).
  Pieces pieces(text, "=\n");
  for (std::string_view piece; pieces.Next(piece);) {
    if (piece.ends_with('\r')) piece.remove_suffix(1);
    if (piece.substr(0, kPatchPrefix.size()) == kPatchPrefix) {
      std::string why;
      std::optional<PatchMap> map = ParsePatches(piece.substr(kPatchPrefix.size()), &why);
      if (!map) return fail(why);
      manifest->patches = std::move(map);  // a later patch line replaces an earlier one whole
      continue;
    }
    Item item;
    std::string why;
    switch (item.FromString(piece, why)) {
      case Item::ReadResult::Ok:
        manifest->Add(std::move(item));
        break;
      // Empty pieces land here, such as the one after the final "=" or between "=" and a line
      // break.
      case Item::ReadResult::Ignored:
        break;
      case Item::ReadResult::BadNumber:
        return fail(why);
      case Item::ReadResult::Unsafe:
        Logger::LogError("MyManifest: skipped the record: " + why);
        // The read still succeeds without this record, so the name is kept to let the caller learn
        // that a required bundle was refused.
        if (IsRequiredPiece(piece)) manifest->refusedRequired.push_back(Vantor::PrintableName(BundleField(piece)));
        break;
    }
  }
  return manifest;
}

std::unique_ptr<MyManifest> MyManifest::ReadFrom(std::istream& reader, std::string* error) {
  std::string text;
  char buffer[64 * 1024];
  while (reader) {
    reader.read(buffer, sizeof buffer);
    // A short last read sets the fail state but still delivers gcount bytes, so they are appended
    // before the loop tests the stream again. Checking the size on each round keeps an endless
    // stream from collecting more than the limit plus one buffer.
    text.append(buffer, static_cast<size_t>(reader.gcount()));
    if (text.size() > kMaxTextSize) {
      std::string message = "MyManifest is unreadable: the text is longer than the limit of " +
                            std::to_string(kMaxTextSize) + " bytes";
      Logger::LogError(message);
      SetError(error, message);
      return nullptr;
    }
  }
  // Reaching the end also sets the fail bit, so bad is what tells a real read error from a normal
  // finish.
  if (reader.bad()) {
    std::string message = "MyManifest is unreadable: reading the text failed";
    Logger::LogError(message);
    SetError(error, message);
    return nullptr;
  }
  return ReadFromString(text, error);
}

std::unique_ptr<MyManifest> MyManifest::ReadFrom(const std::string& path, std::string* error) {
  struct stat st {};
  // Testing first lets a missing file be logged as a warning, while one that exists but will not
  // open is an error.
  if (::stat(path.c_str(), &st) != 0) {
    std::string message = "MyManifest does not exist: " + path;
    Logger::LogWarning(message);
    SetError(error, message);
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::string message = "MyManifest cannot be opened: " + path;
    Logger::LogError(message);
    SetError(error, message);
    return nullptr;
  }
  return ReadFrom(in, error);
}

std::string MyManifest::ToText() const {
  std::string out;
  for (const auto& [name, item] : bundleHashMap) {
    out += item.ToString();
    out += '=';
  }
  // A present but empty map is written as "P:=" and reads back as present and empty; an absent one
  // writes nothing.
  if (patches) {
    out += kPatchPrefix;
    bool first = true;
    for (const auto& [hash, size] : *patches) {
      if (!first) out += '|';
      first = false;
      out += hash;
      out += '|';
      out += std::to_string(size);
    }
    out += '=';
  }
  return out;
}

bool MyManifest::WriteTo(const std::string& path) const {
  engine::IoResult result = engine::AtomicFile::WriteAtomic(path, ToText());
  if (!result) {
    Logger::LogError("MyManifest cannot be written to " + path + ": " + result.message);
    return false;
  }
  return true;
}
