/*
 * Gives the codec tests a folder that deletes itself, whole-file reads and writes, shell access to
 * external tools, and repeatable test data. MixedData builds an input from a seed and Edited
 * derives a changed version from it, so a failing case can be run again with the same bytes.
 */
#pragma once
// Helpers for the codec tests: a scratch folder, file bytes, generated inputs and the command-line peers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace codectest {

using Bytes = std::vector<uint8_t>;

// Owns its folder from construction to destruction. Pass it by reference: a copy would delete the
// same folder when it dies.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "codec-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the string's own writable buffer.
    char* made = ::mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("cannot create a scratch folder");
    path_ = made;
  }
  ~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Names of everything in the folder, to show that no temporary file was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// Gives an empty vector when the file cannot be opened; use Exists to tell a missing file from an
// empty one.
inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The name goes into a shell command unquoted, so pass a plain program name.
inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns the raw status of std::system, which on POSIX is not the exit code (exit 1 arrives as
// 256); compare it with 0.
inline int Run(const std::string& command) { return std::system(command.c_str()); }

// Bundle-like content: word text with runs of random bytes, reproducible from the seed.
inline Bytes MixedData(size_t size, uint32_t seed) {
  // The standard fixes this generator's sequence, and no library distribution is used, whose
  // results could differ between platforms.
  std::mt19937 rng(seed);
  static const char* kWords[] = {"tile", "march", "alliance", "tower", "bundle", "sprite", "route", "the",
                                 "of", "and", "terrain", "border", "monster", "guide", "sound", "mesh"};
  Bytes out;
  out.reserve(size);
  while (out.size() < size) {
    // About one round in eight adds 16 to 527 random bytes; the others add a line of 5 to 64
    // words.
    if (rng() % 8 == 0) {
      for (uint32_t n = 16 + rng() % 512; n > 0; --n) out.push_back(static_cast<uint8_t>(rng()));
    } else {
      for (uint32_t n = 5 + rng() % 60; n > 0; --n) {
        const char* w = kWords[rng() % 16];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        out.push_back(' ');
      }
      out.push_back('\n');
    }
  }
  // The last round usually overshoots, so the surplus is cut to give the exact size.
  out.resize(size);
  return out;
}

// A later version of data: scattered byte edits, insertions and deletions.
inline Bytes Edited(const Bytes& old, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  size_t pos = 0;
  while (pos < old.size()) {
    // A chunk is 200 to 20199 bytes, capped by what is left. It is at least 1 inside the loop,
    // which keeps the modulo by step below valid.
    size_t step = std::min<size_t>(old.size() - pos, 200 + rng() % 20000);
    size_t start = out.size();
    out.insert(out.end(), old.begin() + pos, old.begin() + pos + step);
    pos += step;
    switch (rng() % 3) {
      case 0:
        for (int i = 0; i < 4; ++i) out[start + rng() % step] = static_cast<uint8_t>(rng());
        break;
      case 1:
        for (uint32_t n = 1 + rng() % 40; n > 0; --n) out.push_back(static_cast<uint8_t>(rng()));
        break;
      default:
        // Skips 0 to 39 old bytes. This may carry pos past the end, which the loop condition
        // accepts.
        pos += rng() % 40;
    }
  }
  return out;
}

}  // namespace codectest
