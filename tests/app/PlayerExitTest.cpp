// vantor-client as a user or a supervisor meets it: the built client plays the demo package against the built
// devserver, set up to fail in the ways a user meets (an unreadable resource list, a bundle whose digest never
// matches, a data folder that cannot take a download), and on a pseudo-terminal, where the opening screen's
// progress is one live line.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kBuild = VANTOR_BINARY_DIR;
const std::string kClient = kBuild + "/vantor-client";
const std::string kDevserver = kBuild + "/tools/devserver/vantor-devserver";
const std::string kDemo = kBuild + "/demo";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last line of the output, without its line end.
std::string LastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t start = text.find_last_of('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

class PlayerExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& file : {kClient, kDevserver, kDemo + "/demo.pkg", kDemo + "/server/devserver.json"}) {
      ASSERT_TRUE(fs::exists(file)) << file << " is missing: build vantor-client, vantor-devserver and demo_package";
    }
    config_ = json::parse(ReadFile(kDemo + "/server/devserver.json"));
    config_["content"]["root"] = kDemo + "/server/content";
    fs::copy_file(kDemo + "/server/remote_manifest.lzma", work_ / "remote_manifest.lzma");
  }

  // Starts the devserver with the config as changed so far and writes the client's settings for it.
  void StartServer() {
    std::ofstream(work_ / "devserver.json") << config_.dump();
    server_ = std::make_unique<vtest::ChildProcess>(
        std::vector<std::string>{kDevserver, "--config", work_ / "devserver.json"}, "");
    ASSERT_TRUE(server_->started());
    const json addresses = json::parse(server_->ReadLine(), nullptr, false);
    ASSERT_TRUE(addresses.is_object() && addresses.contains("directory")) << "the devserver did not start";
    std::ofstream(work_ / "settings.json") << json{{"sso_urls", addresses["directory"]}}.dump();
  }

  std::vector<std::string> ClientArgs(const std::string& maxSeconds = "60") const {
    return {kClient, "--package", kDemo + "/demo.pkg", "--data", work_ / "data", "--settings", work_ / "settings.json",
            "--max-seconds", maxSeconds};
  }

  struct Ran {
    int code = -1;
    std::string output;
  };
  // The client without a terminal: dialogs take their first button.
  Ran Play() {
    vtest::ChildProcess client(ClientArgs(), work_ / "client.log");
    Ran ran;
    ran.code = client.Wait();
    ran.output = ReadFile(work_ / "client.log");
    return ran;
  }

  vtest::ScratchDir work_;
  json config_;
  std::unique_ptr<vtest::ChildProcess> server_;
};

TEST_F(PlayerExitTest, HelpListsTheExitCodes) {
  std::FILE* pipe = ::popen(("'" + kClient + "' --help").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string help;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) help.append(buffer, got);
  EXPECT_EQ(::pclose(pipe), 0);
  for (const char* line : {"  0  the game's scripts quit on their own", "  1  a fatal error", "  2  a bad command line",
                           "  3  --max-seconds ran out", "  4  the game quit from one of its dialogs"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
  }
}

TEST_F(PlayerExitTest, AnUnreadableResourceListEndsTheRunWithTheDialogsText) {
  config_["directory"]["answer"]["mf_d"] = "bm90IGFuIGx6bWEgZmlsZQ==";  // "not an lzma file"
  StartServer();
  const Ran ran = Play();
  EXPECT_EQ(ran.code, 4) << ran.output;
  EXPECT_EQ(LastLine(ran.output), "vantor-client: the game quit from the dialog \"The resource list could not be read.\"")
      << ran.output;
}

TEST_F(PlayerExitTest, ABundleWhoseDigestNeverMatchesEndsTheRunWithTheDialogsText) {
  if (std::system("command -v xz >/dev/null 2>&1") != 0) GTEST_SKIP() << "xz is not installed";
  // The content network serves another file in place of the language bundle, whole and well formed.
  const std::string content = work_ / "content";
  fs::copy(kDemo + "/server/content", content, fs::copy_options::recursive);
  std::ofstream(work_ / "other") << "return { greeting = 'not the bundle the manifest describes' }";
  ASSERT_EQ(std::system(("xz --format=lzma -c '" + work_ / "other" + "' > '" + content + "/lualocale_10'").c_str()), 0);
  config_["content"]["root"] = content;
  StartServer();
  const Ran ran = Play();
  EXPECT_EQ(ran.code, 4) << ran.output;
  EXPECT_EQ(LastLine(ran.output), "vantor-client: the game quit from the dialog \"A download failed: lualocale_10\"")
      << ran.output;
  EXPECT_EQ(ran.output.find("scripts v2 are running"), std::string::npos) << "the game never started";
}

TEST_F(PlayerExitTest, ADataFolderThatCannotTakeADownloadEndsTheRunWithTheDialogsText) {
  // Where the language bundle's download lands stands a folder: every attempt fails to store it, and after the
  // pauses between attempts (about 22 s) the failure dialog opens.
  fs::create_directories(work_ / "data/lualocale_10_raw/taken");
  StartServer();
  const Ran ran = Play();
  EXPECT_EQ(ran.code, 4) << ran.output;
  EXPECT_EQ(LastLine(ran.output), "vantor-client: the game quit from the dialog \"A download failed: lualocale_10\"")
      << ran.output;
}

// The output of the client run on a pseudo-terminal, until it ends; its exit code in `code`.
std::string PlayOnTerminal(const std::vector<std::string>& args, int& code) {
  code = -1;
  int master = -1;
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 30;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return {};
  if (pid == 0) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv("TERM", "xterm", 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string output;
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed its side
    }
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) code = WEXITSTATUS(status);
  return output;
}

TEST_F(PlayerExitTest, OnATerminalTheProgressIsOneLiveLineClearedBeforeOtherOutput) {
  StartServer();
  int code = -1;
  const std::string output = PlayOnTerminal(ClientArgs("40"), code);
  ASSERT_EQ(code, 0) << output;
  // Drawn in place: back to the line's start, the text, the rest of the line erased.
  EXPECT_NE(output.find("\rFetching the resource list... [--------------------] 0%\x1b[K"), std::string::npos)
      << output;
  EXPECT_NE(output.find("\rDownloading: 100% [##################--] 90%\x1b[K"), std::string::npos) << output;
  // Every other line starts on a clean line: right after a line end, or after the live line was erased.
  size_t checked = 0;
  for (const char* other : {"[Log] ", "[Warning] ", "vantor-client: "}) {
    for (size_t at = output.find(other); at != std::string::npos; at = output.find(other, at + 1)) {
      const size_t lineStart = output.rfind('\n', at);
      const std::string before = output.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                               at - (lineStart == std::string::npos ? 0 : lineStart + 1));
      EXPECT_TRUE(before.empty() || before == "\r" || before.ends_with("\r\x1b[K"))
          << "\"" << other << "\" printed beside the live line: \"" << before << "\"";
      ++checked;
    }
  }
  EXPECT_GT(checked, 3u);
  EXPECT_EQ(LastLine(output), "vantor-client: the game quit") << output;
}

}  // namespace
