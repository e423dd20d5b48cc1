/*
 * Runs a DirectoryServer on loopback ports and checks the JSON it answers, the queries it records
 * and the faults it plays. Config builds a one-URL configuration, Started fills in the CDN and
 * GAME variables and starts the server, and Observe reduces a request to a status and a JSON flag
 * that can be compared in sequence. Faults are used up by requests, so the order of the fetches in
 * a test is part of what it checks.
 */
#include "../../tools/devserver/DirectoryServer.h"

#include <gtest/gtest.h>

#include "DevserverTestUtil.h"
#include "bundle_update/Base64.h"

using devserver::DirectoryServer;
using devtest::Fetch;
using devtest::Got;
using nlohmann::json;

namespace {

// Here au_k has an empty value, which lets the query test tell a key that is present but empty
// from one that is absent.
const char* kTarget = "/api2/ssoGetServerList?au_k=&v=1.2.21&ch=vantor_google&dev_id=d1&dev_id2=d2&bd_t=1";

// The answer mixes strings with placeholders, a number, a boolean and a placeholder that no
// variable matches. The last one must reach the client unchanged.
json Config(json faults = json::array()) {
  return {{"urls", json::array({{{"faults", faults}}})},
          {"answer",
           {{"succ", true},
            {"bd_url", "${CDN}"},
            {"s_url", "${GAME}"},
            {"uid", 42},
            {"au_k", "key"},
            {"ext0", "${UNKNOWN} stays"}}}};
}

std::unique_ptr<DirectoryServer> Started(const json& config, const std::string& baseDir = ".") {
  auto server = std::make_unique<DirectoryServer>(config, baseDir);
  EXPECT_TRUE(server->ok()) << server->error();
  // Set before Start, so that even the first request finds both placeholders filled.
  server->SetVariable("CDN", "http://127.0.0.1:1/;http://127.0.0.1:2/");
  server->SetVariable("GAME", "127.0.0.1:3");
  EXPECT_TRUE(server->Start());
  return server;
}

TEST(DirectoryServerTest, AnswersWithPlaceholdersFilledAndRecordsTheQueryInOrder) {
  auto server = Started(Config());
  ASSERT_EQ(server->Ports().size(), 1u);
  const uint16_t port = server->Ports()[0];
  EXPECT_EQ(server->BaseUrls(), (std::vector<std::string>{"http://127.0.0.1:" + std::to_string(port) + "/api2/"}));

  // Fetch sends the target unencoded, so the escapes reach the server as written here. The last
  // percent sign has no hex digits after it.
  Got got = Fetch(port, std::string(kTarget) + "&ipv6=1&x=a%2Bb%3D%26c+d%");
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.status, 200);
  json answer = json::parse(got.body);
  EXPECT_EQ(answer["succ"], true);
  EXPECT_EQ(answer["bd_url"], "http://127.0.0.1:1/;http://127.0.0.1:2/");
  EXPECT_EQ(answer["s_url"], "127.0.0.1:3");
  EXPECT_EQ(answer["uid"], 42);
  EXPECT_EQ(answer["ext0"], "${UNKNOWN} stays");

  auto seen = server->Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].url, 0u);
  // Keys keep the order of the query. The %26 inside x does not begin a new key, so the query has
  // to be split at & before its values are decoded.
  EXPECT_EQ(seen[0].Keys(), (std::vector<std::string>{"au_k", "v", "ch", "dev_id", "dev_id2", "bd_t", "ipv6", "x"}));
  EXPECT_TRUE(seen[0].Has("au_k"));
  EXPECT_EQ(seen[0].Value("au_k"), "");
  EXPECT_EQ(seen[0].Value("v"), "1.2.21");
  // %2B, %3D and %26 turn into +, = and &, the bare + into a space, and the lone percent sign
  // stays as it is.
  EXPECT_EQ(seen[0].Value("x"), "a+b=&c d%");
  EXPECT_FALSE(seen[0].Has("rl_in"));
  EXPECT_EQ(seen[0].fault, "");

  // Only the directory action is served.
  EXPECT_EQ(Fetch(port, "/api2/other").status, 404);
  EXPECT_EQ(Fetch(port, "/ssoGetServerList").status, 404);
  // Requests for other paths get a 404 and leave no record, unlike in ContentServer, which records
  // its 404s too.
  EXPECT_EQ(server->Requests().size(), 1u);
  server->ClearRequests();
  EXPECT_TRUE(server->Requests().empty());
}

// What one request sees: an answer's status (0 for a broken transfer) and whether its body is JSON.
struct Outcome {
  int status;
  bool json;
  // Lets EXPECT_EQ compare whole vectors of outcomes.
  bool operator==(const Outcome&) const = default;
};

Outcome Observe(uint16_t port) {
  Got got = Fetch(port, kTarget);
  if (!got.ok) return {0, false};
  // Parsing with exceptions turned off gives a discarded value for text that is not JSON. A
  // malformed answer therefore shows as {200, false} and does not end the test.
  return {got.status, !json::parse(got.body, nullptr, false).is_discarded()};
}

// Rules are played from the front: one with times steps aside when its count is used up, and one
// without it goes on for good. In "close then 500" the first request breaks, the second gets 500
// and the third the normal answer. A status rule without a status means 500 here, where
// ContentServer uses 503.
TEST(DirectoryServerTest, FaultsPlayInOrderAndRunOut) {
  struct Case {
    const char* name;
    json faults;
    std::vector<Outcome> outcomes;
  } cases[] = {
      {"fail twice with 500", json::array({{{"mode", "status"}, {"times", 2}}}), {{500, false}, {500, false}, {200, true}}},
      {"503 always", json::array({{{"mode", "status"}, {"status", 503}}}), {{503, false}, {503, false}, {503, false}}},
      {"close once", json::array({{{"mode", "close"}, {"times", 1}}}), {{0, false}, {200, true}, {200, true}}},
      {"malformed", json::array({{{"mode", "malformed"}, {"times", 1}}}), {{200, false}, {200, true}}},
      {"close then 500", json::array({{{"mode", "close"}, {"times", 1}}, {{"mode", "status"}, {"times", 1}}}),
       {{0, false}, {500, false}, {200, true}}},
      {"times 0 never plays", json::array({{{"mode", "close"}, {"times", 0}}}), {{200, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = Started(Config(c.faults));
    std::vector<Outcome> outcomes;
    // One request at a time, so that the position in the vector is the position in the fault
    // sequence.
    for (size_t i = 0; i < c.outcomes.size(); ++i) outcomes.push_back(Observe(server->Ports()[0]));
    EXPECT_EQ(outcomes, c.outcomes);
    // Broken and failed requests are recorded as well.
    EXPECT_EQ(server->Requests().size(), c.outcomes.size());
  }
}

// An error is a normal 200 answer with succ false. The entries of fields are merged into it and
// have their placeholders filled like the configured answer. Without err the code is 214, as the
// fourth rule shows.
TEST(DirectoryServerTest, ErrorAnswersCarryTheCodeAndExtraFields) {
  auto server = Started(Config(json::array({
      {{"mode", "error"}, {"err", 214}, {"times", 1}},
      {{"mode", "error"}, {"err", 215}, {"fields", {{"err_t", 30}}}, {"times", 1}},
      {{"mode", "error"}, {"err", 203}, {"fields", {{"c_d_url", "${CDN}"}}}, {"times", 1}},
      {{"mode", "error"}, {"times", 1}},
  })));
  const uint16_t port = server->Ports()[0];
  std::vector<json> answers;
  for (int i = 0; i < 4; ++i) {
    Got got = Fetch(port, kTarget);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.status, 200);
    answers.push_back(json::parse(got.body));
  }
  EXPECT_EQ(answers[0], (json{{"succ", false}, {"err", 214}}));
  EXPECT_EQ(answers[1], (json{{"succ", false}, {"err", 215}, {"err_t", 30}}));
  EXPECT_EQ(answers[2], (json{{"succ", false}, {"err", 203}, {"c_d_url", "http://127.0.0.1:1/;http://127.0.0.1:2/"}}));
  EXPECT_EQ(answers[3], (json{{"succ", false}, {"err", 214}}));
  // The four rules are used up, so the fifth request gets the configured answer again.
  EXPECT_EQ(json::parse(Fetch(port, kTarget).body)["succ"], true);
}

TEST(DirectoryServerTest, SeveralUrlsFailOnTheirOwn) {
  json config = Config();
  config["urls"] = json::array({{{"faults", json::array({{{"mode", "status"}}})}},
                                {{"faults", json::array({{{"mode", "close"}}})}},
                                json::object()});
  auto server = Started(config);
  auto ports = server->Ports();
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_NE(ports[0], ports[1]);
  EXPECT_EQ(Observe(ports[0]), (Outcome{500, false}));
  EXPECT_EQ(Observe(ports[1]), (Outcome{0, false}));
  EXPECT_EQ(Observe(ports[2]), (Outcome{200, true}));
  // The second visit to this port still breaks, as its rule has no count and requests to the other
  // ports do not affect it.
  EXPECT_EQ(Observe(ports[1]), (Outcome{0, false}));

  // Faults can be set while serving.
  EXPECT_TRUE(server->SetFaults(1, json::array()));
  EXPECT_EQ(Observe(ports[1]), (Outcome{200, true}));
  // Three URLs have the indexes 0 to 2, so 3 is refused. The next call is refused for its unknown
  // mode.
  EXPECT_FALSE(server->SetFaults(3, json::array()));
  EXPECT_FALSE(server->SetFaults(0, json::array({{{"mode", "explode"}}})));

  std::vector<size_t> urls;
  for (const auto& r : server->Requests()) urls.push_back(r.url);
  // All URLs share one record in order of arrival. The last two entries are port 1 before and
  // after its faults were cleared.
  EXPECT_EQ(urls, (std::vector<size_t>{0, 1, 2, 1, 1}));

  // A count of URLs works as well as a list.
  json counted = Config();
  counted["urls"] = 2;
  EXPECT_EQ(Started(counted)->Ports().size(), 2u);
}

TEST(DirectoryServerTest, AStallHoldsTheRequestUntilTheServerStops) {
  auto server = Started(Config(json::array({{{"mode", "stall"}, {"times", 1}}})));
  // Taken before Stop, after which Ports() is empty.
  const uint16_t port = server->Ports()[0];
  devtest::Pending held(port, kTarget);
  // The request is recorded before the stall ends. Waiting for that makes sure that Stop meets a
  // request that is really being held.
  ASSERT_TRUE(devtest::Eventually([&] { return server->Requests().size() == 1; }));
  EXPECT_FALSE(held.done());
  server->Stop();  // returns although the request was still held
  EXPECT_FALSE(held.Wait().ok);
  EXPECT_TRUE(server->Ports().empty());
  server->Stop();  // idempotent

  // With a delay the request is answered after it.
  auto delayed = Started(Config(json::array({{{"mode", "stall"}, {"ms", 1}}})));
  EXPECT_EQ(Observe(delayed->Ports()[0]), (Outcome{200, true}));
  // The fault name is recorded even though the client got a whole, valid answer.
  EXPECT_EQ(delayed->Requests()[0].fault, "stall");
}

TEST(DirectoryServerTest, Base64PlaceholderCarriesAFile) {
  devtest::ScratchDir dir;
  // The explicit length is needed because the data contains zero bytes; without it the string
  // would end after the first byte.
  const std::string bytes("\x5D\x00\x00\x01\x00\xFF\x10\x7F", 8);
  dir.Write("remote.lzma", bytes);
  json config = Config();
  config["answer"]["mf_d"] = "${BASE64:remote.lzma}";
  config["answer"]["missing"] = "${BASE64:nothing-here}";
  auto server = Started(config, dir.path());
  json answer = json::parse(Fetch(server->Ports()[0], kTarget).body);
  auto decoded = Vantor::Base64::Decode(answer["mf_d"].get<std::string>());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
  // A file that cannot be found gives an empty string, whereas an unknown variable leaves its
  // placeholder in place.
  EXPECT_EQ(answer["missing"], "");
  // Answer() returns the filled form, the same text that a client receives.
  EXPECT_EQ(server->Answer()["mf_d"], answer["mf_d"]);

  server->SetAnswer({{"succ", true}, {"bd_url", "plain"}});
  // The new answer replaces the old one as a whole: mf_d and the other earlier fields are gone.
  EXPECT_EQ(json::parse(Fetch(server->Ports()[0], kTarget).body), (json{{"succ", true}, {"bd_url", "plain"}}));
}

TEST(DirectoryServerTest, UnusableConfigsAreRefused) {
  // Covers wrong types, URL counts of 0 and 17, an unknown mode, a rule without a mode and a
  // negative count. A count of 0 is valid and is played in the fault sequence test.
  for (const json& config : {json::array(), json{{"urls", 0}}, json{{"urls", "two"}}, json{{"urls", 17}},
                             json{{"urls", json::array({{{"faults", json::array({{{"mode", "explode"}}})}}})}},
                             json{{"urls", json::array({{{"faults", json::array({{{"times", 1}}})}}})}},
                             json{{"urls", json::array({{{"faults", json::array({{{"mode", "close"}, {"times", -1}}})}}})}},
                             json{{"answer", "text"}}, json{{"path", 5}}}) {
    SCOPED_TRACE(config.dump());
    DirectoryServer server(config);
    EXPECT_FALSE(server.ok());
    EXPECT_FALSE(server.Start());
  }
  // The path is taken literally and gets its slashes.
  DirectoryServer fine(json{{"path", "s.o"}});
  ASSERT_TRUE(fine.ok());
  ASSERT_TRUE(fine.Start());
  EXPECT_EQ(Fetch(fine.Ports()[0], "/s.o/ssoGetServerList").status, 200);
  // The dot must match only a dot. If the path were used as a regular expression, sxo would match
  // it too.
  EXPECT_EQ(Fetch(fine.Ports()[0], "/sxo/ssoGetServerList").status, 404);
}

}  // namespace
