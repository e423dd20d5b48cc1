/*
 * Keeps bundle records in list order with a lookup by name, reads them from text and writes them
 * back, and finds assets by file name. Text goes through Parse, which fills a fresh map, swaps it
 * in and then removes records on dependency loops; AddAB makes the same check for a single record
 * before storing it. The asset index is built at the first lookup, and changes to the records
 * discard it, so code that alters them must reset it too. Validate and RefrshSave need the local
 * path source to be set beforehand.
 */
#include "resources/FullManifest.h"

#include <sys/stat.h>

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"
#include "resources/NameRule.h"

namespace Vantor::AssetsRes {

using engine::Log;

namespace {

constexpr std::string_view kImagePrefix = "I:";
constexpr std::string_view kManifestName = "manifest_";

FullManifest::LocalPathFn& LocalPathSource() {
  // A static inside the function is made at first use, so a setter that runs during static
  // initialization finds it constructed.
  static FullManifest::LocalPathFn source;
  return source;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The whole file, or none (logged) when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::string text;
  if (engine::IoResult read = engine::AtomicFile::ReadAll(path, text); !read) {
    Log::Error("Cannot read manifest file: " + read.message);
    return std::nullopt;
  }
  return text;
}

}  // namespace

// ---- ABMap

std::shared_ptr<AB> ABMap::Find(std::string_view bundle) const {
  auto it = index_.find(bundle);
  return it == index_.end() ? nullptr : records_[it->second];
}

void ABMap::Set(std::shared_ptr<AB> record) {
  // A replacement takes the old record's position, so the order seen by iteration and by ToText
  // does not change. The record must not be null.
  auto it = index_.find(std::string_view(record->bundle));
  if (it != index_.end()) {
    records_[it->second] = std::move(record);
    return;
  }
  index_.emplace(record->bundle, records_.size());
  records_.push_back(std::move(record));
}

bool ABMap::Erase(std::string_view bundle) {
  auto it = index_.find(bundle);
  if (it == index_.end()) return false;
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Erasing moves the later records down by one, so the stored positions are rebuilt. To drop
  // several records use EraseIf, which rebuilds once.
  Reindex();
  return true;
}

size_t ABMap::EraseIf(const std::function<bool(const AB&)>& pick) {
  size_t before = records_.size();
  std::erase_if(records_, [&](const std::shared_ptr<AB>& r) { return pick(*r); });
  if (records_.size() != before) Reindex();
  return before - records_.size();
}

void ABMap::Clear() {
  records_.clear();
  index_.clear();
}

void ABMap::Reindex() {
  index_.clear();
  index_.reserve(records_.size());
  for (size_t i = 0; i < records_.size(); ++i) index_.emplace(records_[i]->bundle, i);
}

// ---- FullManifest

void FullManifest::SetLocalPathSource(LocalPathFn source) { LocalPathSource() = std::move(source); }

std::optional<std::string> FullManifest::LocalPath(std::string_view name) {
  const LocalPathFn& source = LocalPathSource();
  if (!source) return std::nullopt;
  return source(name);
}

std::shared_ptr<AB> FullManifest::Get(std::string_view bundle) const { return abMap_.Find(bundle); }

bool FullManifest::Accept(const AB& record) const {
  // Bundle names are turned into local file paths, so a name that fails the rule is kept out of
  // the map. An absent or empty hash is accepted; any other has to pass the same rule.
  if (!IsSafeResourceName(record.bundle)) {
    Log::Error("Skipped a bundle record with an unsafe name: " + PrintableName(record.bundle));
    return false;
  }
  if (record.hash && !record.hash->empty() && !IsSafeResourceName(*record.hash)) {
    Log::Error("Skipped the bundle record " + record.bundle + ": unsafe hash " + PrintableName(*record.hash));
    return false;
  }
  return true;
}

void FullManifest::AddAB(std::shared_ptr<AB> record) {
  if (!record || !Accept(*record)) return;
  // Runs before Set, on the new record's own dependencies, so the map gains no loop. A refused
  // replacement leaves the earlier record of that bundle in place.
  std::vector<std::string> cycle = FindDependencyCycle(*record);
  if (!cycle.empty()) {
    Log::Error("Refused the bundle record " + record->bundle + ": dependency cycle " + DescribeCycle(cycle));
    return;
  }
  abMap_.Set(std::move(record));
  assetIndex_.reset();
}

void FullManifest::Remove(std::string_view bundle) {
  abMap_.Erase(bundle);
  assetIndex_.reset();
}

std::vector<std::shared_ptr<AB>> FullManifest::GetABs() const { return {abMap_.begin(), abMap_.end()}; }

std::optional<std::vector<TexInfo>> FullManifest::GetTexInfos(std::string* error) const {
  // No image line is not an error: the answer is none and `error` stays untouched, while an
  // unreadable line fills it.
  if (!imageLine_) return std::nullopt;
  std::string why;
  // The cut is within the text because Parse stores only lines that begin with the prefix and
  // SetTexInfos writes it in front.
  std::string_view entries = std::string_view(*imageLine_).substr(kImagePrefix.size());
  std::optional<std::vector<TexInfo>> list = TexInfo::Parse(entries, &why);
  if (!list) {
    Log::Error("Unreadable image line: " + why);
    if (error) *error = std::move(why);
  }
  return list;
}

void FullManifest::SetTexInfos(const std::vector<TexInfo>& list) {
  imageLine_ = std::string(kImagePrefix) + TexInfo::ToString(list);
}

bool FullManifest::IsCached(std::string_view bundle, const std::optional<std::string>& hash) const {
  std::shared_ptr<AB> record = abMap_.Find(bundle);
  // Two absent hashes count as equal, but an absent hash and an empty one do not.
  return record && record->hash == hash;
}

std::optional<std::string> FullManifest::GetHash(std::string_view bundle) const {
  std::shared_ptr<AB> record = abMap_.Find(bundle);
  if (!record) return std::nullopt;
  return record->hash;
}

bool FullManifest::MatchTo(size_t remoteCount, const RemoteHashFn& remoteHash) const {
  // With equal counts it is enough to look up each local record on the remote side: an extra
  // remote bundle would need a local one without a match.
  if (remoteCount != abMap_.size()) return false;
  for (const std::shared_ptr<AB>& record : abMap_) {
    std::optional<std::string> hash;
    if (!remoteHash(record->bundle, hash) || hash != record->hash) return false;
  }
  return true;
}

// Asset names to (record, asset) positions, without regard to ASCII case. Names are hashed and
// compared from their pieces (file name of the path, then the postfix), so building the index
// allocates nothing per asset; the indexer is made when a lookup finds its asset.
struct FullManifest::AssetIndex {
  struct Slot {
    // The full hash is kept so that a probe compares characters only when the hashes are equal.
    size_t hash = 0;
    uint32_t record = 0;  // position in `records` + 1; 0 marks a free slot
    uint32_t asset = 0;
  };
  // A snapshot in map order. It shares the records, so they stay alive as long as the index does.
  std::vector<std::shared_ptr<AB>> records;
  // An open addressing table: a name goes to the first free slot from `hash & mask` on, wrapping
  // at the end. The size is a power of two and at least half of the slots stay free, which is what
  // ends a search for an unknown name.
  std::vector<Slot> slots;
  size_t mask = 0;

  static std::string_view FileName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  }
  static std::string_view Postfix(const AB& record) {
    return record.postfix ? std::string_view(*record.postfix) : std::string_view();
  }

  bool Matches(const Slot& slot, std::string_view name) const {
    const AB& record = *records[slot.record - 1];
    if (slot.asset >= record.assets.size()) return false;  // the record changed behind our back
    std::string_view file = FileName(record.assets[slot.asset]);
    std::string_view postfix = Postfix(record);
    // The length test has to come first: it guarantees that cutting the name at the file name's
    // length stays within it.
    return name.size() == file.size() + postfix.size() &&
           engine::AsciiEqualsFolded(name.substr(0, file.size()), file) &&
           engine::AsciiEqualsFolded(name.substr(file.size()), postfix);
  }

  // The slot holding the name, or the free slot where it would go.
  Slot& Probe(std::string_view name, size_t hash) {
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.record == 0 || (slot.hash == hash && Matches(slot, name))) return slot;
    }
  }
  // The same for a name given as its pieces.
  Slot& Probe(const AB& record, std::string_view file, size_t hash) {
    std::string_view postfix = Postfix(record);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.record == 0) return slot;
      if (slot.hash != hash) continue;
      const AB& other = *records[slot.record - 1];
      std::string_view otherFile = FileName(other.assets[slot.asset]);
      std::string_view otherPostfix = Postfix(other);
      if (file.size() + postfix.size() != otherFile.size() + otherPostfix.size()) continue;
      // The joined texts are compared because equal names can be split differently: "ab" + "c" and
      // "a" + "bc" are the same asset name. The strings are built only after hash and length
      // agree.
      std::string a = std::string(file) + std::string(postfix);
      if (engine::AsciiEqualsFolded(a, std::string(otherFile) + std::string(otherPostfix))) return slot;
    }
  }
};

// Defined here, where AssetIndex is complete, as the pointer that owns it needs the full type to
// destroy it.
FullManifest::FullManifest() = default;
FullManifest::~FullManifest() = default;
FullManifest::FullManifest(FullManifest&&) noexcept = default;
FullManifest& FullManifest::operator=(FullManifest&&) noexcept = default;

void FullManifest::BuildAssetIndex() {
  assetIndex_ = std::make_unique<AssetIndex>();
  AssetIndex& index = *assetIndex_;
  size_t total = 0;
  for (const std::shared_ptr<AB>& record : abMap_) total += record->assets.size();
  // Doubles until it holds twice the assets: 8 assets keep 16 slots, 9 need 18 and get 32. An
  // empty manifest still gets 16, so a lookup has a free slot to end on.
  size_t size = 16;
  while (size < total * 2) size <<= 1;
  index.slots.resize(size);
  index.mask = size - 1;
  index.records.assign(abMap_.begin(), abMap_.end());
  for (size_t r = 0; r < index.records.size(); ++r) {
    const AB& record = *index.records[r];
    std::string_view postfix = AssetIndex::Postfix(record);
    for (size_t a = 0; a < record.assets.size(); ++a) {
      std::string_view file = AssetIndex::FileName(record.assets[a]);
      // Hashing the postfix on top of the file name has to give the hash of the joined name, since
      // GetABIndexer hashes the whole name it is asked for.
      size_t hash = engine::AsciiFoldHash::Continue(engine::AsciiFoldHash()(file), postfix);
      AssetIndex::Slot& slot = index.Probe(record, file, hash);
      // On a duplicate name the asset of the earlier record wins; the later one is logged and
      // cannot be found by name.
      if (slot.record != 0) {
        Log::Error("FullManifest has dup " + std::string(file) + std::string(postfix) +
                   ". The bundles: " + index.records[slot.record - 1]->bundle + " and " + record.bundle);
        continue;
      }
      slot = {hash, static_cast<uint32_t>(r + 1), static_cast<uint32_t>(a)};
    }
  }
}

std::shared_ptr<AB::ABIndexer> FullManifest::GetABIndexer(std::string_view assetName) {
  if (!assetIndex_) BuildAssetIndex();
  const AssetIndex::Slot& slot = assetIndex_->Probe(assetName, engine::AsciiFoldHash()(assetName));
  if (slot.record == 0) return nullptr;
  const std::shared_ptr<AB>& record = assetIndex_->records[slot.record - 1];
  // A new indexer is made at each call; it shares the record with the manifest.
  return std::make_shared<AB::ABIndexer>(record->assets[slot.asset], record);
}

void FullManifest::Simplify() {
  // The flag keeps records from being simplified twice. Parse sets it as well when the text
  // already holds a record with a prefix.
  if (isSimplified_) return;
  Log::Info("Simplified manifest");
  for (const std::shared_ptr<AB>& record : abMap_) record->Simplify();
  isSimplified_ = true;
  assetIndex_.reset();
}

void FullManifest::Validate() {
  if (abMap_.empty()) return;
  if (!isSimplified_) Simplify();
  // Without a source LocalPath returns none, and the predicate below dereferences its result, so
  // this test must stay ahead of it.
  if (!LocalPathSource()) {
    Log::Error("FullManifest cannot validate: no local resource folder");
    return;
  }
  abMap_.EraseIf([](const AB& record) { return !FileExists(*LocalPath(record.bundle)); });
  assetIndex_.reset();
}

// Drops every record that lies on a dependency loop (the strongly connected parts of the
// dependency graph with more than one record, and records that depend on themselves).
void FullManifest::DropCycles() {
  droppedOnCycles_.clear();
  // The copies keep the records alive, so their addresses can serve as keys until the last erase.
  std::vector<std::shared_ptr<AB>> nodes(abMap_.begin(), abMap_.end());
  const size_t n = nodes.size();
  std::unordered_map<const AB*, size_t> id;
  id.reserve(n);
  for (size_t i = 0; i < n; ++i) id.emplace(nodes[i].get(), i);
  auto edges = [&](size_t v) {
    std::vector<size_t> out;
    for (const std::string& dep : nodes[v]->dependencies) {
      // A dependency without a record is left out, as it cannot be part of a loop.
      if (std::shared_ptr<AB> target = abMap_.Find(dep)) out.push_back(id.at(target.get()));
    }
    return out;
  };

  constexpr size_t kUnvisited = static_cast<size_t>(-1);
  // Tarjan's algorithm with a stack of its own: `order` numbers the records as they are reached,
  // and `low` is the smallest number known to be reachable from a record within its unfinished
  // part. With a -> b -> a, a gets 0 and b gets 1; b sees a on the stack and lowers its `low` to
  // 0.
  std::vector<size_t> order(n, kUnvisited), low(n, 0);
  std::vector<bool> onStack(n, false), dropped(n, false);
  std::vector<size_t> sccStack;
  struct Frame {
    size_t v;
    std::vector<size_t> out;
    size_t next;
  };
  size_t counter = 0;
  bool any = false;
  for (size_t root = 0; root < n; ++root) {
    if (order[root] != kUnvisited) continue;
    std::vector<Frame> stack;
    auto enter = [&](size_t v) {
      order[v] = low[v] = counter++;
      sccStack.push_back(v);
      onStack[v] = true;
      stack.push_back({v, edges(v), 0});
    };
    enter(root);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next < f.out.size()) {
        // The index is copied out because `enter` pushes a frame, after which `f` may dangle.
        size_t w = f.out[f.next++];
        if (order[w] == kUnvisited) {
          enter(w);
        } else if (onStack[w]) {
          low[f.v] = std::min(low[f.v], order[w]);
        }
        continue;
      }
      size_t v = f.v;
      // Taken before the pop destroys the frame. A record that depends on itself forms a part of
      // size one, so the size alone would not reveal it.
      bool selfLoop = std::find(f.out.begin(), f.out.end(), v) != f.out.end();
      stack.pop_back();
      // Hands the result to the record that led here, as a recursive call would on its return.
      if (!stack.empty()) low[stack.back().v] = std::min(low[stack.back().v], low[v]);
      // Equality marks the first record reached of its part. In a -> b -> a this skips b (0
      // against 1) and stops at a, and the records above a on sccStack, together with a, form the
      // part.
      if (low[v] != order[v]) continue;
      std::vector<size_t> component;
      while (true) {
        size_t w = sccStack.back();
        sccStack.pop_back();
        onStack[w] = false;
        component.push_back(w);
        if (w == v) break;
      }
      if (component.size() > 1 || selfLoop) {
        std::vector<std::string> names;
        // Read backwards because the stack gave the records last reached first. A single record is
        // named twice, as "a -> a".
        for (auto it = component.rbegin(); it != component.rend(); ++it) names.push_back(nodes[*it]->bundle);
        if (names.size() == 1) names.push_back(names.front());
        Log::Error("Refused bundle records on a dependency cycle: " + DescribeCycle(names));
        for (size_t w : component) {
          dropped[w] = true;
          droppedOnCycles_.push_back(nodes[w]->bundle);
        }
        any = true;
      }
    }
  }
  if (any) {
    // Erased only after the whole walk, since `edges` looks records up in the map. With a -> b ->
    // c -> b, b and c go while a stays, its dependency now without a record.
    abMap_.EraseIf([&](const AB& record) { return dropped[id.at(&record)]; });
  }
}

bool FullManifest::Parse(std::string_view text) {
  // Everything is gathered in locals and moved in at the end, so a text that fails leaves the
  // manifest as it was.
  ABMap map;
  std::optional<std::string> image;
  bool simplified = false;
  size_t lineNumber = 0;
  size_t start = 0;
  // The comparison includes the end of the text, so the last line needs no newline: "x\ny" gives
  // "x" and "y", and the next start, 4, passes the size of 3. A text that ends with a newline
  // gives one more, empty line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Texts written with CRLF line ends read like LF ones: a carriage return at the end ends the line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    start = end + 1;
    ++lineNumber;
    if (line.substr(0, kImagePrefix.size()) == kImagePrefix) {
      // Kept whole with its prefix, so ToText can write it back unchanged. If there are several,
      // the last one counts.
      image.emplace(line);
      continue;
    }
    std::string error;
    std::shared_ptr<AB> record = AB::Parse(line, error);
    if (!error.empty()) {
      Log::Error("Unreadable manifest, line " + std::to_string(lineNumber) + ": " + error);
      return false;
    }
    // A refused record costs only its own line, whereas a line that AB::Parse reports as an error
    // fails the whole text.
    if (!record || !Accept(*record)) continue;
    if (record->prefix && !record->prefix->empty()) simplified = true;
    // A bundle listed twice keeps the first line's position with the later line's record.
    map.Set(std::move(record));
  }
  abMap_ = std::move(map);
  imageLine_ = std::move(image);
  isSimplified_ = simplified;
  assetIndex_.reset();
  // Runs once the map is complete, because a line may name dependencies that are listed further
  // down.
  DropCycles();
  return true;
}

bool FullManifest::ReadFrom(std::istream& reader) {
  std::string text((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  if (reader.bad()) {
    Log::Error("FullManifest: reading the text failed");
    return false;
  }
  return Parse(text);
}

bool FullManifest::ReadFromString2(std::string_view text) {
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  Log::Info("ReadFromString2   lins:" + std::to_string(lines));
  Log::Info("ReadFromString2   content:" + std::string(text));
  return Parse(text);
}

std::unique_ptr<FullManifest> FullManifest::ReadFromString(std::string_view text) {
  auto manifest = std::make_unique<FullManifest>();
  if (!manifest->Parse(text)) return nullptr;
  return manifest;
}

std::unique_ptr<FullManifest> FullManifest::Read(const std::string& path) {
  if (!FileExists(path)) {
    Log::Warning("Cannot find file: " + path);
    return nullptr;
  }
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return nullptr;
  return ReadFromString(*text);
}

bool FullManifest::ReadFrom(const std::string& path) {
  if (!FileExists(path)) {
    Log::Warning("MyManifest does not exist: " + path);
    return false;
  }
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return false;
  return Parse(*text);
}

std::string FullManifest::ToText() const {
  std::string out;
  for (const std::shared_ptr<AB>& record : abMap_) {
    record->AppendTo(out);
    out += '\n';
  }
  if (imageLine_) {
    out += *imageLine_;
    out += '\n';
  }
  return out;
}

bool FullManifest::WriteTo(std::ostream& writer) const {
  std::string text = ToText();
  writer.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Tells whether the stream is still good, so it is also false when the stream had failed before
  // the call.
  return static_cast<bool>(writer);
}

bool FullManifest::WriteTo(const std::string& path) const {
  std::string text = ToText();
  engine::IoResult written = engine::AtomicFile::WriteAtomic(path, std::string_view(text));
  if (!written) Log::Error("Failed to write manifest " + path + ": " + written.message);
  return written.ok;
}

FullManifest FullManifest::Copy() const {
  FullManifest copy;
  copy.imageLine_ = imageLine_;
  // Each record goes through its own Copy, so the two manifests do not hold the same pointers. The
  // asset index is not carried over; the copy builds one when first asked.
  for (const std::shared_ptr<AB>& record : abMap_) copy.abMap_.Set(record->Copy());
  return copy;
}

void FullManifest::RefrshSave(const FullManifest& newManifest) {
  // The names are collected first because the map is emptied before it is refilled. Bundles that
  // newManifest does not report as cached are dropped, and bundles known only to it are not added.
  std::vector<std::string> kept;
  for (const std::shared_ptr<AB>& record : abMap_) {
    if (newManifest.IsCached(*record)) kept.push_back(record->bundle);
  }
  abMap_.Clear();
  assetIndex_.reset();
  // The records come from newManifest and are shared with it, not copied, so a change to one shows
  // in both manifests.
  for (const std::string& bundle : kept) abMap_.Set(newManifest.Get(bundle));
  imageLine_ = newManifest.imageLine_;
  std::optional<std::string> path = LocalPath(kManifestName);
  if (!path) {
    // Only the saving is given up here; the records in memory have been replaced already.
    Log::Error("FullManifest cannot save: no local resource folder");
    return;
  }
  WriteTo(*path);
}

}  // namespace Vantor::AssetsRes
