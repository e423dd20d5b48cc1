/*
 * Exercises AtomicFile, which replaces a file through a temporary and a rename, so that the path
 * holds either the old content or the new. A fault hook makes a chosen stage of a write fail, and
 * the tests then look at the target, its mode and the names left in the folder. One test instead
 * runs a writer thread against a reader to look for torn content. Each test works in its own
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "engine/io/AtomicFile.h"

using engine::AtomicFile;
using engine::WriteFault;
using engine::WriteStage;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-atomic-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // Lists the bare names in the folder, so a leftover temporary shows up as one entry too many.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

std::string Read(const std::string& path) {
  std::string text;
  EXPECT_TRUE(AtomicFile::ReadAll(path, text)) << path;
  return text;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  // Keeps the permission bits with setuid, setgid and sticky, and drops the file type bits that
  // st_mode also holds.
  return st.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  // Fixes the process umask, so the modes seen do not depend on the shell that starts the tests.
  void SetUp() override { umask(022); }
  // The hook is static, so one left in place would make writes in later tests fail.
  void TearDown() override { AtomicFile::SetFaultHook({}); }
  TempDir dir_;
};

}  // namespace

TEST_F(AtomicFileTest, WritesEveryByteAndReadsThemBack) {
  // Zero bytes at the start, middle and end would be cut off by code that treated the content as a
  // C string.
  const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0, 'x', '\n', 0};
  ASSERT_TRUE(AtomicFile::WriteAtomic(dir_ / "blob", bytes));
  std::vector<uint8_t> back;
  ASSERT_TRUE(AtomicFile::ReadAll(dir_ / "blob", back));
  EXPECT_EQ(back, bytes);

  ASSERT_TRUE(AtomicFile::WriteAtomic(dir_ / "empty", std::string_view()));
  EXPECT_EQ(Read(dir_ / "empty"), "");
  EXPECT_EQ(dir_.Names().size(), 2u);  // no temporary left behind
}

TEST_F(AtomicFileTest, TheNewFileTakesTheGivenModeWhateverTheOldOneHad) {
  ASSERT_TRUE(AtomicFile::WriteAtomic(dir_ / "dvid.bin", "old", 0644));
  EXPECT_EQ(ModeOf(dir_ / "dvid.bin"), 0644u);
  ASSERT_TRUE(AtomicFile::WriteAtomic(dir_ / "dvid.bin", "new", 0600));
  EXPECT_EQ(ModeOf(dir_ / "dvid.bin"), 0600u);
  EXPECT_EQ(Read(dir_ / "dvid.bin"), "new");
}

TEST_F(AtomicFileTest, AFailureBeforeTheRenameLeavesTheOldFileAndNoTemporary) {
  // Pairs a fault with the word its message must contain. The number in a Write fault is how many
  // bytes get written before it fails: 0, 4 of the 25 new bytes, or more than there are.
  struct Case {
    WriteFault fault;
    const char* step;
  };
  const Case cases[] = {
      {{WriteStage::Open, 0}, "temporary"},
      {{WriteStage::Write, 0}, "write"},
      {{WriteStage::Write, 4}, "write"},
      {{WriteStage::Write, 1000}, "write"},  // all bytes written, then the failure
      {{WriteStage::Sync, 0}, "fsync"},
      {{WriteStage::Rename, 0}, "rename"},
  };
  const std::string target = dir_ / "uvid.bin";
  const std::string bystander = dir_ / "other";
  ASSERT_TRUE(AtomicFile::WriteAtomic(target, "old key;42", 0600));
  for (const Case& c : cases) {
    // Faults only writes to the target. Other paths get a default WriteFault, which lets the write
    // through, as the bystander shows.
    AtomicFile::SetFaultHook([&](const std::string& path) { return path == target ? c.fault : WriteFault{}; });
    engine::IoResult result = AtomicFile::WriteAtomic(target, "new key that is longer;43", 0600);
    EXPECT_FALSE(result.ok) << c.step;
    EXPECT_NE(result.message.find(target), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(c.step), std::string::npos) << result.message;
    EXPECT_EQ(Read(target), "old key;42") << c.step;
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_TRUE(AtomicFile::WriteAtomic(bystander, "fine")) << "the hook faults only the path it names";
    // The target and the bystander are the only names expected in every round, so a third one
    // would be a temporary that was not cleaned up.
    EXPECT_EQ(dir_.Names().size(), 2u) << c.step;
  }
}

TEST_F(AtomicFileTest, AFolderSyncFailureIsReportedThoughTheNewFileIsInPlace) {
  const std::string target = dir_ / "manifest_";
  AtomicFile::SetFaultHook([](const std::string&) { return WriteFault{WriteStage::DirectorySync, 0}; });
  engine::IoResult result = AtomicFile::WriteAtomic(target, "v2");
  // The folder sync comes after the rename, so here a failed result goes with new content. A
  // caller must not read failure as proof that the old file is still there.
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("folder sync"), std::string::npos);
  EXPECT_EQ(Read(target), "v2");
}

TEST_F(AtomicFileTest, BadTargetsFailWithAReasonAndTouchNothing) {
  std::filesystem::create_directory(dir_ / "folder");
  ASSERT_TRUE(AtomicFile::WriteAtomic(dir_ / "folder/inside", "kept"));
  // In order: no name at all, a parent folder that does not exist, an existing folder, and a path
  // that ends in a slash.
  const std::string targets[] = {"", dir_ / "missing/file", dir_ / "folder", dir_.path() + "/"};
  for (const std::string& target : targets) {
    engine::IoResult result = AtomicFile::WriteAtomic(target, "x");
    EXPECT_FALSE(result.ok) << target;
    EXPECT_FALSE(result.message.empty()) << target;
  }
  EXPECT_EQ(Read(dir_ / "folder/inside"), "kept");
  EXPECT_EQ(dir_.Names().size(), 1u);
}

TEST_F(AtomicFileTest, ReadAllReportsMissingFilesAndFolders) {
  // Starts with text in it to show that a failed read empties the output, so old content cannot
  // pass for the file's.
  std::string text = "stale";
  engine::IoResult missing = AtomicFile::ReadAll(dir_ / "nothing", text);
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find(dir_ / "nothing"), std::string::npos);
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(AtomicFile::ReadAll(dir_.path(), text).ok);
}

TEST_F(AtomicFileTest, ReadersNeverSeeAHalfWrittenFile) {
  const std::string target = dir_ / "bundle";
  // Each version is one letter repeated; a mixed or short read would show a torn file.
  auto version = [](int i) { return std::string(200000 + i * 1000, static_cast<char>('a' + i % 26)); };
  ASSERT_TRUE(AtomicFile::WriteAtomic(target, version(0)));
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 1; i <= 30; ++i) EXPECT_TRUE(AtomicFile::WriteAtomic(target, version(i)));
    writing = false;
  });
  int reads = 0;
  bool torn = false;
  // Reads at least five times even if the writer finishes first, and stops at the first torn read
  // instead of reporting the same failure over and over.
  while (!torn && (writing || reads < 5)) {
    std::string seen = Read(target);
    int i = seen.empty() ? 0 : seen[0] - 'a';
    bool whole = false;
    // The first letter narrows the version down to at most two candidates: 'c' can be 2 or 28.
    // Content is whole only if it equals one of them in full.
    for (int k = i; k <= 30 && !whole; k += 26) whole = seen == version(k);
    EXPECT_TRUE(whole) << "torn read of " << seen.size() << " bytes";
    torn = !whole;
    ++reads;
  }
  // The writer must be done before the final read, which expects the last version.
  writer.join();
  EXPECT_EQ(Read(target), version(30));
}
