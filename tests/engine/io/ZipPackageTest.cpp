/*
 * Builds small zip archives with libzip and checks that ZipPackage opens them, reads their entries
 * and refuses bad ones. Each fixture test starts with a temporary directory of its own and an
 * emptied package cache, writes archives there, then goes through Open and Read or through
 * ReadUrl. The truncated and corrupt cases take a good archive from WriteZip and edit its bytes
 * before Open sees it. The last test touches no file and feeds strings to ParseJarUrl.
 */
#include "engine/io/ZipPackage.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using engine::JarUrl;
using engine::ZipPackage;

namespace {

struct Entry {
  std::string name;
  std::string data;
  // Stays true when left out of the braces, as in {"assets/a", "a"}, so an entry is deflated
  // unless a test passes false.
  bool deflate = true;
};

// Builds a zip with libzip; entries are written with the method asked for.
void WriteZip(const std::string& path, const std::vector<Entry>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr) << code;
  for (const Entry& e : entries) {
    // The final 0 leaves ownership of the bytes with the caller. libzip reads them as late as
    // zip_close, so the entries must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
    ASSERT_NE(source, nullptr);
    // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
    const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_OVERWRITE);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  // The archive is written to disk here; until this call there is no finished file to open.
  ASSERT_EQ(zip_close(archive), 0);
}

// A file that can't be read gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The stream closes on return, so the bytes are on file before the next
// Open.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ZipPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X characters, so it needs a mutable string, and
    // pattern holds the created directory afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "zippkg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The cache belongs to the class, not to the fixture, so packages from an earlier test could
    // otherwise still be in it.
    ZipPackage::ClearCache();
  }
  void TearDown() override {
    ZipPackage::ClearCache();
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// 70000 bytes in steps of 31 modulo 256: 0, 31, 62 and so on to 248, then 279 & 0xFF = 23. As 31
// is odd, the run goes through all 256 byte values, zero included, before it repeats.
std::string Binary() {
  std::string s;
  for (int i = 0; i < 70000; ++i) s.push_back(static_cast<char>((i * 31) & 0xFF));
  return s;
}

}  // namespace

TEST_F(ZipPackageTest, ReadsStoredAndDeflatedEntriesByName) {
  const std::string apk = Path("app.apk");
  const std::string binary = Binary();
  WriteZip(apk, {{"assets/manifest_in", "line one\nline two\n", false},
                 {"assets/data.bin", binary, true},
                 {"assets/empty", "", true}});
  std::string error;
  auto package = ZipPackage::Open(apk, &error);
  ASSERT_TRUE(package) << error;

  // One buffer serves three reads, so Read has to replace old contents; the empty entry must leave
  // it with no bytes of the 70000 before.
  std::vector<uint8_t> out;
  ASSERT_TRUE(package->Read("assets/manifest_in", &out, &error)) << error;
  EXPECT_EQ(AsText(out), "line one\nline two\n");
  ASSERT_TRUE(package->Read("assets/data.bin", &out, &error)) << error;
  EXPECT_EQ(AsText(out), binary);
  ASSERT_TRUE(package->Read("assets/empty", &out, &error)) << error;
  EXPECT_TRUE(out.empty());

  EXPECT_TRUE(package->Contains("assets/data.bin"));
  EXPECT_FALSE(package->Contains("assets/DATA.bin"));  // names are exact
  EXPECT_EQ(package->EntrySize("assets/data.bin"), binary.size());
  // A missing name has no size at all, which a caller can tell from an entry of size 0.
  EXPECT_FALSE(package->EntrySize("missing").has_value());
}

TEST_F(ZipPackageTest, MissingEntryIsAClearErrorAndLeavesTheOutputAlone) {
  const std::string apk = Path("app.apk");
  WriteZip(apk, {{"assets/a", "a"}});
  std::string error;
  auto package = ZipPackage::Open(apk, &error);
  ASSERT_TRUE(package);
  // Known bytes go in first, so a failed Read that cleared or resized the buffer would show.
  std::vector<uint8_t> out = {1, 2, 3};
  EXPECT_FALSE(package->Read("assets/b", &out, &error));
  EXPECT_NE(error.find("assets/b"), std::string::npos) << error;
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(package->Read("", &out, &error));
}

TEST_F(ZipPackageTest, MissingOrBrokenPackagesFailToOpen) {
  WriteFile(Path("garbage.apk"), "this is not a zip archive at all");
  WriteFile(Path("empty.apk"), "");
  const std::string truncated = Path("truncated.apk");
  WriteZip(truncated, {{"assets/a", Binary()}});
  // A zip keeps its directory at the end, so the first half still begins like a good archive but
  // can't be listed.
  const std::string whole = ReadFile(truncated);
  WriteFile(truncated, whole.substr(0, whole.size() / 2));  // central directory gone

  for (const std::string name : {"missing.apk", "garbage.apk", "empty.apk", "truncated.apk"}) {
    std::string error;
    EXPECT_EQ(ZipPackage::Open(Path(name), &error), nullptr) << name;
    // The message has to hold the full path, whichever way the package is bad.
    EXPECT_NE(error.find(Path(name)), std::string::npos) << name << ": " << error;
  }
}

TEST_F(ZipPackageTest, CorruptEntryDataFailsItsCheck) {
  const std::string apk = Path("app.apk");
  const std::string content(4096, 'A');
  // Stored, not deflated, so that the 4096 letters stand unchanged in the archive and find can
  // locate them.
  WriteZip(apk, {{"assets/a", content, false}});
  std::string bytes = ReadFile(apk);
  const size_t at = bytes.find(content);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 100] = 'B';  // same size, wrong CRC
  WriteFile(apk, bytes);

  std::string error;
  auto package = ZipPackage::Open(apk, &error);
  // Open still succeeds because the directory is intact; the wrong CRC comes to light when the
  // entry is read.
  ASSERT_TRUE(package) << error;
  std::vector<uint8_t> out;
  EXPECT_FALSE(package->Read("assets/a", &out, &error));
  EXPECT_NE(error.find("Corrupt entry assets/a"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());
}

TEST_F(ZipPackageTest, EntriesAboveTheLimitAreRefused) {
  const std::string apk = Path("app.apk");
  WriteZip(apk, {{"assets/a", std::string(1000, 'x')}});
  std::string error;
  auto package = ZipPackage::Open(apk, &error);
  ASSERT_TRUE(package);
  std::vector<uint8_t> out;
  // The limit is inclusive: an entry of 1000 bytes is refused at 999 and read at 1000.
  EXPECT_FALSE(package->Read("assets/a", &out, &error, 999));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_TRUE(package->Read("assets/a", &out, &error, 1000)) << error;
}

TEST_F(ZipPackageTest, OpensOncePerPathAndAgainWhenTheFileIsReplaced) {
  const std::string apk = Path("app.apk");
  WriteZip(apk, {{"assets/v", "one"}});
  std::string error;
  auto first = ZipPackage::Open(apk, &error);
  ASSERT_TRUE(first);
  // Compares handles, not contents: an unchanged file gives back the very same package.
  EXPECT_EQ(ZipPackage::Open(apk, &error), first);

  const std::string next = Path("next.apk");
  WriteZip(next, {{"assets/v", "two"}});
  // The path now leads to a different file, while the replaced one lives on for as long as
  // something holds it open.
  std::filesystem::rename(next, apk);
  auto second = ZipPackage::Open(apk, &error);
  ASSERT_TRUE(second) << error;
  EXPECT_NE(second, first);
  std::vector<uint8_t> out;
  ASSERT_TRUE(second->Read("assets/v", &out, &error));
  EXPECT_EQ(AsText(out), "two");
  // The old handle still reads the package it opened.
  ASSERT_TRUE(first->Read("assets/v", &out, &error));
  EXPECT_EQ(AsText(out), "one");

  std::filesystem::remove(apk);
  // A cached package must not hide that its file is gone, so Open has to look at the path again.
  EXPECT_EQ(ZipPackage::Open(apk, &error), nullptr);
}

TEST_F(ZipPackageTest, ConcurrentReadsOfOnePackageAgree) {
  const std::string apk = Path("app.apk");
  const std::string binary = Binary();
  WriteZip(apk, {{"assets/a", binary}, {"assets/b", "small"}});
  std::string error;
  auto package = ZipPackage::Open(apk, &error);
  ASSERT_TRUE(package);
  // Sized up front with one slot per thread, so the threads count without a lock and the vector
  // never moves.
  std::vector<int> good(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it; the other captures outlive the
    // threads thanks to the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> out;
        std::string e;
        // Neighbouring threads are out of step: thread 0 starts with the big entry, thread 1 with
        // the small one, so reads of both overlap.
        const bool big = (i + t) % 2 == 0;
        if (package->Read(big ? "assets/a" : "assets/b", &out, &e) && AsText(out) == (big ? binary : "small")) {
          ++good[t];
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(good[t], 20) << t;
}

TEST_F(ZipPackageTest, ReadUrlReadsThroughTheJarForm) {
  const std::string apk = Path("app.apk");
  WriteZip(apk, {{"assets/manifest_in", "manifest"}});
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(ZipPackage::ReadUrl("jar:file://" + apk + "!/assets/manifest_in", &out, &error)) << error;
  EXPECT_EQ(AsText(out), "manifest");
  EXPECT_FALSE(ZipPackage::ReadUrl("jar:file://" + apk + "!/assets/other", &out, &error));
  EXPECT_FALSE(ZipPackage::ReadUrl("jar:file://" + Path("none.apk") + "!/assets/manifest_in", &out, &error));
  EXPECT_FALSE(ZipPackage::ReadUrl("file://" + apk, &out, &error));
}

TEST(ZipPackageJarUrl, Parses) {
  struct Case {
    const char* url;
    bool ok;
    const char* package;
    const char* entry;
  };
  const Case cases[] = {
      {"jar:file:///data/app/base.apk!/assets/manifest_in", true, "/data/app/base.apk", "assets/manifest_in"},
      {"jar:file:///a!/b/assets/x", true, "/a", "b/assets/x"},
      {"jar:file://rel.apk!/assets/x", true, "rel.apk", "assets/x"},
      {"jar:file:///a.apk!/assets/x!/y", true, "/a.apk", "assets/x!/y"},
      {"jar:file:///a.apk", false, "", ""},
      {"jar:file:///a.apk!/", false, "", ""},
      {"jar:file://!/assets/x", false, "", ""},
      {"jar:http://host/a.apk!/assets/x", false, "", ""},
      {"file:///a.apk!/assets/x", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    const std::optional<JarUrl> parsed = ZipPackage::ParseJarUrl(c.url);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.url;
    // A wrong verdict was reported just above, so the parts are compared only when parsing
    // succeeded as expected.
    if (parsed && c.ok) {
      EXPECT_EQ(parsed->packagePath, c.package) << c.url;
      EXPECT_EQ(parsed->entry, c.entry) << c.url;
    }
  }
}
