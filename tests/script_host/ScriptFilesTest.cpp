// A downloaded script on the file system: from a script of the bundletool-packed bundle, run in the host with
// every client binding, files inside the data folder are written, read, renamed and removed, while each way out
// (an absolute path elsewhere, "..", a link inside that leads out, a NUL byte) is a Lua error naming the function
// and the path that leaves everything outside as it was. os.exit asks the client to quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/Application.h"
#include "engine/render/Texture2D.h"
#include "script_host/ScriptApiFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::LuaValue;

// Reads in binary mode so that the bytes compare unchanged. A file that can't be opened gives an
// empty string, so callers that care whether it exists must check that separately.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lays out two sibling folders, "data" for the scripts and "outside" for what they must not reach,
// with links from the first to both inside and outside targets. The tests act through functions of
// the script ScriptApi/Files and then look at the disk directly.
class ScriptFilesTest : public vtest::ScriptApiTest {
 protected:
  // The base class goes first: it sets up dir_ and the data folder, which everything below builds
  // on.
  void SetUp() override {
    ScriptApiTest::SetUp();
    // Being next to "data", this folder is what "../outside" means when seen from the data folder.
    outside_ = dir_ + "/outside";
    fs::create_directories(outside_);
    std::ofstream(outside_ + "/secret.txt") << "outside bytes";
    fs::create_directories(Local("sub"));
    std::ofstream(Local("inside.txt")) << "inside bytes";
    fs::create_directory_symlink(outside_, Local("out"));
    fs::create_symlink(outside_ + "/secret.txt", Local("secret-link"));
    // A dangling link: opening it for writing would create new.txt outside, although a plain check
    // for existence finds nothing there.
    fs::create_symlink(outside_ + "/new.txt", Local("new-link"));  // nothing there yet
    fs::create_directory_symlink(Local("sub"), Local("in"));
    // The global holds only a raw pointer, so the fixture owns the texture for the length of the
    // test.
    texture_ = std::make_shared<engine::Texture2D>(4, 4);
    SetGlobal<engine::Texture2D*>("TestTexture", texture_.get());
  }
  // The quit request outlives a single test, so it is cleared here; otherwise the exit test could
  // leave it set for the next one.
  void TearDown() override {
    engine::Application::ClearQuitRequest();
    texture_.reset();
    ScriptApiTest::TearDown();
  }

  // Any Lua error that gets this far fails the test. Expected refusals therefore have to come back
  // as text from the script function, which is what Try relies on.
  LuaValue Call(const char* function, std::initializer_list<LuaValue> args) {
    engine::LuaError error;
    const LuaValue result = Host_().Fetch("ScriptApi/Files").GetFunction(function).Call(args, &error);
    EXPECT_FALSE(error.failed) << error.message;
    return result;
  }
  // Answers "ok:" and the result, or "error:" and the message, so that one string comparison
  // covers both outcome and content. The second text defaults to "x" where a test has none to
  // give.
  std::string Try(const std::string& operation, const std::string& a, const std::string& b = "x") {
    return Call("Try", {LuaValue(operation), LuaValue(a), LuaValue(b)}).AsString();
  }

  // Every file below the folder with its bytes, links as their targets.
  static std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    // The iterator doesn't descend into linked folders, so "out" shows up as one link and the
    // files behind it are not counted as part of the data folder.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string path = entry.path().string();
      // Links must be tested first, because is_regular_file follows them: "secret-link" would
      // otherwise be recorded as the bytes of its target.
      if (entry.is_symlink()) {
        files[path] = "-> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        files[path] = ReadFile(path);
      } else {
        files[path] = "(folder)";
      }
    }
    return files;
  }

  std::string outside_;
  std::shared_ptr<engine::Texture2D> texture_;
};

// The steps build on each other: notes.txt is written, read in several ways, renamed into "sub"
// and finally removed, so their order matters.
TEST_F(ScriptFilesTest, InsideTheDataFolderFilesAreWrittenReadRenamedAndRemoved) {
  const std::string data = engine::Application::persistentDataPath();
  EXPECT_EQ(Try("write", "notes.txt", "first\nsecond"), "ok:written");
  EXPECT_EQ(ReadFile(Local("notes.txt")), "first\nsecond");
  EXPECT_EQ(Try("read", "notes.txt"), "ok:first\nsecond");
  EXPECT_EQ(Try("read", data + "/notes.txt"), "ok:first\nsecond") << "an absolute path inside";
  // The script joins the lines it reads with "|", so "first\nsecond" comes back as "first|second".
  EXPECT_EQ(Try("lines", "./notes.txt"), "ok:first|second");
  EXPECT_EQ(Try("input", "notes.txt"), "ok:first\nsecond");
  EXPECT_EQ(Try("output", "sub/out.txt", "through io.output"), "ok:written");
  EXPECT_EQ(ReadFile(Local("sub/out.txt")), "through io.output");
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test; the rest of the message is left open.
  EXPECT_EQ(Try("read", "missing.txt").rfind("ok:not opened: ", 0), 0u) << "a missing file is no refusal";

  EXPECT_EQ(Try("rename", "notes.txt", "sub/renamed.txt"), "ok:renamed");
  EXPECT_FALSE(fs::exists(Local("notes.txt")));
  EXPECT_EQ(ReadFile(Local("sub/renamed.txt")), "first\nsecond");
  // A link inside that stays inside is followed.
  EXPECT_EQ(Try("read", "in/renamed.txt"), "ok:first\nsecond");
  // Removing through the link "in" must delete the real file in "sub", as the next line checks.
  EXPECT_EQ(Try("remove", "in/renamed.txt"), "ok:removed");
  EXPECT_FALSE(fs::exists(Local("sub/renamed.txt")));

  // The temporary stream closes at the end of this statement, so the chunk is complete on disk
  // before the script loads it.
  std::ofstream(Local("chunk.lua")) << "return 40 + 2";
  EXPECT_EQ(Try("dofile", "chunk.lua"), "ok:42");
  EXPECT_EQ(Try("loadfile", data + "/chunk.lua"), "ok:42");

  // Both levels are created in one call. The answer is the resolved path, hence the canonical form
  // here, since the temporary folder may itself lie behind a link.
  EXPECT_EQ(Try("directoryCreate", "a/b"), "ok:" + fs::weakly_canonical(Local("a/b")).string());
  EXPECT_EQ(Try("directoryExists", "a"), "ok:true");
  // Needs the folder "a" made above, and writes the picture that loadImage then reads back.
  EXPECT_EQ(Try("writeJpeg", "a/pic.jpg"), "ok:true");
  EXPECT_EQ(Try("loadImage", "a/pic.jpg"), "ok:true");

  const std::string temp = Call("TempName", {}).AsString();
  EXPECT_EQ(temp.rfind(data + "/", 0), 0u) << temp;
  // The script appends " exists", 7 characters with the space, when the file of that name is
  // there.
  EXPECT_EQ(temp.substr(temp.size() - 7), " exists") << temp;
  EXPECT_EQ(Call("Absent", {}).AsString(), "nil nil nil nil");
}

// Tries each of the 7 paths with each of the 15 operations, 105 refusals in all, and compares both
// folders with their state before the first one.
TEST_F(ScriptFilesTest, EveryWayOutIsRefusedNamingTheFunctionAndThePathAndChangesNothingOutside) {
  struct Way {
    const char* name;
    std::string path;
    const char* shown;  // the path as the error shows it
  };
  // The NUL path needs its explicit length of 33, that is 10 for "inside.txt", 1 for the NUL and
  // 22 for the rest. Without it the string would end at the NUL and name an ordinary file inside.
  const std::vector<Way> ways = {
      {"an absolute path elsewhere", outside_ + "/new.txt", nullptr},
      {"climbing out", "../outside/new.txt", nullptr},
      {"climbing inside first", "sub/../../outside/new.txt", nullptr},
      {"a link to a folder outside", "out/new.txt", nullptr},
      {"a link to a file outside", "secret-link", nullptr},
      {"a link to where nothing is yet, outside", "new-link", nullptr},
      {"a NUL byte", std::string("inside.txt\0/../../outside/new.txt", 33), "inside.txt\\0/../../outside/new.txt"},
  };
  struct Operation {
    const char* name;
    const char* function;
    bool pathSecond;  // the path is the second argument (the first an existing file inside)
  };
  // The first text selects the operation in the script, the second is the function the error must
  // name; "write" and "read" both go through io.open. "rename" is listed twice so that each of its
  // two paths is refused in turn.
  const Operation operations[] = {
      {"write", "io.open", false},
      {"read", "io.open", false},
      {"lines", "io.lines", false},
      {"input", "io.input", false},
      {"output", "io.output", false},
      {"rename", "os.rename", true},
      {"rename", "os.rename", false},
      {"remove", "os.remove", false},
      {"dofile", "dofile", false},
      {"loadfile", "loadfile", false},
      {"directoryCreate", "IOUtils.DirectoryCreate", false},
      {"directoryExists", "IOUtils.DirectoryExists", false},
      {"writeJpeg", "IOUtils.WriteBytesToFile", false},
      {"loadImage", "PlatformUtilies.LoadImageAsTexture", false},
      {"upload", "ImageSyncTask.UploadImage", false},
  };
  const std::map<std::string, std::string> before = Snapshot(outside_);
  // The data folder is recorded too, because a refused call must not have half an effect, such as
  // a rename that takes inside.txt away.
  const std::map<std::string, std::string> dataBefore = Snapshot(dir_ + "/data");
  for (const Way& way : ways) {
    for (const Operation& op : operations) {
      SCOPED_TRACE(std::string(way.name) + ", " + op.name + (op.pathSecond ? " (second path)" : ""));
      // With the path second, the first is a valid file, so the refusal can only come from the
      // target.
      const std::string result = op.pathSecond ? Try(op.name, "inside.txt", way.path) : Try(op.name, way.path);
      const std::string shown = way.shown != nullptr ? way.shown : way.path;
      EXPECT_NE(result.find(std::string(op.function) + ": the path \"" + shown + "\" is refused: "), std::string::npos)
          << result;
      EXPECT_EQ(result.rfind("error:", 0), 0u) << result;
    }
  }
  // The maps compare names, bytes and link targets once, after all the calls; a difference shows
  // that something changed but not which operation did it.
  EXPECT_EQ(Snapshot(outside_), before) << "nothing outside was made, changed or removed";
  EXPECT_EQ(Snapshot(dir_ + "/data"), dataBefore) << "nor inside";
}

TEST_F(ScriptFilesTest, OsExitAsksTheClientToQuitInsteadOfEndingTheProcess) {
  ASSERT_FALSE(engine::Application::IsQuitRequested());
  // The text returned shows that os.exit came back to the script, which then ran on to its end.
  EXPECT_EQ(Call("Exit", {}).AsString(), "still running");
  EXPECT_TRUE(engine::Application::IsQuitRequested()) << "the player's loop ends the run after this frame";
}

}  // namespace
