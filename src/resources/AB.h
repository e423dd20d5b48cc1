#pragma once
// One bundle record of a full manifest: its assets, dependencies, download priority, size and digests.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AB {
 public:
  class ABIndexer;  // one asset of a bundle (ABIndexer.h)

  std::string bundle;                  // name and file name; compared without regard to ASCII case
  std::optional<std::string> prefix;   // directory common to all assets, ending in "/", when simplified
  std::optional<std::string> postfix;  // extension common to all assets, with its dot, when simplified
  uint32_t priority = 0;               // 0 to 9: required before play
  uint32_t size = 0;                   // kilobytes of the compressed bundle on the content network
  std::string hash2;                   // carried and written, never compared
  std::optional<std::string> hash;     // digest of the bundle; cache decisions compare it exactly
  std::vector<std::string> assets;     // relative to prefix and without postfix when simplified
  std::vector<std::string> dependencies;

  // A record line of at least eight "="-fields; none for any other line. With `error`, a line whose
  // priority or size is not an unsigned 32-bit decimal sets the error text (the whole text is then
  // unreadable) and answers none.
  static std::shared_ptr<AB> Parse(std::string_view line);
  static std::shared_ptr<AB> Parse(std::string_view line, std::string& error);
  // Fills the fields from a split record line (at least eight fields); false with `error` on a bad number.
  bool FromFields(const std::vector<std::string_view>& fields, std::string& error);
  static std::vector<std::string> SplitList(std::string_view text);
  static void AppendList(std::string& out, const std::vector<std::string>& list);

  // The nine-field record line, without line feed.
  std::string ToString() const;
  void AppendTo(std::string& out) const;
  // A new record with the same values.
  std::shared_ptr<AB> Copy() const;
  // Moves the common directory into `prefix` and the common extension into `postfix`.
  void Simplify();
};

using ABPtr = std::shared_ptr<AB>;
