// Runs the built bundletool binary and checks what its commands write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/BundleFile.h"
#include "bundle_update/lzma.h"
#include "engine/assets/BundleWriter.h"
#include "resources/FullManifest.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using Vantor::AssetsRes::FullManifest;

namespace {

// The path is fixed to the build tree, so the tests run the tool that was just built and not one
// found on PATH.
const std::string kTool = std::string(VANTOR_BINARY_DIR) + "/tools/bundletool/bundletool";

using TempDir = vtest::ScratchDir;

// A file that cannot be opened reads as an empty string, just like an empty file. Tests that must
// tell the two apart check the exit code or fs::exists. Binary mode keeps bytes such as NUL
// unchanged.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// An ofstream does not create folders, so the parents are made first. The stream is a temporary
// that closes at the end of the statement, so the text is on disk before the tool is run.
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct ToolRun {
  // Exit codes run from 0 to 255, so -1 cannot be mistaken for one.
  int code = -1;
  std::string out, err;
};

// Inside single quotes the shell takes every character literally except the quote itself. Each
// quote therefore closes the string, adds an escaped quote and opens the string again: it's
// becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The command goes through the shell, which sends the two output streams to files in the test's
// folder. They are read back and deleted before returning, so later checks on the folder see only
// what the tool itself wrote.
ToolRun Tool(const TempDir& dir, const std::vector<std::string>& args) {
  std::string cmd = Quote(kTool);
  for (const std::string& a : args) cmd += " " + Quote(a);
  cmd += " >" + Quote(dir / ".out") + " 2>" + Quote(dir / ".err");
  int status = std::system(cmd.c_str());
  ToolRun r;
  // A status that is not a normal exit becomes -1, so a check for code 0 passes only when the
  // command ended by itself with 0.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(dir / ".out");
  r.err = ReadText(dir / ".err");
  fs::remove(dir / ".out");
  fs::remove(dir / ".err");
  return r;
}

// Hashing with the system's md5sum gives a value that does not depend on the tool's own MD5 code.
// The command prints 32 hex digits before the file name, so reading 32 bytes is enough. They are
// raised to upper case because the manifest writes its hashes that way.
std::string ShellMd5Upper(const std::string& path) {
  FILE* p = ::popen(("md5sum " + Quote(path)).c_str(), "r");
  char buf[33] = {};
  EXPECT_EQ(std::fread(buf, 1, 32, p), 32u);
  ::pclose(p);
  std::string hex(buf, 32);
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

void ExpectOneLineError(const ToolRun& r) {
  EXPECT_NE(r.code, 0);
  // This must stop the helper. With empty text, find returns npos and size() - 1 wraps to the same
  // value, so the next check would pass.
  ASSERT_FALSE(r.err.empty());
  // The first newline must also be the last character, which means one line, properly ended. For
  // "bundletool: x\n" the size is 14 and the newline is at 13. Text without a newline gives npos
  // and fails.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // test.
  EXPECT_EQ(r.err.rfind("bundletool: ", 0), 0u) << r.err;
}

}  // namespace

// The source folder holds one file for each type the expected list names, so a change to the type
// rules shows up as a changed pair.
TEST(BundleTool, PackListExtractRoundTrip) {
  TempDir dir;
  WriteText(dir / "src/main.lua", "print(1)");
  // The extension is in upper case to show that the type does not depend on its case: the entry
  // must still be a template.
  WriteText(dir / "src/ui/Panel.PREFAB", "{}");
  // The length is passed because the text holds a NUL. Without it the string would stop after 4
  // bytes instead of 6.
  WriteText(dir / "src/img/a.png", std::string("\x89PNG\0\x01", 6));
  WriteText(dir / "src/blob", "raw");
  WriteText(dir / "src/x.scene", "s");
  // This file and table.asset share an extension and differ only in content, so the navmesh type
  // can come only from the leading bytes.
  WriteText(dir / "src/road.asset", "VNAVMESH and the rest");
  WriteText(dir / "src/table.asset", "{}");

  ToolRun pack = Tool(dir, {"pack", dir / "src", dir / "b.bundle", "--prefix", "assets/lua2"});
  ASSERT_EQ(pack.code, 0) << pack.err;
  auto bundle = engine::BundleFile::Open(dir / "b.bundle");
  ASSERT_TRUE(bundle.ok()) << bundle.error().message;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& e : bundle->Entries()) entries.emplace_back(e.path, e.type);
  // The whole list is compared, which also fixes the order by path and fails on an extra entry.
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{{"assets/lua2/blob", "bytes"},
                                                                         {"assets/lua2/img/a.png", "texture"},
                                                                         {"assets/lua2/main.lua", "text"},
                                                                         {"assets/lua2/road.asset", "navmesh"},
                                                                         {"assets/lua2/table.asset", "data"},
                                                                         {"assets/lua2/ui/Panel.PREFAB", "template"},
                                                                         {"assets/lua2/x.scene", "scene"}}));

  ToolRun list = Tool(dir, {"list", dir / "b.bundle"});
  ASSERT_EQ(list.code, 0);
  // A line of the listing is path, type and size in bytes, separated by tabs. "print(1)" is 8
  // bytes long.
  EXPECT_NE(list.out.find("assets/lua2/main.lua\ttext\t8\n"), std::string::npos) << list.out;

  ToolRun extract = Tool(dir, {"extract", dir / "b.bundle", dir / "out"});
  ASSERT_EQ(extract.code, 0) << extract.err;
  // This source holds a NUL and a byte above 127, so equality shows that extraction does not treat
  // contents as text.
  EXPECT_EQ(ReadText(dir / "out/assets/lua2/img/a.png"), ReadText(dir / "src/img/a.png"));
  EXPECT_EQ(ReadText(dir / "out/assets/lua2/ui/Panel.PREFAB"), "{}");
}

// The build writes this bundle, not the test, so the sample target must have been built before the
// test runs.
TEST(BundleTool, BundleBuiltByTheCMakeHelper) {
  auto bundle = engine::BundleFile::Open(std::string(VANTOR_BINARY_DIR) + "/tools/bundletool/sample.bundle");
  ASSERT_TRUE(bundle.ok()) << bundle.error().message;
  ASSERT_NE(bundle->Find("assets/sample/lua/main.lua"), nullptr);
  EXPECT_EQ(bundle->Find("assets/sample/ui/Button.prefab")->type, "template");
}

TEST(BundleTool, BadInputGivesOneLineErrorAndWritesNothing) {
  TempDir dir;
  WriteText(dir / "src/ok.txt", "ok");
  WriteText(dir / "notabundle", "hello");
  fs::create_directories(dir / "fifo");
  // A pipe is neither a file nor a folder, and opening one for reading blocks until a writer
  // appears. The tool has to refuse it by kind, or this test would hang.
  ASSERT_EQ(::mkfifo((dir / "fifo/pipe").c_str(), 0600), 0);
  fs::create_directories(dir / "badname");
  // The bytes 0xff and 0xfe never occur in UTF-8, so this name cannot be valid text.
  WriteText(dir / "badname/\xff\xfe.txt", "x");
  fs::create_directories(dir / "dangling");
  // The link's target is never created, so the entry shows up in the folder but cannot be read.
  fs::create_symlink(dir / "nowhere", dir / "dangling/link");

  // Each command that writes gets an output name of its own, so the loop at the end can say which
  // one left a file behind.
  ExpectOneLineError(Tool(dir, {"pack", dir / "missing", dir / "o1"}));
  ExpectOneLineError(Tool(dir, {"pack", dir / "fifo", dir / "o2"}));
  ExpectOneLineError(Tool(dir, {"pack", dir / "badname", dir / "o3"}));
  ExpectOneLineError(Tool(dir, {"pack", dir / "dangling", dir / "o4"}));
  ExpectOneLineError(Tool(dir, {"list", dir / "notabundle"}));
  ExpectOneLineError(Tool(dir, {"list", dir / "missing"}));
  ExpectOneLineError(Tool(dir, {"lzma", dir / "missing", dir / "o5"}));
  ExpectOneLineError(Tool(dir, {"manifest", dir / "o6", "--bundle", dir / "notabundle"}));
  ExpectOneLineError(Tool(dir, {"package", dir / "o7", "--manifest", dir / "missing"}));
  ExpectOneLineError(Tool(dir, {"frobnicate"}));
  for (const char* out : {"o1", "o2", "o3", "o4", "o5", "o6", "o7"}) EXPECT_FALSE(fs::exists(dir / out)) << out;
}

// Three of the names lead outside the folder: by climbing, by being absolute, and by going down
// one level and up two. The names a//b and ./x would stay inside but are refused too, because they
// are not in plain form.
TEST(BundleTool, ExtractRefusesEntriesThatLeaveTheFolder) {
  TempDir dir;
  for (const char* evil : {"../escape.txt", "/abs.txt", "a/../../escape.txt", "a//b", "./x"}) {
    SCOPED_TRACE(evil);
    engine::BundleWriter w;
    // The harmless entry is added first. Its absence after the failed run shows that a bad name
    // later in the bundle stops the extraction before the first file is written.
    ASSERT_TRUE(w.Add("fine.txt", "text", {'o', 'k'}));
    ASSERT_TRUE(w.Add(evil, "text", {'x'}));
    ASSERT_TRUE(w.WriteTo(dir / "evil.bundle"));
    ExpectOneLineError(Tool(dir, {"extract", dir / "evil.bundle", dir / "out"}));
    EXPECT_FALSE(fs::exists(dir / "out/fine.txt"));
    // From the folder out, both climbing names resolve to this path: out/../escape.txt and
    // out/a/../../escape.txt.
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));
  }
  // A link planted inside the folder does not lead writes outside it.
  fs::create_directories(dir / "out2");
  fs::create_directories(dir / "elsewhere");
  // The entry sub/file.txt has a well-formed name, so only the link on disk can be the reason for
  // the refusal.
  fs::create_directory_symlink(dir / "elsewhere", dir / "out2/sub");
  engine::BundleWriter w;
  ASSERT_TRUE(w.Add("sub/file.txt", "text", {'x'}));
  ASSERT_TRUE(w.WriteTo(dir / "link.bundle"));
  ExpectOneLineError(Tool(dir, {"extract", dir / "link.bundle", dir / "out2"}));
  EXPECT_FALSE(fs::exists(dir / "elsewhere/file.txt"));
}

TEST(BundleTool, LzmaOutputDecodesWithXzAndTheClientDecoder) {
  TempDir dir;
  std::string text;
  // The lines add up to 48890 bytes, so the size field in the header has more than one byte that
  // is not zero.
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  WriteText(dir / "in", text);
  ASSERT_EQ(Tool(dir, {"lzma", dir / "in", dir / "in.lzma"}).code, 0);
  std::string packed = ReadText(dir / "in.lzma");
  // An .lzma header takes 13 bytes: one for properties, four for the dictionary size and eight for
  // the unpacked size. The check also keeps the indexes 5 to 12 below in range.
  ASSERT_GT(packed.size(), 13u);
  uint64_t stated = 0;
  // The size is stored with the low byte first: 48890 is 0xBEFA, so byte 5 is 0xFA and byte 6 is
  // 0xBE. The inner cast stops a char above 127 from being sign-extended, and the outer one lets
  // the shift go up to 56 bits.
  for (int i = 0; i < 8; ++i) stated |= static_cast<uint64_t>(static_cast<uint8_t>(packed[5 + i])) << (8 * i);
  EXPECT_EQ(stated, text.size());
  std::string cmd = "xz --format=lzma -dc " + Quote(dir / "in.lzma") + " > " + Quote(dir / "back");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(ReadText(dir / "back"), text);
  std::string error;
  ASSERT_EQ(Vantor::lzma::LzmaUtilDecode(dir / "in.lzma", dir / "client", &error), Vantor::lzma::kSuccess) << error;
  EXPECT_EQ(ReadText(dir / "client"), text);
}

TEST(BundleTool, ManifestRecordsForBundles) {
  TempDir dir;
  WriteText(dir / "a/x.txt", "x");
  WriteText(dir / "a/y.prefab", "y");
  WriteText(dir / "b/z.png", std::string(3000, 'z'));
  ASSERT_EQ(Tool(dir, {"pack", dir / "a", dir / "bundles/login"}).code, 0);
  ASSERT_EQ(Tool(dir, {"pack", dir / "b", dir / "bundles/global_p"}).code, 0);
  ASSERT_EQ(Tool(dir, {"lzma", dir / "bundles/global_p", dir / "packed/global_p"}).code, 0);

  ToolRun r = Tool(dir, {"manifest", dir / "manifest_in", "--bundle", dir / "bundles/login", "--bundle",
                     dir / "bundles/global_p", "--priority", "global_p=12", "--deps", "login=global_p",
                     "--packed", "global_p=" + dir / "packed/global_p", "--image", "EmojiAtlas.png,512,256,1,1",
                     "--image", "bg.jpg,4,4,2,0"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string text = ReadText(dir / "manifest_in");
  auto m = FullManifest::ReadFromString(text);
  ASSERT_TRUE(m);
  auto login = m->Get("login");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->assets, (std::vector<std::string>{"x.txt", "y.prefab"}));
  EXPECT_EQ(login->dependencies, std::vector<std::string>{"global_p"});
  EXPECT_EQ(login->priority, 0u);
  // The first hash covers the bundle as built. The second covers the packed file and stays empty
  // for login, which was given no --packed.
  EXPECT_EQ(login->hash, ShellMd5Upper(dir / "bundles/login"));
  EXPECT_EQ(login->hash2, "");
  EXPECT_EQ(login->size, 1u);
  auto global = m->Get("global_p");
  EXPECT_EQ(global->priority, 12u);
  EXPECT_EQ(global->hash2, ShellMd5Upper(dir / "packed/global_p"));
  // The size is in units of 1024 bytes, rounded up: 1 and 1024 bytes give 1, while 1025 gives 2.
  // It is taken from the packed file when there is one.
  EXPECT_EQ(global->size, (fs::file_size(dir / "packed/global_p") + 1023) / 1024);
  EXPECT_EQ(m->GetImageLine(), "I:EmojiAtlas.png,512,256,1,1|bg.jpg,4,4,2,0");
  EXPECT_EQ(text.substr(0, 6), "login=");  // records in the order given

  // The copy is a valid bundle, so only its reserved name can make the tool refuse it.
  fs::copy_file(dir / "bundles/login", dir / "bundles/manifest_");
  ExpectOneLineError(Tool(dir, {"manifest", dir / "m1", "--bundle", dir / "bundles/manifest_"}));
  // The calls from here on each spoil one option: a priority for a bundle that was not given, a
  // negative priority, two bundles that depend on each other, and an image with three fields
  // instead of five.
  ExpectOneLineError(Tool(dir, {"manifest", dir / "m2", "--bundle", dir / "bundles/login", "--priority", "nope=1"}));
  ExpectOneLineError(Tool(dir, {"manifest", dir / "m3", "--bundle", dir / "bundles/login", "--priority", "login=-1"}));
  ExpectOneLineError(Tool(dir, {"manifest", dir / "m4", "--bundle", dir / "bundles/login", "--bundle",
                                dir / "bundles/global_p", "--deps", "login=global_p", "--deps", "global_p=login"}));
  ExpectOneLineError(Tool(dir, {"manifest", dir / "m5", "--bundle", dir / "bundles/login", "--image", "a,1,2"}));
  for (const char* out : {"m1", "m2", "m3", "m4", "m5"}) EXPECT_FALSE(fs::exists(dir / out));
}

TEST(BundleTool, PackageHoldsManifestAndBundlesUnderAssets) {
  TempDir dir;
  WriteText(dir / "manifest_in", "login==0=x==1=h==H\n");
  // This is not real LZMA data. The call succeeds all the same, so packaging copies the bytes
  // without unpacking them.
  WriteText(dir / "packed/login", "LZMA bytes");
  ASSERT_EQ(Tool(dir, {"package", dir / "app.zip", "--manifest", dir / "manifest_in", "--bundle",
                       dir / "packed/login"})
                .code,
            0);
  int err = 0;
  zip_t* zip = zip_open((dir / "app.zip").c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(zip, nullptr);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.push_back(zip_get_name(zip, i, 0));
  // The archive keeps the order of writing, with the manifest ahead of the bundles.
  EXPECT_EQ(names, (std::vector<std::string>{"assets/manifest_in", "assets/login"}));
  zip_file_t* f = zip_fopen(zip, "assets/login", 0);
  ASSERT_NE(f, nullptr);
  // The buffer is zeroed and longer than the 10 bytes read, so it ends in a NUL and can be turned
  // into a string below.
  char buf[32] = {};
  EXPECT_EQ(zip_fread(f, buf, sizeof buf), 10);
  EXPECT_EQ(std::string(buf), "LZMA bytes");
  zip_fclose(f);
  zip_close(zip);

  // Apart from the bundle's name this call matches the one that worked, so the name temp must be
  // what is refused.
  WriteText(dir / "packed/temp", "x");
  ExpectOneLineError(Tool(dir, {"package", dir / "bad.zip", "--manifest", dir / "manifest_in", "--bundle",
                                dir / "packed/temp"}));
  EXPECT_FALSE(fs::exists(dir / "bad.zip"));
}
