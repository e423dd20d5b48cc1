/*
 * Checks what BundleWriter accepts and what it leaves on disk when a write fails. Names are
 * refused when an entry is added, whereas the contents of added files are copied when the bundle
 * is written, so a source may change in between. The failure tests put an older file at the
 * target, make the write fail, and then check that the old content is intact and no extra file
 * remains. Successful output is read back through BundleFile.
 */
#include "engine/assets/BundleWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/BundleFile.h"
#include "engine/io/AtomicFile.h"

using engine::BundleErrc;
using engine::BundleFile;
using engine::BundleWriter;
namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "bundlewriter-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }
  // Counts the direct entries of the folder, which is how the tests notice a leftover temporary
  // file. The {} is the end iterator.
  size_t FileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(path_), {})); }

 private:
  fs::path path_;
};

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, so compare
// with non-empty text.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces existing content. The stream is a temporary, so the file is flushed and closed before
// the next statement runs.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

TEST(BundleWriter, RefusesNamesTheContainerCannotHold) {
  struct Case {
    std::string path;
    std::string type;
    BundleErrc code;
  };
  // The explicit length 3 keeps the NUL inside the path; a plain literal would end at "a". The
  // lengths 1025 and 65 are too long for a path and a type. The last case has valid names and
  // fails just because the path is already taken.
  const Case cases[] = {
      {"", "text", BundleErrc::BadName},
      {std::string("a\0b", 3), "text", BundleErrc::BadName},
      {std::string(1025, 'a'), "text", BundleErrc::BadName},
      {"\xC0\xAF", "text", BundleErrc::BadName},          // overlong "/"
      {"\xED\xA0\x80", "text", BundleErrc::BadName},      // surrogate
      {"\x80x", "text", BundleErrc::BadName},             // lone continuation byte
      {"\xE2\x82", "text", BundleErrc::BadName},          // cut sequence
      {"ok.txt", "", BundleErrc::BadName},
      {"ok.txt", "te xt", BundleErrc::BadName},
      {"ok.txt", std::string(65, 't'), BundleErrc::BadName},
      {"dup.txt", "text", BundleErrc::Duplicate},
  };
  BundleWriter w;
  // Must come before the loop, since the "dup.txt" case needs this entry to collide with.
  ASSERT_TRUE(w.Add("dup.txt", "text", {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 20));
    auto s = w.Add(c.path, c.type, {1});
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, c.code);
  }
  // Refused entries leave nothing behind: the count is still the one entry added before the loop.
  EXPECT_EQ(w.Count(), 1u);
  EXPECT_TRUE(w.Add(std::string(1024, 'a'), "text", {}));   // at the limit
  EXPECT_TRUE(w.Add("Dup.txt", "text", {}));                 // case variants are distinct entries
  EXPECT_TRUE(w.Add("日本/テキスト.txt", "text", {}));
}

TEST(BundleWriter, AddFileCopiesTheFileWhenWritten) {
  TempDir dir;
  WriteText(dir / "src.txt", "from disk");
  BundleWriter w;
  ASSERT_TRUE(w.AddFile("a.txt", "text", dir / "src.txt"));
  // A missing source is reported at once by AddFile, not later by WriteTo.
  EXPECT_EQ(w.AddFile("b.txt", "text", dir / "missing").error().code, BundleErrc::NotFound);
  ASSERT_TRUE(w.WriteTo(dir / "out.bundle"));
  auto f = BundleFile::Open(dir / "out.bundle");
  ASSERT_TRUE(f.ok());
  auto data = f->Read("a.txt");
  EXPECT_EQ(std::string(data.value().begin(), data.value().end()), "from disk");
  // ToBytes and WriteTo must produce bundles of the same size, and ToBytes still works after a
  // write.
  EXPECT_EQ(w.ToBytes().value().size(), fs::file_size(dir / "out.bundle"));
}

TEST(BundleWriter, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  WriteText(dir / "out.bundle", "old content");
  WriteText(dir / "src.txt", "12345");
  BundleWriter w;
  ASSERT_TRUE(w.Add("first", "bytes", {1, 2, 3}));
  ASSERT_TRUE(w.AddFile("second", "bytes", dir / "src.txt"));
  // The source had 5 bytes when it was added and has 2 now. The write must fail, as the entry can
  // no longer be filled as announced.
  WriteText(dir / "src.txt", "12");  // shrank after it was added
  auto s = w.WriteTo(dir / "out.bundle");
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message.find("shrank"), std::string::npos) << s.error().message;
  EXPECT_EQ(ReadText(dir / "out.bundle"), "old content");
  // The two files are out.bundle and src.txt; a third would be a temporary left by the failed
  // write.
  EXPECT_EQ(dir.FileCount(), 2u);

  EXPECT_FALSE(w.WriteTo(dir / "no/such/folder/out.bundle").ok());
}

TEST(BundleWriter, InterruptedWriteKeepsTheOldBundle) {
  TempDir dir;
  BundleWriter old;
  ASSERT_TRUE(old.Add("v1.txt", "text", {'1'}));
  ASSERT_TRUE(old.WriteTo(dir / "b.bundle"));
  BundleWriter next;
  ASSERT_TRUE(next.Add("v2.txt", "text", std::vector<uint8_t>(10000, '2')));
  // Makes the write fail at each of three stages in turn. The same writer is used again each time,
  // so a failed WriteTo must leave it fit for another try.
  for (engine::WriteStage stage : {engine::WriteStage::Write, engine::WriteStage::Sync, engine::WriteStage::Rename}) {
    engine::AtomicFile::SetFaultHook([stage](const std::string&) { return engine::WriteFault{stage, 100}; });
    EXPECT_EQ(next.WriteTo(dir / "b.bundle").error().code, BundleErrc::Io);
    // The hook is global and would break later writes. The check above is an EXPECT, so a mismatch
    // there does not leave the test before this line.
    engine::AtomicFile::SetFaultHook(nullptr);
    auto f = BundleFile::Open(dir / "b.bundle");
    ASSERT_TRUE(f.ok());
    // Finding v1.txt shows that the old bundle is still in place and readable, not just that some
    // file exists.
    EXPECT_NE(f->Find("v1.txt"), nullptr);
    EXPECT_EQ(dir.FileCount(), 1u);
  }
}
