// scripts/install-deps beside another package manager: run with stand-ins for dpkg-query, apt-get and
// sudo first on PATH. The apt-get stand-in answers as apt does while another install holds the lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

// The script is run from the source tree, so edits to it are tested without a build step.
const std::string kScript = std::string(VANTOR_SOURCE_DIR) + "/scripts/install-deps";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell finds a command on PATH only if it is executable, so the execute bit is set along with
// read and write.
void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/usr/bin/env bash\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

class InstallDepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "bin");
    // Nothing is installed yet.
    WriteScript(dir_ / "bin/dpkg-query", "exit 1\n");
    WriteScript(dir_ / "bin/sudo", "exec \"$@\"\n");
  }

  // apt-get fails with `message` for its first `failures` calls, then succeeds; every call is recorded.
  void Apt(int failures, const std::string& message) {
    // The call is logged before the lines are counted, so the count includes the current one. With
    // failures at 2, calls 1 and 2 exit with 100 and call 3 succeeds. The message is placed inside
    // single quotes and must not contain one.
    WriteScript(dir_ / "bin/apt-get", "calls=" + dir_ / "calls" +
                                          "\n"
                                          "echo \"$*\" >> \"$calls\"\n"
                                          "n=$(wc -l < \"$calls\")\n"
                                          "if [ \"$n\" -le " +
                                          std::to_string(failures) + " ]; then echo '" + message +
                                          "' >&2; exit 100; fi\n");
  }

  struct Run {
    int code = -1;
    std::string output;
  };
  Run Install(int waitSeconds) {
    const std::string command = "PATH='" + dir_ / "bin" + "':\"$PATH\" VANTOR_APT_LOCK_WAIT=" +
                                std::to_string(waitSeconds) + " VANTOR_APT_LOCK_POLL=0 bash '" + kScript + "' > '" +
                                dir_ / "out" + "' 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir_ / "out")};
  }
  std::string Calls() const { return ReadText(dir_ / "calls"); }

  vtest::ScratchDir dir_;
};

constexpr const char* kLocked =
    "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)";

TEST_F(InstallDepsTest, AHeldLockIsWaitedForThenTheInstallGoesOn) {
  Apt(2, kLocked);
  const Run run = Install(600);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("another package manager holds the package lock; waiting"), std::string::npos)
      << run.output;
  const std::string calls = Calls();
  // Two refused updates, the update, then the install of the missing packages; apt waits for dpkg's lock too.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 4) << calls;
  // The wait given to the script must also reach apt as its own lock timeout, here 600.
  EXPECT_NE(calls.find("-o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends build-essential"),
            std::string::npos)
      << calls;
}

TEST_F(InstallDepsTest, ALockHeldPastTheWaitAndOtherFailuresEndTheRun) {
  Apt(1000, kLocked);
  Run run = Install(0);
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.output.find("still holds the package lock after 0 s"), std::string::npos) << run.output;
  // With a wait of 0 the script gives up after the first refusal, so the log holds exactly one
  // call.
  EXPECT_EQ(Calls(), "-o DPkg::Lock::Timeout=0 update -q\n");

  fs::remove(dir_ / "calls");
  Apt(1000, "E: Unable to locate package librecast-dev");
  // The wait is long this time, so stopping after one call must come from the kind of error and
  // not from the time running out.
  run = Install(600);
  EXPECT_NE(run.code, 0);
  EXPECT_EQ(run.output.find("waiting"), std::string::npos) << run.output;
  EXPECT_EQ(Calls(), "-o DPkg::Lock::Timeout=600 update -q\n") << "no retry for a failure of another kind";
}

}  // namespace
