#pragma once
// A full manifest in memory ("manifest_", "manifest_in", "manifest2"): bundle records by name,
// assets by name, and the image line.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "resources/ABFetcher.h"
#include "resources/TexInfo.h"

namespace Vantor::AssetsRes {

// Bundle records keyed by name without regard to ASCII case, yielded in the order they were
// first stored (a replaced record keeps its place).
class ABMap {
 public:
  std::shared_ptr<AB> Find(std::string_view bundle) const;
  void Set(std::shared_ptr<AB> record);
  bool Erase(std::string_view bundle);
  // Removes every record the predicate picks, in one pass.
  size_t EraseIf(const std::function<bool(const AB&)>& pick);
  void Clear();
  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

 private:
  void Reindex();
  std::vector<std::shared_ptr<AB>> records_;
  std::unordered_map<std::string, size_t, engine::AsciiFoldHash, engine::AsciiFoldEqual> index_;
};

class FullManifest : public ABFetcher {
 public:
  // Maps a file name to its path in the local resource folder. The resource manager installs it;
  // until then `Validate` and `RefrshSave` have no folder to work in and say so.
  using LocalPathFn = std::function<std::string(std::string_view name)>;
  static void SetLocalPathSource(LocalPathFn source);

  // The largest manifest text read from outside (the package's "manifest_in", the content network's
  // "manifest2"): it lists every asset of every bundle, which stays far below this.
  static constexpr size_t kMaxTextSize = size_t{64} << 20;
  static std::optional<std::string> LocalPath(std::string_view name);

  FullManifest();
  ~FullManifest() override;
  FullManifest(FullManifest&&) noexcept;
  FullManifest& operator=(FullManifest&&) noexcept;
  FullManifest(const FullManifest&) = delete;  // use Copy(): records are shared objects
  FullManifest& operator=(const FullManifest&) = delete;

  std::shared_ptr<AB> Get(std::string_view bundle) const;

  std::shared_ptr<AB> GetAbByBundle(std::string_view bundle) override { return Get(bundle); }
  std::shared_ptr<AB::ABIndexer> GetABIndexer(std::string_view assetName) override;
  // Stores the record under its bundle name, replacing any record of that name. A record whose
  // name or hash is unfit for a path, or whose dependencies would loop back to it, is logged and
  // not stored.
  void AddAB(std::shared_ptr<AB> record) override;
  void BundleFailed(std::string_view bundle) override { Remove(bundle); }

  void Remove(std::string_view bundle);
  std::vector<std::shared_ptr<AB>> GetABs() const;
  const ABMap& GetABMap() const { return abMap_; }

  // A record of that bundle exists here and its hash equals the given one.
  bool IsCached(std::string_view bundle, const std::optional<std::string>& hash) const;
  bool IsCached(const AB& record) const { return IsCached(record.bundle, record.hash); }
  std::optional<std::string> GetHash(std::string_view bundle) const;
  // True when the remote side holds as many bundles as here and, for each record here, has an item of
  // that bundle with an equal hash. `remoteHash` answers whether the remote side has the bundle and
  // sets its hash.
  using RemoteHashFn = std::function<bool(std::string_view bundle, std::optional<std::string>& hash)>;
  bool MatchTo(size_t remoteCount, const RemoteHashFn& remoteHash) const;

  // The whole image line including its "I:", when there is one.
  const std::optional<std::string>& GetImageLine() const { return imageLine_; }
  void SetImageLine(std::optional<std::string> line) { imageLine_ = std::move(line); }
  void SetImageString(const FullManifest& other) { imageLine_ = other.imageLine_; }
  // The image entries after "I:"; none without an image line, and none with the reason logged (and
  // given in `error`) when an entry is unreadable.
  std::optional<std::vector<TexInfo>> GetTexInfos(std::string* error = nullptr) const;
  // Image line = "I:" + the entries joined by "|".
  void SetTexInfos(const std::vector<TexInfo>& list);

  bool IsSimplified() const { return isSimplified_; }
  // The bundles whose records the last read dropped because they lie on a dependency cycle.
  const std::vector<std::string>& DroppedOnCycles() const { return droppedOnCycles_; }
  void Simplify();
  // Simplifies, then drops the records whose bundle file is missing from the local resource folder.
  void Validate();

  // Replace the whole content by the parsed text; false (content unchanged) when the text is
  // unreadable.
  bool ReadFrom(std::istream& reader);
  bool ReadFromString2(std::string_view text);
  static std::unique_ptr<FullManifest> ReadFromString(std::string_view text);
  // None when the file is missing or unreadable.
  static std::unique_ptr<FullManifest> Read(const std::string& path);
  // False, content unchanged, when the file is missing ("MyManifest does not exist: ") or unreadable.
  bool ReadFrom(const std::string& path);

  std::string ToText() const;
  bool WriteTo(std::ostream& writer) const;
  // Replaces the file atomically (temporary file, fsync, rename); false and logged on failure.
  bool WriteTo(const std::string& path) const;

  FullManifest Copy() const;
  // Keeps the records the new manifest holds with an equal hash (taking its record objects) and its
  // image line, then writes "manifest_".
  void RefrshSave(const FullManifest& newManifest);

 private:
  bool Parse(std::string_view text);
  bool Accept(const AB& record) const;
  void DropCycles();
  void BuildAssetIndex();

  ABMap abMap_;
  std::optional<std::string> imageLine_;
  // Built on the first asset lookup after a change; null while absent.
  struct AssetIndex;
  std::unique_ptr<AssetIndex> assetIndex_;
  bool isSimplified_ = false;
  std::vector<std::string> droppedOnCycles_;
};

}  // namespace Vantor::AssetsRes
