/*
 * Checks how a bundle manifest is parsed, queried, compared and written back as text. Tests pass
 * lines of '='-separated fields to Parsed, then query the object or compare ToText with an exact
 * string. The fields in order are bundle, prefix, priority, assets, dependencies, size, one more,
 * extension and hash. Tests in which the manifest itself looks up bundle files combine a scratch
 * folder with LocalFolder, which changes static state of FullManifest.
 */
#include "resources/FullManifest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/io/AtomicFile.h"
#include "engine/log/LogCapture.h"
#include "support/ScratchDir.h"

using engine::LogCapture;
using Vantor::AssetsRes::FullManifest;
namespace fs = std::filesystem;

namespace {

using TempDir = vtest::ScratchDir;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

FullManifest Parsed(const std::string& text) {
  FullManifest m;
  std::istringstream in(text);
  // A fatal assertion cannot be used in a function that returns a value, so a failed read is
  // recorded and the test goes on with whatever m holds.
  EXPECT_TRUE(m.ReadFrom(in));
  return m;
}

// Points the local resource folder at a temporary folder for one test.
class LocalFolder {
 public:
  explicit LocalFolder(const TempDir& dir) {
    // The lambda keeps a reference to dir, so the folder must outlive this object. Tests declare
    // dir first; the reverse order of destruction then clears the source while dir still exists.
    FullManifest::SetLocalPathSource([&dir](std::string_view name) { return dir / std::string(name); });
  }
  ~LocalFolder() { FullManifest::SetLocalPathSource(nullptr); }
};

}  // namespace

// The three-field line and the blank line are passed over without failing the read. LOGIN replaces
// login because bundle names ignore case. The ui line has eight fields and so no hash; it is
// written back with nine, the last one empty.
TEST(FullManifest, ReadsRecordsAndTheLastImageLine) {
  FullManifest m = Parsed(
      "login==0=a.prefab==10=h2==H1\n"
      "I:first.png,1,1,0,0\n"
      "short=line=1\n"
      "\n"
      "LOGIN==5=b.prefab==11=h2==H2\n"
      "ui==1=c.png=login=12=h2=\n"
      "I:second.png,2,2,1,0\n");
  ASSERT_EQ(m.GetABMap().size(), 2u);
  EXPECT_EQ(m.Get("login")->hash, "H2");  // the later line of a bundle wins
  EXPECT_EQ(m.Get("Login")->priority, 5u);
  EXPECT_FALSE(m.Get("ui")->hash.has_value());
  EXPECT_EQ(m.GetImageLine(), "I:second.png,2,2,1,0");
  EXPECT_FALSE(m.IsSimplified());
  EXPECT_EQ(m.ToText(),
            "LOGIN==5=b.prefab==11=h2==H2\n"
            "ui==1=c.png=login=12=h2==\n"
            "I:second.png,2,2,1,0\n");
}

// Line ends of several carriage returns end the line like one: what is read writes back to a text
// that reads the same (one stripped per read lost one more at every save).
TEST(FullManifest, TrailingCarriageReturnsEndTheLine) {
  FullManifest m = Parsed("ui==1=c.png==12=h2==H\r\r\r\nI:a.png,1,1,0,0\r\r\n");
  EXPECT_EQ(m.Get("ui")->hash, "H");
  EXPECT_EQ(m.GetImageLine(), "I:a.png,1,1,0,0");
  const std::string once = m.ToText();
  EXPECT_EQ(Parsed(once).ToText(), once);
}

TEST(FullManifest, PrefixMarksTheManifestSimplified) {
  FullManifest m = Parsed("a=Assets/HotRes/UI/=0=x==1=h==H\n");
  EXPECT_TRUE(m.IsSimplified());
}

TEST(FullManifest, UnreadableTextFailsAndKeepsTheContent) {
  FullManifest m = Parsed("keep==0=a==1=h==H\n");
  std::istringstream bad("new==0=a==1=h==H\nbroken==zero=a==1=h==H\n");
  LogCapture log;
  EXPECT_FALSE(m.ReadFrom(bad));
  EXPECT_TRUE(log.Contains("line 2"));
  EXPECT_TRUE(m.Get("keep"));
  EXPECT_FALSE(m.Get("new"));
  EXPECT_EQ(FullManifest::ReadFromString("x==1=a==size=h==H\n"), nullptr);
}

// A refused name is skipped with a log line and the read still succeeds, unlike a malformed
// number. Four of the six records go: three for their names, and good for its hash. The empty hash
// of fine is accepted.
TEST(FullManifest, UnsafeNamesAndHashesAreSkippedAndNeverWritten) {
  LogCapture log;
  FullManifest m = Parsed(
      "../evil==0=a==1=h==H\n"
      "manifest_==0=a==1=h==H\n"
      ".hidden==0=a==1=h==H\n"
      "good==0=a==1=h==../../x\n"
      "fine==0=a==1=h==\n"
      "ok==0=b==1=h==AB12\n");
  EXPECT_EQ(m.ToText(), "fine==0=a==1=h==\nok==0=b==1=h==AB12\n");
  EXPECT_EQ(log.Count("Skipped"), 4u);

  auto unsafe = std::make_shared<AB>();
  unsafe->bundle = "a/b";
  m.AddAB(unsafe);
  EXPECT_FALSE(m.Get("a/b"));
}

// Here a leads to b, b to c and c to A, which closes the loop because dependency names ignore
// case; self depends on itself.
TEST(FullManifest, DependencyCyclesAreRefused) {
  LogCapture log;
  FullManifest m = Parsed(
      "a==0=x=b=1=h==H\n"
      "b==0=y=c=1=h==H\n"
      "c==0=z=A=1=h==H\n"
      "self==0=s=self=1=h==H\n"
      "top==0=t=a,leaf=1=h==H\n"
      "leaf==0=l==1=h==H\n");
  EXPECT_FALSE(m.Get("a"));
  EXPECT_FALSE(m.Get("b"));
  EXPECT_FALSE(m.Get("c"));
  EXPECT_FALSE(m.Get("self"));
  EXPECT_TRUE(m.Get("top"));  // only depends on a loop; loading it fails cleanly later
  EXPECT_TRUE(m.Get("leaf"));
  EXPECT_TRUE(log.Contains("dependency cycle"));

  // A record that would close a loop is refused; the map stays as it was.
  auto closing = AB::Parse("leaf==0=l=top=1=h==H2");
  // The map already has top depending on leaf, so a leaf that depends on top would close a loop.
  // The old hash H shows that the earlier record was not replaced.
  m.AddAB(closing);
  EXPECT_EQ(m.Get("leaf")->hash, "H");
  EXPECT_TRUE(log.Contains("leaf -> top -> leaf"));
}

// Asset names are matched without case and with their extension. The path in one is put together
// as Assets/HotRes/UI/ + Button + .prefab. In two, the last path part counts, so
// other/button.prefab collides with it.
TEST(FullManifest, AssetIndexKeepsTheFirstOfDuplicateNames) {
  LogCapture log;
  FullManifest m = Parsed(
      "one=Assets/HotRes/UI/=0=Button,Panel==1=h=.prefab=H\n"
      "two==0=other/button.prefab==1=h==H\n");
  auto button = m.GetABIndexer("BUTTON.PREFAB");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->ab->bundle, "one");
  EXPECT_EQ(button->Asset(), "Assets/HotRes/UI/Button.prefab");
  EXPECT_TRUE(log.Contains("FullManifest has dup button.prefab. The bundles: one and two"));
  EXPECT_FALSE(m.GetABIndexer("Button"));

  m.Remove("one");  // every change drops the index
  ASSERT_TRUE(m.GetABIndexer("button.prefab"));
  EXPECT_EQ(m.GetABIndexer("button.prefab")->ab->bundle, "two");
}

// Bundle names ignore case while hashes do not. A record without a hash matches nullopt, yet the
// absent bundle c does not: being unknown differs from having no hash.
TEST(FullManifest, CacheChecksCompareHashesExactly) {
  FullManifest m = Parsed("a==0=x==1=h==AB\nb==0=y==1=h=\n");
  EXPECT_TRUE(m.IsCached("A", std::string("AB")));
  EXPECT_FALSE(m.IsCached("a", std::string("ab")));
  EXPECT_TRUE(m.IsCached("b", std::nullopt));
  EXPECT_FALSE(m.IsCached("c", std::nullopt));
  EXPECT_EQ(m.GetHash("a"), "AB");
  EXPECT_FALSE(m.GetHash("zzz").has_value());

  std::map<std::string, std::optional<std::string>> remote = {{"a", "AB"}, {"b", std::nullopt}};
  // Returns whether the bundle is known and hands its hash out separately, so a known bundle
  // without a hash, such as b, can still match.
  auto lookup = [&](std::string_view bundle, std::optional<std::string>& hash) {
    auto it = remote.find(std::string(bundle));
    if (it == remote.end()) return false;
    hash = it->second;
    return true;
  };
  EXPECT_TRUE(m.MatchTo(2, lookup));
  EXPECT_FALSE(m.MatchTo(3, lookup));  // counts differ although every record matches
  remote["a"] = "CD";
  EXPECT_FALSE(m.MatchTo(2, lookup));
}

TEST(FullManifest, CopyHasItsOwnRecords) {
  FullManifest m = Parsed("a==0=x==1=h==AB\nI:x,1,1,0,0\n");
  FullManifest c = m.Copy();
  EXPECT_NE(c.Get("a").get(), m.Get("a").get());
  EXPECT_EQ(c.ToText(), m.ToText());
}

// Both assets of present share a folder, which Validate moves into the prefix; the index must
// still give the full path. No file named gone exists, so that record is dropped.
TEST(FullManifest, ValidateSimplifiesAndDropsMissingBundles) {
  TempDir dir;
  LocalFolder folder(dir);
  WriteText(dir / "present", "bundle");
  FullManifest m = Parsed(
      "present==0=Assets/HotRes/UI/a.prefab,Assets/HotRes/UI/b.prefab==1=h==H\n"
      "gone==0=x==1=h==H\n");
  m.Validate();
  EXPECT_TRUE(m.IsSimplified());
  ASSERT_TRUE(m.Get("present"));
  EXPECT_FALSE(m.Get("gone"));
  EXPECT_EQ(m.Get("present")->prefix, "Assets/HotRes/UI/");
  EXPECT_EQ(m.GetABIndexer("b.prefab")->Asset(), "Assets/HotRes/UI/b.prefab");
}

TEST(FullManifest, ReadAndWriteFiles) {
  TempDir dir;
  LogCapture log;
  EXPECT_EQ(FullManifest::Read(dir / "none"), nullptr);
  EXPECT_TRUE(log.Contains("Cannot find file: " + dir / "none"));

  FullManifest m = Parsed("keep==0=x==1=h==H\n");
  EXPECT_FALSE(m.ReadFrom(dir / "none"));
  EXPECT_TRUE(log.Contains("MyManifest does not exist: " + dir / "none"));
  EXPECT_TRUE(m.Get("keep"));

  ASSERT_TRUE(m.WriteTo(dir / "manifest_"));
  EXPECT_EQ(ReadText(dir / "manifest_"), "keep==0=x==1=h==H\n");
  auto back = FullManifest::Read(dir / "manifest_");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Get("keep"));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"manifest_"});  // no temporary left behind

  WriteText(dir / "bad", "x==1=a==oops=h==H\n");
  EXPECT_EQ(FullManifest::Read(dir / "bad"), nullptr);
  fs::create_directory(dir / "folder");
  EXPECT_EQ(FullManifest::Read(dir / "folder"), nullptr);
  EXPECT_FALSE(m.ReadFrom(dir / "folder"));
  EXPECT_TRUE(m.Get("keep"));
  fs::remove(dir / "folder");
  EXPECT_FALSE(m.WriteTo(dir / "missing/folder/manifest_"));
  EXPECT_EQ(ReadText(dir / "manifest_"), "keep==0=x==1=h==H\n");

  // A write cut short leaves the old file whole.
  FullManifest bigger = Parsed("keep==0=x==1=h==H\nmore==0=y==1=h==H\n");
  // The hook makes the write fail part way. It is shared state, so it is removed as soon as the
  // failing write is done.
  engine::AtomicFile::SetFaultHook([](const std::string&) { return engine::WriteFault{engine::WriteStage::Write, 5}; });
  EXPECT_FALSE(bigger.WriteTo(dir / "manifest_"));
  engine::AtomicFile::SetFaultHook(nullptr);
  EXPECT_EQ(ReadText(dir / "manifest_"), "keep==0=x==1=h==H\n");
  EXPECT_TRUE(log.Contains("Failed to write manifest"));
}

// A record survives if both manifests have the bundle with the same hash. For same, fresh's own
// object is taken over, with priority 2 and size 9. The hash of changed differs, added is new and
// dropped is missing from fresh, so none of them is written. The image line comes from fresh.
TEST(FullManifest, RefrshSaveKeepsCurrentRecordsAndWritesTheFile) {
  TempDir dir;
  LocalFolder folder(dir);
  FullManifest local = Parsed(
      "same==0=x==1=h==H1\n"
      "changed==0=y==1=h==OLD\n"
      "dropped==0=z==1=h==H3\n"
      "I:old,1,1,0,0\n");
  FullManifest fresh = Parsed(
      "changed==0=y==1=h==NEW\n"
      "same==2=x2==9=h==H1\n"
      "added==0=w==1=h==H4\n"
      "I:new,2,2,0,0\n");
  local.RefrshSave(fresh);
  EXPECT_EQ(local.Get("same").get(), fresh.Get("same").get());
  EXPECT_FALSE(local.Get("changed"));
  EXPECT_FALSE(local.Get("added"));
  EXPECT_EQ(ReadText(dir / "manifest_"), "same==2=x2==9=h==H1\nI:new,2,2,0,0\n");
}

TEST(FullManifest, ReadFromString2LogsLineCount) {
  LogCapture log;
  FullManifest m;
  EXPECT_TRUE(m.ReadFromString2("a==0=x==1=h==H\n"));
  // One record counts as two lines because the empty text after the final line break is counted
  // too.
  EXPECT_TRUE(log.Contains("ReadFromString2   lins:2"));
  EXPECT_TRUE(m.Get("a"));
}
