#pragma once
// The remote manifest of the directory answer: the bundles the server side wants the client to have, with
// their sizes and digests, and the patch sizes the content network offers from older bundle versions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class AB;

// A map that enumerates in insertion order; replacing a value keeps its place. Keys are exact.
template <class V>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  V* Find(std::string_view key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(std::string_view key) const { return const_cast<InsertionOrderedMap*>(this)->Find(key); }
  void Set(const std::string& key, V value) {
    auto [it, added] = index_.emplace(key, entries_.size());
    if (added) {
      entries_.emplace_back(key, std::move(value));
    } else {
      entries_[it->second].second = std::move(value);
    }
  }
  bool Erase(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    return true;
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

class MyManifest {
 public:
  // One bundle the server side wants: name, download priority, size in kilobytes and digests.
  class Item {
   public:
    std::string bundle;               // name on the content network and in the local folder
    uint32_t priority = 0;            // 0 to 9 required, 10 to 99 fetched without waiting, 100 and up not fetched
    uint32_t size = 0;                // kilobytes of the compressed bundle
    std::string hash2;                // carried and written, never compared
    std::optional<std::string> hash;  // upper-case hex MD5 of the decoded bundle; what cache decisions compare

    Item() = default;
    // An item without digests, such as the planner's "manifest2".
    Item(std::string bundle, uint32_t priority, uint32_t size);

    // How a text piece reads as an item.
    enum class ReadResult {
      Ok,
      Ignored,    // fewer than five fields: not an item
      BadNumber,  // priority or size is no unsigned 32-bit decimal: the whole text is unreadable
      Unsafe,     // name or hash unfit for a path or URL: the record is skipped
    };
    // True only when the piece is an item; the item is unchanged otherwise.
    bool FromString(std::string_view text);
    ReadResult FromString(std::string_view text, std::string& error);
    // The six written fields joined by ",", without the final "=".
    std::string ToString() const;
  };

  using ItemMap = InsertionOrderedMap<Item>;
  using PatchMap = InsertionOrderedMap<uint32_t>;

  // What a read accepts; the decoded manifest comes from outside and must not grow memory without bound.
  static constexpr size_t kMaxTextSize = 4u << 20;

  ItemMap bundleHashMap;                // by exact bundle name
  std::optional<PatchMap> patches;      // old bundle hash -> patch size in kilobytes (at least 1)
  // Names (made printable) of the records of priority 0 to 9 that the last read refused as unfit for a
  // path or URL: the update cannot give play those bundles.
  std::vector<std::string> refusedRequired;
  static constexpr uint32_t kMaxRequiredPriority = 9;

  MyManifest() = default;

  void Add(Item item);
  void Add(const AB& record);
  // Added only when the text reads as an item; an unsafe one is logged.
  void Add(std::string_view text);
  void Remove(std::string_view bundle);
  Item* Find(std::string_view bundle) { return bundleHashMap.Find(bundle); }
  const Item* Find(std::string_view bundle) const { return bundleHashMap.Find(bundle); }

  // Kilobytes of the patch from that old hash, or 0 when there is none.
  uint32_t GetPatch(std::string_view oldHash) const;

  // None, with the failure logged (and given in `error`), when the text is unreadable or too long.
  static std::unique_ptr<MyManifest> ReadFrom(std::istream& reader, std::string* error = nullptr);
  static std::unique_ptr<MyManifest> ReadFromString(std::string_view text, std::string* error = nullptr);
  // None for a missing file ("MyManifest does not exist: " + path) and for an unreadable one.
  static std::unique_ptr<MyManifest> ReadFrom(const std::string& path, std::string* error = nullptr);

  std::string ToText() const;
  // Replaces the file whole; false with the failure logged.
  bool WriteTo(const std::string& path) const;

  // The patch map of a patch piece (the text after "P:"); none when a size is no unsigned 32-bit decimal.
  // Pairs whose hash is unfit for a path are logged and left out.
  static std::optional<PatchMap> ParsePatches(std::string_view text, std::string* error = nullptr);
};
