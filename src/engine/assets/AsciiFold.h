#pragma once
// ASCII-only case folding for names that are compared without regard to letter case.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiFolded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

inline bool AsciiEqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Hash and equality for unordered containers keyed without regard to ASCII letter case.
// FNV-1a over the folded bytes; Continue lets a name be hashed from its pieces.
struct AsciiFoldHash {
  using is_transparent = void;
  static constexpr size_t kStart = 14695981039346656037ull;
  static size_t Continue(size_t h, std::string_view text) {
    for (char c : text) {
      h ^= static_cast<unsigned char>(AsciiLower(c));
      h *= 1099511628211ull;
    }
    return h;
  }
  size_t operator()(std::string_view text) const { return Continue(kStart, text); }
};

struct AsciiFoldEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return AsciiEqualsFolded(a, b); }
};

}  // namespace engine
