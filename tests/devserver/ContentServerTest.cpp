/*
 * Runs a ContentServer on a scratch folder and fetches from it over loopback HTTP, comparing
 * status, bytes and the server's own request record. The fixture writes files of known content
 * below cdn and one file beside it; Started and WithFaults turn a JSON url or fault list into a
 * running server, whose ports are known once it has started. Tests that hold a transfer wait until
 * the request shows up in Requests(), then call Stop, then join the client.
 */
#include "../../tools/devserver/ContentServer.h"

#include <gtest/gtest.h>

#include "DevserverTestUtil.h"

using devserver::ContentServer;
using devtest::Fetch;
using devtest::Got;
using nlohmann::json;

namespace {

std::string Pattern(size_t size, unsigned seed) {
  std::string s(size, '\0');
  // The i >> 8 term shifts the pattern by one from block to block, where i * 31 alone would repeat
  // every 256 bytes. With seed 1, index 0 gives 7 and index 256 gives 7936 + 7 + 1, which is 8
  // after the mask. The whole pattern repeats after 65536 bytes.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
  return s;
}

class ContentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("cdn/login", login_);
    dir_.Write("cdn/manifest2", manifest_);
    dir_.Write("cdn/Patches/1A2B", patch_);
    dir_.Write("cdn/empty", "");
    // Lies beside cdn, so a path that climbs out of the root has a real file to reach. Without it
    // the ../secret requests would end in 404 whatever the server did with the dots.
    dir_.Write("secret", "outside the root");
  }

  std::unique_ptr<ContentServer> Started(json urls) {
    auto server = std::make_unique<ContentServer>(json{{"root", "cdn"}, {"urls", std::move(urls)}}, dir_.path());
    // EXPECT instead of ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns the server.
    EXPECT_TRUE(server->ok()) << server->error();
    EXPECT_TRUE(server->Start());
    return server;
  }
  std::unique_ptr<ContentServer> WithFaults(json faults) {
    // One URL entry that carries the whole fault list, so Ports()[0] is the port to ask.
    return Started(json::array({{{"faults", std::move(faults)}}}));
  }

  devtest::ScratchDir dir_;
  // Size and seed differ from file to file, so an answer with the wrong file's bytes cannot pass
  // as the right one.
  const std::string login_ = Pattern(300000, 1);
  const std::string manifest_ = Pattern(5000, 2);
  const std::string patch_ = Pattern(777, 3);
};

// The same twelve requests go to both ports. A null body in the table means that the status alone
// is checked.
TEST_F(ContentServerTest, ServesBundlesPatchesAndTheManifestUnderThePlatformFolder) {
  auto server = Started(2);
  ASSERT_EQ(server->Ports().size(), 2u);
  EXPECT_EQ(server->BaseUrls()[1], "http://127.0.0.1:" + std::to_string(server->Ports()[1]) + "/");
  for (uint16_t port : server->Ports()) {
    struct Case {
      const char* path;
      int status;
      const std::string* body;
    } cases[] = {
        {"/android/login", 200, &login_},
        {"/android/manifest2", 200, &manifest_},
        {"/android/Patches/1A2B", 200, &patch_},
        {"/android/missing", 404, nullptr},
        {"/login", 404, nullptr},            // without the platform folder
        {"/ios/login", 404, nullptr},
        {"/android/../secret", 404, nullptr},
        {"/android/%2E%2E/secret", 404, nullptr},
        {"/android/Patches/../login", 404, nullptr},
        {"/android/.hidden", 404, nullptr},
        {"/android/Patches/", 404, nullptr},
        {"/android/cdn/login", 404, nullptr},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      Got got = Fetch(port, c.path);
      ASSERT_TRUE(got.ok);
      EXPECT_EQ(got.status, c.status);
      if (c.body) {
        // Compared inside EXPECT_TRUE, so a mismatch does not print up to 300000 binary bytes.
        EXPECT_TRUE(got.body == *c.body);
      }
    }
  }
  auto seen = server->Requests();
  // Two ports times twelve paths, refused ones included. The record runs in request order: index 3
  // is the missing file on the first port and index 12 the first request on the second port.
  ASSERT_EQ(seen.size(), 24u);
  EXPECT_EQ(seen[0].name, "login");
  EXPECT_EQ(seen[2].name, "Patches/1A2B");
  EXPECT_EQ(seen[3].status, 404);
  EXPECT_EQ(seen[12].url, 1u);
}

// Each mode gets a fresh server and a single request for the 300000-byte file. Where ok is false
// the other expected values are placeholders and are not compared. A corrupt run that is longer
// than the file stops at its end, so the size stays 300000.
TEST_F(ContentServerTest, EveryFaultModeBreaksTheTransferItsOwnWay) {
  struct Case {
    const char* name;
    json fault;
    bool ok;        // a whole answer arrives
    int status;
    size_t size;    // of the body that arrived
    bool same;      // equal to the file
  } cases[] = {
      {"status", {{"mode", "status"}}, true, 503, 13, false},
      {"status 500", {{"mode", "status"}, {"status", 500}}, true, 500, 13, false},
      {"close", {{"mode", "close"}}, false, 0, 0, false},
      {"truncate", {{"mode", "truncate"}}, false, 0, 0, false},
      {"truncate after 10", {{"mode", "truncate"}, {"bytes", 10}}, false, 0, 0, false},
      {"corrupt", {{"mode", "corrupt"}}, true, 200, 300000, false},
      {"corrupt a run", {{"mode", "corrupt"}, {"offset", 0}, {"count", 1000000}}, true, 200, 300000, false},
      {"slow", {{"mode", "slow"}, {"rate", 4000000}}, true, 200, 300000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = WithFaults(json::array({c.fault}));
    Got got = Fetch(server->Ports()[0], "/android/login");
    EXPECT_EQ(got.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(got.status, c.status);
      EXPECT_EQ(got.body.size(), c.size);
      EXPECT_EQ(got.body == login_, c.same);
    }
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests()[0].fault, c.fault["mode"]);
  }

  // One inverted byte in the middle, the rest as it stands.
  auto server = WithFaults(json::array({{{"mode", "corrupt"}, {"offset", 1234}, {"count", 2}}}));
  std::string got = Fetch(server->Ports()[0], "/android/login").body;
  ASSERT_EQ(got.size(), login_.size());
  std::string expected = login_;
  // Offset 1234 with count 2 covers indexes 1234 and 1235. The pattern holds 0x79 and 0x98 there,
  // so the client must see 0x86 and 0x67.
  expected[1234] = static_cast<char>(~expected[1234]);
  expected[1235] = static_cast<char>(~expected[1235]);
  EXPECT_TRUE(got == expected);
}

// A rule with a path leaves other files alone and keeps its own count: login fails twice and then
// arrives whole, while the patch breaks once in between.
TEST_F(ContentServerTest, FaultsCanBeLimitedToOneFileAndANumberOfRequests) {
  auto server = WithFaults(json::array({{{"mode", "status"}, {"path", "login"}, {"times", 2}},
                                        {{"mode", "close"}, {"path", "Patches/1A2B"}, {"times", 1}}}));
  const uint16_t port = server->Ports()[0];
  EXPECT_EQ(Fetch(port, "/android/manifest2").body, manifest_);
  EXPECT_EQ(Fetch(port, "/android/login").status, 503);
  EXPECT_FALSE(Fetch(port, "/android/Patches/1A2B").ok);
  EXPECT_EQ(Fetch(port, "/android/login").status, 503);
  EXPECT_TRUE(Fetch(port, "/android/login").body == login_);
  EXPECT_EQ(Fetch(port, "/android/Patches/1A2B").body, patch_);
  // A missing file is a plain 404 and uses up nothing.
  EXPECT_TRUE(server->SetFaults(0, json::array({{{"mode", "status"}, {"times", 1}}})));
  EXPECT_EQ(Fetch(port, "/android/missing").status, 404);
  EXPECT_EQ(Fetch(port, "/android/manifest2").status, 503);
  EXPECT_EQ(Fetch(port, "/android/manifest2").status, 200);

  std::vector<std::string> faults;
  for (const auto& r : server->Requests()) faults.push_back(r.fault);
  // One entry per request in the order above, nine in all. The empty seventh entry is the 404: it
  // is recorded, yet the rule with times 1 is still there for the manifest request after it.
  EXPECT_EQ(faults, (std::vector<std::string>{"", "status", "close", "status", "", "", "", "status", ""}));
}

TEST_F(ContentServerTest, EachUrlHasItsOwnFaults) {
  // The rule has neither path nor times, so it hits both files asked from the first URL. The empty
  // object stands for a URL without faults.
  auto server = Started(json::array({{{"faults", json::array({{{"mode", "status"}}})}}, json::object()}));
  auto ports = server->Ports();
  EXPECT_EQ(Fetch(ports[0], "/android/login").status, 503);
  EXPECT_TRUE(Fetch(ports[1], "/android/login").body == login_);
  EXPECT_EQ(Fetch(ports[0], "/android/manifest2").status, 503);
}

TEST_F(ContentServerTest, StallsHoldTheTransferUntilTheServerStops) {
  // Covers a stall before the first body byte and one after 1000 bytes have gone out.
  for (int64_t first : {0, 1000}) {
    SCOPED_TRACE(first);
    auto server = WithFaults(json::array({{{"mode", "stall"}, {"bytes", first}}}));
    devtest::Pending held(server->Ports()[0], "/android/login");
    // The request is recorded while its transfer is still held, which makes the record a signal
    // that the stall has been reached. Stopping earlier could end the connection before the server
    // had seen the request.
    ASSERT_TRUE(devtest::Eventually([&] { return server->Requests().size() == 1; }));
    EXPECT_FALSE(held.done());
    server->Stop();
    // Must come after Stop, as Wait joins the client thread and nothing else ends this stall
    // before the client's read timeout.
    EXPECT_FALSE(held.Wait().ok);
  }
  // With a delay the whole file follows.
  auto server = WithFaults(json::array({{{"mode", "stall"}, {"bytes", 100}, {"ms", 1}}}));
  EXPECT_TRUE(Fetch(server->Ports()[0], "/android/login").body == login_);
}

TEST_F(ContentServerTest, ASlowTransferEndsWhenTheServerStops) {
  // A 4000th of the rate in the fault table, so the 300000 bytes are still on their way when Stop
  // is called.
  auto server = WithFaults(json::array({{{"mode", "slow"}, {"rate", 1000}}}));
  devtest::Pending slow(server->Ports()[0], "/android/login");
  ASSERT_TRUE(devtest::Eventually([&] { return server->Requests().size() == 1; }));
  server->Stop();
  EXPECT_FALSE(slow.Wait().ok);
}

TEST_F(ContentServerTest, AnEmptyFileSurvivesEveryMode) {
  for (const char* mode : {"corrupt", "slow", "close", "truncate"}) {
    SCOPED_TRACE(mode);
    auto server = WithFaults(json::array({{{"mode", mode}}}));
    Got got = Fetch(server->Ports()[0], "/android/empty");
    // These two modes must break the transfer even though there is no byte to cut off.
    bool broken = std::string(mode) == "close" || std::string(mode) == "truncate";
    EXPECT_EQ(got.ok, !broken);
    if (std::string(mode) == "corrupt") {
      // With no byte to invert, corrupt sends a single 0xFF, so that the answer still differs from
      // the file.
      EXPECT_EQ(got.body, "\xFF");
    }
    if (std::string(mode) == "slow") {
      EXPECT_EQ(got.body, "");
    }
  }
}

TEST_F(ContentServerTest, UnusableConfigsAreRefused) {
  // In turn: not an object, a root that is no string, a platform that is no string, no URLs, and a
  // fault mode that DirectoryServer knows but this server does not. The constructor reports them
  // through ok() instead of throwing.
  for (const json& config : {json(5), json{{"root", 1}}, json{{"platform", false}}, json{{"urls", 0}},
                             json{{"urls", json::array({{{"faults", json::array({{{"mode", "error"}}})}}})}}}) {
    SCOPED_TRACE(config.dump());
    ContentServer server(config);
    EXPECT_FALSE(server.ok());
    EXPECT_FALSE(server.Start());
  }
  // Without a urls entry the server still opens a port, and the platform name replaces android as
  // the first path folder.
  ContentServer ios(json{{"root", dir_ / "cdn"}, {"platform", "ios"}});
  ASSERT_TRUE(ios.Start());
  EXPECT_EQ(Fetch(ios.Ports()[0], "/ios/manifest2").body, manifest_);
}

}  // namespace
