// Runs the built vantor-devserver and checks what it binds, prints and how it stops.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DevserverTestUtil.h"
#include "nlohmann/json.hpp"
#include "support/ChildProcess.h"

using nlohmann::json;

namespace {

// Path of the built executable; VANTOR_BINARY_DIR has to come from the build as a string literal.
const std::string kTool = std::string(VANTOR_BINARY_DIR) + "/tools/devserver/vantor-devserver";

// The devserver as a child process, its standard input and output on pipes.
class Child : public vtest::ChildProcess {
 public:
  explicit Child(const std::vector<std::string>& args) : ChildProcess(WithTool(args)) {}

 private:
  // Static because it runs while the base class is being constructed, before this object's own
  // part exists. The program path goes first, followed by the arguments.
  static std::vector<std::string> WithTool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {kTool};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
};

class DevserverMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing executable gives
    // this message and not a failed start.
    ASSERT_TRUE(std::filesystem::exists(kTool)) << "build vantor-devserver first";
    dir_.Write("cdn/login", "bundle bytes");
    // ${CDN} becomes the content addresses joined by semicolons, ${CDN0} the first one alone, and
    // ${BASE64:mf} the content of the file mf. Both cdn and mf are relative names that lie beside
    // config.json.
    json config = {{"directory",
                    {{"urls", 2},
                     {"answer", {{"succ", true}, {"bd_url", "${CDN}"}, {"first", "${CDN0}"}, {"mf_d", "${BASE64:mf}"}}}}},
                   {"content", {{"root", "cdn"}, {"urls", 2}}}};
    dir_.Write("mf", "Man");
    dir_.Write("config.json", config.dump());
  }

  devtest::ScratchDir dir_;
};

TEST_F(DevserverMainTest, PrintsItsAddressesServesAndStopsWhenStdinCloses) {
  Child child({"--config", dir_ / "config.json", "--port-file", dir_ / "ports.json"});
  ASSERT_TRUE(child.started());
  // The first output line carries the bound ports. Parsing without exceptions turns bad output
  // into a discarded value, which the next check reports.
  json bound = json::parse(child.ReadLine(), nullptr, false);
  ASSERT_TRUE(bound.is_object()) << bound.dump();
  ASSERT_EQ(bound["directory_ports"].size(), 2u);
  ASSERT_EQ(bound["content_ports"].size(), 2u);
  // Read straight after the line was printed, so the port file must be complete by then.
  std::ifstream portFile(dir_ / "ports.json");
  EXPECT_EQ(json::parse(portFile, nullptr, false), bound);

  const uint16_t cdn0 = bound["content_ports"][0], cdn1 = bound["content_ports"][1];
  const std::string cdn = "http://127.0.0.1:" + std::to_string(cdn0) + "/;http://127.0.0.1:" + std::to_string(cdn1) + "/";
  EXPECT_EQ(bound["content"][0], "http://127.0.0.1:" + std::to_string(cdn0) + "/");
  EXPECT_EQ(bound["directory"][1], "http://127.0.0.1:" + std::to_string(bound["directory_ports"][1].get<int>()) + "/api2/");
  for (const json& port : bound["directory_ports"]) {
    devtest::Got got = devtest::Fetch(port.get<uint16_t>(), "/api2/ssoGetServerList?v=1");
    ASSERT_TRUE(got.ok);
    json answer = json::parse(got.body);
    EXPECT_EQ(answer["bd_url"], cdn);
    EXPECT_EQ(answer["first"], "http://127.0.0.1:" + std::to_string(cdn0) + "/");
    // The three bytes of "Man" encode to exactly four characters, without padding.
    EXPECT_EQ(answer["mf_d"], "TWFu");
  }
  EXPECT_EQ(devtest::Fetch(cdn1, "/android/login").body, "bundle bytes");

  // End of input is the request to stop. The port file must be gone once the process has exited,
  // so Wait comes before that check.
  child.CloseStdin();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ports.json"));
}

TEST_F(DevserverMainTest, StopsCleanlyOnSigterm) {
  Child child({"--config", dir_ / "config.json"});
  ASSERT_TRUE(child.started());
  // Waiting for the address line shows that the child is up. A signal sent sooner could arrive
  // before it is handled, and the default action of SIGTERM would end the process without exit
  // code 0.
  ASSERT_FALSE(child.ReadLine().empty());
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(DevserverMainTest, ABadConfigEndsWithAnError) {
  dir_.Write("bad.json", "{\"content\": {\"urls\": 0}}");
  dir_.Write("broken.json", "{");
  // A well-formed file with an unusable value, a file that is not JSON, and a file that does not
  // exist.
  for (const char* name : {"bad.json", "broken.json", "none.json"}) {
    SCOPED_TRACE(name);
    Child child({"--config", dir_ / name});
    ASSERT_TRUE(child.started());
    // Standard output closes without a line, so a caller that waits for the addresses gets an
    // empty string and does not hang.
    EXPECT_EQ(child.ReadLine(), "");
    EXPECT_EQ(child.Wait(), 1);
  }
}

}  // namespace
