#include "bundle_update/Base64.h"

#include <array>

namespace Vantor {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kSkip = -2;
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> MakeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  for (char c : {' ', '\t', '\r', '\n', '\v', '\f'}) table[static_cast<uint8_t>(c)] = kSkip;
  return table;
}

constexpr std::array<int8_t, 256> kTable = MakeTable();

}  // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Base64::Decode(std::string_view text, size_t maxBytes) {
  // First pass: count the characters and find where the padding begins, so the output is sized once.
  size_t symbols = 0;
  size_t padding = 0;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (c == '=') {
      ++padding;
      continue;
    }
    int8_t v = kTable[c];
    if (v == kSkip) continue;
    if (v == kInvalid || padding > 0) return std::nullopt;  // a symbol after "=" is malformed too
    ++symbols;
  }
  if (padding > 2 || (symbols + padding) % 4 != 0) return std::nullopt;
  if (padding > 0 && symbols % 4 + padding != 4) return std::nullopt;
  const size_t size = symbols / 4 * 3 + (symbols % 4 == 0 ? 0 : symbols % 4 - 1);
  if (size > maxBytes) return std::nullopt;

  std::vector<uint8_t> out;
  out.reserve(size);
  uint32_t acc = 0;
  int bits = 0;
  for (char ch : text) {
    int8_t v = kTable[static_cast<uint8_t>(ch)];
    if (v < 0) continue;  // blanks and the padding, both checked above
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

}  // namespace Vantor
