// The bundletool's unlzma and patch commands: the client's decoder and patcher behind a command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(VANTOR_BINARY_DIR) + "/tools/bundletool/bundletool";

using Folder = vtest::ScratchDir;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a command reads it.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Quotes an argument for the shell. A single quote inside closes the string, adds an escaped quote
// and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct ToolResult {
  int code = -1;
  std::string err;
};

// Output goes outside the folder under test, so the folder shows only what the command left.
ToolResult Tool(const std::vector<std::string>& args) {
  Folder logs;
  std::string cmd = Quote(kTool);
  for (const std::string& a : args) cmd += " " + Quote(a);
  cmd += " >/dev/null 2>" + Quote(logs / "err");
  const int status = std::system(cmd.c_str());
  // system returns a wait status, from which the exit code has to be unpacked; -1 means the shell
  // did not exit normally.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(logs / "err")};
}

void ExpectOneLineError(const ToolResult& r, const std::string& containing = {}) {
  EXPECT_NE(r.code, 0);
  ASSERT_FALSE(r.err.empty());
  // The first line break must also be the last character. In "bundletool: x" plus a line break, 14
  // bytes long, it is found at 13. A second line fails this, and so does a missing final line
  // break.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.rfind("bundletool: ", 0), 0u) << r.err;
  if (!containing.empty()) {
    EXPECT_NE(r.err.find(containing), std::string::npos) << r.err;
  }
}

// The same seed gives the same bytes, because the standard fixes the sequence of mt19937. The
// repeated words compress well, and the stray random bytes make the data binary.
std::string Content(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size) {
    s += "bundle " + std::to_string(rng() % 1000) + " ";
    if (rng() % 7 == 0) s.push_back(static_cast<char>(rng()));
  }
  // The loop overshoots by part of a chunk, which is cut off here to give the exact size.
  s.resize(size);
  return s;
}

// The format's 8-byte integer at offset.
void PutOfftin(std::string& bytes, size_t offset, int64_t value) {
  // The format stores sign and magnitude, low byte first, not two's complement: -5 becomes the
  // bytes 05 00 00 00 00 00 00 80.
  uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
  for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<char>((magnitude >> (8 * i)) & 0xFF);
  if (value < 0) bytes[offset + 7] = static_cast<char>(bytes[offset + 7] | 0x80);
}

TEST(BundleToolCodec, UnlzmaDecodesWhatXzWrote) {
  if (!Have("xz")) GTEST_SKIP() << "xz is not installed";
  Folder dir;
  const std::string text = Content(300000, 1);
  Write(dir / "in", text);
  ASSERT_EQ(std::system(("xz --format=lzma -c " + Quote(dir / "in") + " > " + Quote(dir / "in.lzma")).c_str()), 0);
  ToolResult r = Tool({"unlzma", dir / "in.lzma", dir / "out"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Compared inside EXPECT_TRUE so that a mismatch does not print both texts.
  EXPECT_TRUE(Read(dir / "out") == text);
}

TEST(BundleToolCodec, UnlzmaRefusesBadInputWithOneLineAndNoOutput) {
  if (!Have("xz")) GTEST_SKIP() << "xz is not installed";
  Folder dir;
  Write(dir / "in", Content(100000, 2));
  ASSERT_EQ(std::system(("xz --format=lzma -c " + Quote(dir / "in") + " > " + Quote(dir / "good")).c_str()), 0);
  const std::string good = Read(dir / "good");
  std::string hugeDictionary = good;
  hugeDictionary[1] = hugeDictionary[2] = hugeDictionary[3] = hugeDictionary[4] = '\xFF';  // 4 GiB
  std::string hugeSize = good;
  // Header bytes 5 to 12 hold the unpacked size, low byte first, so a 1 in byte 12 weighs 2 to the
  // power of 8 * 7.
  for (int i = 5; i < 13; ++i) hugeSize[i] = '\0';
  hugeSize[12] = '\x01';  // 2^56 bytes stated
  // The cases fail at different depths. Nine bytes are fewer than the 13 of the header, half a
  // file breaks off inside the data, and 0xE1 is 225, one above the largest valid properties byte.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"short", good.substr(0, 9)},
      {"truncated", good.substr(0, good.size() / 2)},
      {"bad-properties", std::string(1, '\xE1') + good.substr(1)},
      {"huge-dictionary", hugeDictionary},
      {"huge-size", hugeSize},
      {"text", "this is not an LZMA file at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder work;
    Write(work / "in", c.bytes);
    ExpectOneLineError(Tool({"unlzma", work / "in", work / "out"}));
    // Each case has its own folder, in which only the input may remain; a partly written output
    // would show up here.
    EXPECT_EQ(work.Names(), std::vector<std::string>{"in"});
  }
  ExpectOneLineError(Tool({"unlzma", dir / "missing", dir / "out"}));
  EXPECT_FALSE(fs::exists(dir / "out"));
  ExpectOneLineError(Tool({"unlzma"}));  // usage
}

TEST(BundleToolCodec, PatchAppliesWhatBsdiffMade) {
  if (!Have("bsdiff")) GTEST_SKIP() << "bsdiff is not installed";
  Folder dir;
  std::string oldText = Content(400000, 3);
  std::string newText = oldText;
  // 50 bytes become 80 and 3000 more are appended, so the new file has 403030 bytes and the patch
  // must cope with shifted as well as added data.
  newText.replace(1000, 50, Content(80, 4));
  newText += Content(3000, 5);
  Write(dir / "old", oldText);
  Write(dir / "new", newText);
  ASSERT_EQ(std::system(("bsdiff " + Quote(dir / "old") + " " + Quote(dir / "new") + " " + Quote(dir / "p")).c_str()),
            0);
  ToolResult r = Tool({"patch", dir / "old", dir / "p", dir / "out"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Read(dir / "out") == newText);
  EXPECT_TRUE(Read(dir / "old") == oldText);
}

TEST(BundleToolCodec, PatchRefusesBadPatchesAndTouchesNoFile) {
  if (!Have("bsdiff")) GTEST_SKIP() << "bsdiff is not installed";
  Folder dir;
  const std::string oldText = Content(50000, 6);
  std::string newText = oldText;
  newText.replace(500, 20, "changed bytes here!!");
  Write(dir / "old", oldText);
  Write(dir / "new", newText);
  ASSERT_EQ(std::system(("bsdiff " + Quote(dir / "old") + " " + Quote(dir / "new") + " " + Quote(dir / "p")).c_str()),
            0);
  const std::string good = Read(dir / "p");
  // The header is 32 bytes: an 8-byte signature, then 8-byte integers at offsets 8, 16 and 24. The
  // edits below rely on a whole header being there.
  ASSERT_GT(good.size(), 32u);

  std::string signature = good;
  // Turns the signature BSDIFF40 into BSDIFF41.
  signature[7] = '1';
  std::string negative = good;
  PutOfftin(negative, 8, -5);
  std::string shorter = good;  // the control triples then run past the stated new size
  PutOfftin(shorter, 24, static_cast<int64_t>(newText.size()) - 100);
  std::string oversized = good;
  PutOfftin(oversized, 24, int64_t{1} << 50);
  // The truncated case keeps the full header and half of what follows, so the damage lies in the
  // compressed blocks and not in the header.
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"signature", signature, "Corrupt patch."},
      {"negative-length", negative, "Corrupt patch."},
      {"past-new-size", shorter, "Corrupt patch."},
      {"header-only", good.substr(0, 32), "Corrupt patch."},
      {"truncated", good.substr(0, 32 + (good.size() - 32) / 2), "Corrupt patch."},
      {"too-short", good.substr(0, 20), "Corrupt patch."},
      {"over-limit", oversized, "limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder work;
    Write(work / "old", oldText);
    Write(work / "p", c.bytes);
    // An output from before is put in place to show that a refused patch neither replaces nor
    // empties it.
    Write(work / "out", "earlier output");
    ExpectOneLineError(Tool({"patch", work / "old", work / "p", work / "out"}), c.says);
    // Names returns a sorted list, so the expected names are in order too. A temporary file left
    // behind would also fail this.
    EXPECT_EQ(work.Names(), (std::vector<std::string>{"old", "out", "p"}));
    EXPECT_TRUE(Read(work / "out") == "earlier output");
    EXPECT_TRUE(Read(work / "old") == oldText);
  }
  // A missing old file and a missing patch are each refused, and neither attempt may create the
  // output.
  ExpectOneLineError(Tool({"patch", dir / "missing", dir / "p", dir / "out"}));
  ExpectOneLineError(Tool({"patch", dir / "old", dir / "missing", dir / "out"}));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
