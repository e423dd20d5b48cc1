// The demo end to end, as scripts/demo plays it: the built vantor-client against the built vantor-devserver
// with the demo package, started through demo/run-demo.sh.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/ClientLog.h"

namespace {

struct Ran {
  int code = -1;
  std::string output;
};

Ran RunDemo() {
  const std::string command = std::string("bash '") + VANTOR_SOURCE_DIR + "/demo/run-demo.sh' '" + VANTOR_BINARY_DIR +
                              "' --max-seconds 40 </dev/null 2>&1";
  Ran ran;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.output.append(buffer, got);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) ran.code = WEXITSTATUS(status);
  return ran;
}

TEST(DemoEndToEnd, ThePackageUpdatesItselfReachesTheGameServerAndQuits) {
  const Ran ran = RunDemo();
  ASSERT_EQ(ran.code, 0) << ran.output;
  // What the scripts print shows the update's work in every build: v2 runs only once the packaged scripts
  // were patched, and the greeting comes from the downloaded language bundle.
  for (const char* line : {
           "Game: scripts v2 are running",              // the patched scripts run
           "Game: Hello from the language bundle",      // and see the downloaded ones
           "Game: the server greets (a raw frame)",
           "Game: the login message came back (a gzip-compressed frame, 27 bytes, intact)",
           "Game: PING 1 came back",
           "vantor-client: the game quit",
           "demo: vantor-client exited with 0",
       }) {
    EXPECT_NE(ran.output.find(line), std::string::npos) << "missing: " << line << "\n" << ran.output;
  }
  // The client's own log tells the steps (release builds compile it out).
  if (vtest::kClientLogOn) {
    for (const char* line : {
             "Download required bundle: manifest2",     // the content network's full manifest
             "Patched:lua",                             // the packaged scripts, patched
             "Download required bundle: lualocale_10",  // the language bundle, downloaded whole
             "Directory request failed",                // the directory's first URL fails once
         }) {
      EXPECT_NE(ran.output.find(line), std::string::npos) << "missing: " << line << "\n" << ran.output;
    }
  }
  // The auth key travels to the game server but never reaches the output.
  EXPECT_EQ(ran.output.find("demo-0f3c9a17e2b84d55"), std::string::npos) << ran.output;
  EXPECT_EQ(ran.output.find("scripts v1"), std::string::npos) << ran.output;
}

}  // namespace
