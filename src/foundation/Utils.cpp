/*
 * Holds stateless helpers for files, dotted version texts and static Java calls. File helpers
 * report failures by throwing, while version parsing answers with an empty optional, which
 * IsLargerOrEqual turns into a log line and false.
 */
#include "foundation/Utils.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/Logger.h"

namespace Vantor {

void Utils::SaveByteArray(const std::vector<uint8_t>* bytes, const std::string& path) {
  if (bytes == nullptr) return;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::system_error(errno, std::generic_category(), "Cannot write " + path);
  // An empty vector may have a null data pointer, so fwrite is skipped and the count of 0 still
  // matches the size.
  const size_t written = bytes->empty() ? 0 : std::fwrite(bytes->data(), 1, bytes->size(), f);
  // errno is saved before fclose can overwrite it.
  const int err = errno;
  const bool closed = std::fclose(f) == 0;
  // Buffered bytes may reach the disk only at fclose, so a full count from fwrite does not prove
  // success. EIO stands in when no error number was left.
  if (written != bytes->size() || !closed) {
    throw std::system_error(err != 0 ? err : EIO, std::generic_category(), "Cannot write " + path);
  }
}

std::optional<std::vector<int32_t>> Utils::GetVersionSegments(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<int32_t> segments;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    std::string_view piece = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // A decimal with an optional sign, as a 32-bit integer parse accepts it.
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    std::string_view digits = piece;
    // from_chars accepts a minus but no plus, so the plus is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // One bad piece rejects the whole text: "1..2" and "1." contain an empty piece, "1.2b" has
    // characters left over, and 4294967296 does not fit 32 bits.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    segments.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return segments;
}

bool Utils::IsLargerOrEqual(std::string_view a, std::string_view b) {
  const auto va = GetVersionSegments(a);
  const auto vb = GetVersionSegments(b);
  // An unreadable text on either side gives false, so false does not prove that a is smaller.
  if (!va || !vb) {
    Logger::LogError("Not a version: " + std::string(!va ? a : b));
    return false;
  }
  const size_t n = std::min(va->size(), vb->size());
  for (size_t i = 0; i < n; ++i) {
    // The first differing segment decides, compared as a number: 1.10 is larger than 1.9.
    if ((*va)[i] > (*vb)[i]) return true;
    if ((*va)[i] < (*vb)[i]) return false;
  }
  return true;
}

void Utils::ExecutionAndroidApi(const std::string& className, const std::string& methodName,
                                const engine::JavaArgs& args) {
  engine::JavaBridge::CallStatic(className, methodName, args);
}

void Utils::CopyFile(const std::string& source, const std::string& target) {
  std::error_code ec;
  if (std::filesystem::exists(target, ec)) return;
  // copy_file sets ec anew, so an error from the exists test does not linger. skip_existing also
  // spares a target created since that test.
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::skip_existing, ec);
  if (ec) throw std::system_error(ec, "Cannot copy " + source + " to " + target);
}

}  // namespace Vantor
