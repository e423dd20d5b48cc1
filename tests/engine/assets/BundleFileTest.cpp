/*
 * Checks how BundleFile reads a bundle, from disk and from memory, and how it refuses damaged
 * ones. Most tests build bytes with BundleWriter, then open them whole, cut short or patched at
 * known offsets, and compare the error code. The patches rely on the table layout, so the offset
 * constants, the sample entries and the cases must change together. Later tests cover what can go
 * wrong after a successful open: a file that shrinks, and an entry that did not come from the
 * bundle.
 */
#include "engine/assets/BundleFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/assets/BundleWriter.h"

using engine::BundleErrc;
using engine::BundleFile;
using engine::BundleWriter;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A uniquely named folder, removed with its contents at the end of the scope. Declare it before
// objects that use its files: locals are destroyed in reverse order, so those go first.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "bundlefile-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a modifiable string rather
    // than a literal.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Holds a text entry, a binary one and an empty one. The first entry's path and type are repeated
// in kFirstOffset, so change them in both places. EXPECT is used because ASSERT cannot appear in a
// function that returns a value.
std::vector<uint8_t> SampleBundle() {
  BundleWriter w;
  EXPECT_TRUE(w.Add("assets/lua2/main.lua", "text", Bytes("print(1)")));
  EXPECT_TRUE(w.Add("Ui/Button.png", "texture", {0, 1, 2, 255}));
  EXPECT_TRUE(w.Add("empty.bytes", "bytes", {}));
  auto bytes = w.ToBytes();
  EXPECT_TRUE(bytes.ok());
  return bytes.value();
}

// Overwrites four bytes, lowest byte first on any host: the value 2 becomes 02 00 00 00. There is
// no bounds check, so at + 4 must not exceed the buffer size.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets inside SampleBundle(): the first entry's table record starts right after the header.
constexpr size_t kFirst = 16;
// A record starts with a two-byte path length and a one-byte type length; the path follows these 3
// bytes, here at 16 + 3 = 19.
constexpr size_t kFirstPath = kFirst + 3;
// The data offset follows the path and the type: 19 + 20 + 4 = 43. Each "- 1" drops the literal's
// closing NUL, which the table does not store. The 8-byte size comes next, at 51.
constexpr size_t kFirstOffset = kFirstPath + sizeof("assets/lua2/main.lua") - 1 + sizeof("text") - 1;

}  // namespace

TEST(BundleFile, RoundTripKeepsOrderTypesAndBytes) {
  TempDir dir;
  BundleWriter w;
  ASSERT_TRUE(w.Add("b/second.txt", "text", Bytes("two")));
  ASSERT_TRUE(w.Add("a/first.png", "texture", {0, 0, 7}));
  ASSERT_TRUE(w.Add("empty", "bytes", {}));
  ASSERT_TRUE(w.WriteTo(dir / "x.bundle"));

  // Runs the same checks on both sources, so reading from disk and from memory cannot drift apart.
  for (bool fromDisk : {true, false}) {
    SCOPED_TRACE(fromDisk ? "file" : "memory");
    auto opened = fromDisk ? BundleFile::Open(dir / "x.bundle") : BundleFile::FromMemory(w.ToBytes().value());
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    const BundleFile& f = opened.value();
    ASSERT_EQ(f.Count(), 3u);
    // "b/..." was added before "a/...", so this fails if the entries are ever sorted.
    EXPECT_EQ(f.Entries()[0].path, "b/second.txt");
    EXPECT_EQ(f.Entries()[1].type, "texture");
    EXPECT_EQ(f.Read("b/second.txt").value(), Bytes("two"));
    EXPECT_EQ(f.Read("a/first.png").value(), (std::vector<uint8_t>{0, 0, 7}));
    // An empty entry reads as a success with no bytes, unlike a missing path, which is an error.
    EXPECT_TRUE(f.Read("empty").value().empty());
    auto missing = f.Read("nope");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, BundleErrc::NotFound);
  }
}

TEST(BundleFile, LookupPrefersExactThenFoldsAsciiOnly) {
  BundleWriter w;
  ASSERT_TRUE(w.Add("UI/Icon.png", "texture", Bytes("upper")));
  ASSERT_TRUE(w.Add("ui/icon.png", "texture", Bytes("lower")));
  ASSERT_TRUE(w.Add("Émoji.txt", "text", Bytes("e")));
  auto f = BundleFile::FromMemory(w.ToBytes().value());
  ASSERT_TRUE(f.ok());
  // "UI/Icon.png" comes first and would match when case is ignored, so getting "lower" shows that
  // an exact match is tried before folding.
  EXPECT_EQ(f->Read("ui/icon.png").value(), Bytes("lower"));
  EXPECT_EQ(f->Read("UI/Icon.png").value(), Bytes("upper"));
  EXPECT_EQ(f->Read("Ui/ICON.PNG").value(), Bytes("upper"));  // first in bundle order
  // The accented letter matches byte for byte; just the ASCII letters after it need folding.
  EXPECT_NE(f->Find("ÉMOJI.TXT"), nullptr);
  EXPECT_EQ(f->Find("émoji.txt"), nullptr);  // only ASCII letters fold
}

TEST(BundleFile, EveryTruncationFailsCleanly) {
  std::vector<uint8_t> good = SampleBundle();
  // Tries each shorter length, from an empty buffer to one byte missing, so a cut in the header,
  // the table or the data must give an error with a message.
  for (size_t n = 0; n < good.size(); ++n) {
    auto f = BundleFile::FromMemory(std::vector<uint8_t>(good.begin(), good.begin() + n));
    ASSERT_FALSE(f.ok()) << "length " << n;
    EXPECT_FALSE(f.error().message.empty());
  }
  // Shows that the failures above come from the cut and not from the sample itself.
  EXPECT_TRUE(BundleFile::FromMemory(good).ok());
}

TEST(BundleFile, CorruptTablesGiveTheirError) {
  struct Case {
    const char* what;
    void (*mutate)(std::vector<uint8_t>&);
    BundleErrc code;
  };
  // Each case damages one field. Header fields sit at 0 (magic), 4 (version), 8 (count) and 12
  // (table size). The length bytes FF 03 mean 1023, which is within the 1024-byte path limit but
  // runs past the table, while FF FF means 65535 and breaks the limit itself. A size of ~0 added
  // to the offset wraps to offset - 1, so a plain check of the sum against the file size would
  // accept it.
  const Case cases[] = {
      {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, BundleErrc::BadMagic},
      {"version", [](std::vector<uint8_t>& b) { Put32(b, 4, 2); }, BundleErrc::BadVersion},
      {"huge count", [](std::vector<uint8_t>& b) { Put32(b, 8, 0xFFFFFFFFu); }, BundleErrc::Corrupt},
      {"count above table", [](std::vector<uint8_t>& b) { Put32(b, 8, 4); }, BundleErrc::Corrupt},
      {"count below table", [](std::vector<uint8_t>& b) { Put32(b, 8, 2); }, BundleErrc::Corrupt},
      {"table past end", [](std::vector<uint8_t>& b) { Put32(b, 12, 0xFFFFFFF0u); }, BundleErrc::Truncated},
      {"path length past table", [](std::vector<uint8_t>& b) { b[kFirst] = 0xFF; b[kFirst + 1] = 0x03; },
       BundleErrc::Corrupt},
      {"path too long", [](std::vector<uint8_t>& b) { b[kFirst] = 0xFF; b[kFirst + 1] = 0xFF; }, BundleErrc::Corrupt},
      {"zero path length", [](std::vector<uint8_t>& b) { b[kFirst] = 0; b[kFirst + 1] = 0; }, BundleErrc::Corrupt},
      {"NUL in path", [](std::vector<uint8_t>& b) { b[kFirstPath + 2] = 0; }, BundleErrc::Corrupt},
      {"invalid UTF-8 in path", [](std::vector<uint8_t>& b) { b[kFirstPath] = 0xC0; }, BundleErrc::Corrupt},
      {"bad type name", [](std::vector<uint8_t>& b) { b[kFirstOffset - 1] = ' '; }, BundleErrc::Corrupt},
      {"offset past end", [](std::vector<uint8_t>& b) { Put64(b, kFirstOffset, 1u << 20); }, BundleErrc::Truncated},
      {"offset inside table", [](std::vector<uint8_t>& b) { Put64(b, kFirstOffset, 4); }, BundleErrc::Truncated},
      {"size wraps around", [](std::vector<uint8_t>& b) { Put64(b, kFirstOffset + 8, ~0ull); }, BundleErrc::Truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that damage does not add up.
    std::vector<uint8_t> bytes = SampleBundle();
    c.mutate(bytes);
    auto f = BundleFile::FromMemory(bytes, "case.bundle");
    ASSERT_FALSE(f.ok());
    EXPECT_EQ(f.error().code, c.code) << f.error().message;
    // The name given to FromMemory must appear in the message, so a log shows which bundle is bad.
    EXPECT_NE(f.error().message.find("case.bundle"), std::string::npos);
  }
}

TEST(BundleFile, DuplicatePathsInTableAreRefused) {
  BundleWriter w;
  ASSERT_TRUE(w.Add("a/x.txt", "text", Bytes("1")));
  ASSERT_TRUE(w.Add("a/y.txt", "text", Bytes("2")));
  // BundleWriter refuses a repeated path, so the duplicate has to be made by patching a finished
  // table.
  std::vector<uint8_t> b = w.ToBytes().value();
  // Second entry's path starts after the first record: 3 + 7 + 4 + 16 bytes.
  size_t second = kFirst + 3 + 7 + 4 + 16 + 3;
  // Guards the offset arithmetic: if the layout changes, the test stops here instead of patching
  // some other byte.
  ASSERT_EQ(b[second + 2], 'y');
  b[second + 2] = 'x';
  auto f = BundleFile::FromMemory(b);
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.error().code, BundleErrc::Duplicate);
}

TEST(BundleFile, FileThatShrinksAfterOpenGivesAnError) {
  TempDir dir;
  BundleWriter w;
  ASSERT_TRUE(w.Add("big.bytes", "bytes", std::vector<uint8_t>(4096, 9)));
  ASSERT_TRUE(w.WriteTo(dir / "b"));
  auto f = BundleFile::Open(dir / "b");
  ASSERT_TRUE(f.ok());
  // The header and the single record take 16 + 33 = 49 bytes and survive the cut to 100, but the
  // 4096 data bytes do not. Read must notice this itself, since the table was checked at Open.
  ASSERT_EQ(::truncate((dir / "b").c_str(), 100), 0);
  auto data = f->Read("big.bytes");
  ASSERT_FALSE(data.ok());
  EXPECT_EQ(data.error().code, BundleErrc::Truncated);
}

TEST(BundleFile, OpenReportsMissingAndNonRegularFiles) {
  TempDir dir;
  auto missing = BundleFile::Open(dir / "none");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, BundleErrc::NotFound);
  auto folder = BundleFile::Open(dir.path().string());
  ASSERT_FALSE(folder.ok());
  // A folder exists, so it is reported as Io and not as NotFound.
  EXPECT_EQ(folder.error().code, BundleErrc::Io);
}

TEST(BundleFile, ReadIntoRechecksForeignEntries) {
  auto f = BundleFile::FromMemory(SampleBundle());
  ASSERT_TRUE(f.ok());
  // The two numbers add up to 2^64 + 4, which wraps to 4 in 64 bits. ReadInto has to check the
  // range without trusting the sum, because the caller can pass an entry that is not from this
  // bundle's table.
  engine::BundleEntry forged{"x", "bytes", 10, ~0ull - 5};
  std::vector<uint8_t> out;
  EXPECT_EQ(f->ReadInto(forged, out).error().code, BundleErrc::Truncated);
}
