#include "net/NetworkProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NetworkProcessorFixture.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "support/ProcessStats.h"

using devserver::GameServer;
using nlohmann::json;
using nptest::Address;
using nptest::NetworkProcessorTest;
using nptest::Text;
using CS = ConnectState;
using Texts = std::vector<std::string>;
using Ints = std::vector<int>;

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

Texts Bodies(const GameServer& server) {
  Texts out;
  for (const auto& body : server.ReceivedBodies()) out.push_back(Text(body));
  return out;
}

}  // namespace

TEST_F(NetworkProcessorTest, ThreeSendsBeforeTheConnectionArriveInOrderAndUnchanged) {
  GameServer server(json{{"echo", "none"}, {"record", true}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  EXPECT_EQ(p->lua, "Network/NetworkManager");
  EXPECT_EQ(p->CurrentClient(), nullptr);  // SetServerURL opens nothing

  Run("Net:Send('one') Net:Send('t\\0w\\255o') Net:Send('')");
  EXPECT_NE(p->CurrentClient(), nullptr);
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 3; }));
  EXPECT_EQ(Bodies(server), (Texts{"one", Bytes({'t', 0, 'w', 255, 'o'}), ""}));
  EXPECT_EQ(Text(server.ReceivedStream()),
            Bytes({0, 0, 0, 3}) + "one" + Bytes({0, 0, 0, 5, 't', 0, 'w', 255, 'o'}) + Bytes({0, 0, 0, 0}));
  EXPECT_EQ(server.Connections(), 1u);
  EXPECT_EQ(p->QueuedSends(), 0u);
}

TEST_F(NetworkProcessorTest, OneReceivedMessageReachesTheScriptPerFrame) {
  GameServer server(json{{"echo", "none"},
                         {"greeting", json::array({json{{"text", "first"}}, json{{"text", "second"}},
                                                   json{{"text", "third"}, {"encoding", "gzip"}}})}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  ASSERT_TRUE(p->Send(Vantor::StringBytes(std::string_view("hello"))));
  ASSERT_TRUE(Eventually([&] { return p->QueuedReceives() == 3; }));

  Frames(1);
  EXPECT_EQ(Received(), (Texts{"first"}));
  Frames(1);
  EXPECT_EQ(Received(), (Texts{"first", "second"}));
  Frames(1);
  Frames(1);
  EXPECT_EQ(Received(), (Texts{"first", "second", "third"}));
  const std::vector<double> frames = Numbers("ReceiveFrames");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1], frames[0] + 1);
  EXPECT_EQ(frames[2], frames[1] + 1);
}

// Raw answers with any flag byte but 1, and gzip answers, reach "Receive" as the bytes that were sent.
TEST_F(NetworkProcessorTest, RawAndGzipAnswersReachReceiveWithTheirBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string large(70000, 'z');
  struct Case {
    json config;
  };
  const Case cases[] = {
      {json{{"echo", "raw"}}},
      {json{{"echo", "raw"}, {"rawFlag", 2}}},
      {json{{"echo", "raw"}, {"rawFlag", 255}}},
      {json{{"echo", "gzip"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.dump());
    Run("Received = {}");
    GameServer server(c.config);
    NetworkProcessor* p = MakeProcessor(Address(server.Start()));
    p->Send(Vantor::StringBytes(std::string_view(all)));
    p->Send(Vantor::StringBytes(std::string_view(large)));
    ASSERT_TRUE(FramesUntil([&] { return Received().size() == 2; }));
    EXPECT_EQ(Received()[0], all);
    EXPECT_EQ(Received()[1], large);
    engine::Object::Destroy(p->gameObject());
    Frames(1);
  }
}

TEST_F(NetworkProcessorTest, StatesReachTheScriptAtMostOnePerTenthOfASecondInOrder) {
  GameServer server;
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("x")));
  ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 2; }));  // connecting, connected
  server.Stop();                                                      // the connection breaks
  ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 3; }));

  const double start = engine::Time::time();
  DeliverStates();
  EXPECT_EQ(States(), (Ints{1, 2, 3}));
  const std::vector<double> times = Numbers("StateTimes");
  ASSERT_EQ(times.size(), 3u);
  EXPECT_LT(times[0] - start, 0.1 + 1.0 / 64 + 1e-6);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 0.1 - 1e-6);
    EXPECT_LT(times[i] - times[i - 1], 0.1 + 1.0 / 64 + 1e-6);
  }
}

TEST_F(NetworkProcessorTest, ARefusedConnectGivesConnectingThenDisconnectedAndKeepsTheMessage) {
  const uint16_t port = nptest::ClosedPort();
  NetworkProcessor* p = MakeProcessor(Address(port));
  p->Send(Vantor::StringBytes(std::string_view("kept")));
  ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 2 && p->CurrentClient() == nullptr; }));
  DeliverStates();
  EXPECT_EQ(States(), (Ints{1, 0}));
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].method, "sendTrackingWithEvent");
  EXPECT_EQ(Events()[0].name, "ConnectGSMsFail");
  EXPECT_EQ(Events()[0].value, "");

  // The message waited; a server on that port now gets it on ReConnect.
  EXPECT_EQ(p->QueuedSends(), 1u);
  GameServer server(json{{"echo", "none"}, {"record", true}});
  if (server.Start(port) != port) GTEST_SKIP() << "the port was taken meanwhile";
  ASSERT_TRUE(p->ReConnect());
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 1; }));
  EXPECT_EQ(Bodies(server), (Texts{"kept"}));
}

TEST_F(NetworkProcessorTest, AConnectPendingForMoreThan15SecondsOfFrameTimeFails) {
  GameServer server(json{{"accept", false}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("x")));
  ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 1; }));  // connecting
  const auto first = p->CurrentClient();
  ASSERT_EQ(first->State(), CS::connecting);

  Frames(120, 0.125f);  // exactly 15 s: not yet more
  EXPECT_EQ(p->CurrentClient(), first);
  EXPECT_EQ(first->State(), CS::connecting);
  Frames(1, 0.125f);
  EXPECT_EQ(p->CurrentClient(), nullptr);
  EXPECT_EQ(first->State(), CS::disconnected);
  DeliverStates();
  EXPECT_EQ(States(), (Ints{1, 3}));
  EXPECT_EQ(p->QueuedSends(), 1u);

  // The next Send starts a new connect, timed from zero.
  p->Send(Vantor::StringBytes(std::string_view("y")));
  const auto second = p->CurrentClient();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->Generation(), first->Generation());
  ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 1; }));
  Frames(100, 0.125f);
  EXPECT_EQ(p->CurrentClient(), second);
}

TEST_F(NetworkProcessorTest, ABrokenConnectionGivesItsStateAndTheNextSendReconnects) {
  struct Case {
    json config;
    int state;
  };
  const Case cases[] = {
      {json{{"closeAfter", 1}}, 3},                          // the peer closes
      {json{{"fault", "oversizedLength"}, {"faultAfter", 1}}, 3},  // a frame we refuse to read
      {json{{"fault", "badGzip"}, {"faultAfter", 1}}, 4},          // a body that does not decompress
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.dump());
    Run("Received = {} States = {}");
    json config = c.config;
    config["record"] = true;
    GameServer server(config);
    NetworkProcessor* p = MakeProcessor(Address(server.Start()));
    p->Send(Vantor::StringBytes(std::string_view("a")));
    ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 3; }));
    ASSERT_TRUE(Eventually([&] { return p->CurrentClient() == nullptr; }));
    DeliverStates();
    EXPECT_EQ(States(), (Ints{1, 2, c.state}));
    EXPECT_EQ(Received(), (Texts{"a"}));

    p->Send(Vantor::StringBytes(std::string_view("b")));
    ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 2; }));
    EXPECT_EQ(server.Connections(), 2u);
    EXPECT_EQ(Bodies(server), (Texts{"a", "b"}));
    engine::Object::Destroy(p->gameObject());
    Frames(1);
  }
}

TEST_F(NetworkProcessorTest, ClearWhileConnectedDropsUndeliveredMessagesAndAddsNoState) {
  GameServer server(json{{"echo", "none"}, {"greeting", json::array({json{{"text", "g1"}}, json{{"text", "g2"}}})}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("x")));
  ASSERT_TRUE(Eventually([&] { return p->QueuedReceives() == 2 && p->PendingStates() == 2; }));

  p->Clear();
  EXPECT_EQ(p->CurrentClient(), nullptr);
  EXPECT_EQ(p->QueuedReceives(), 0u);
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.PeerClosed() == 1; }));
  DeliverStates();
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(States(), (Ints{1, 2}));  // reported before the Clear; the close itself adds none
}

// The script keeps only each flood frame's number (its first ten bytes), so Lua holds no copies.
constexpr const char* kKeepFrameNumbers =
    "Received = setmetatable({}, {__newindex = function(t, k, v) rawset(t, k, v:sub(1, 10)) end})";

std::string FrameNumber(size_t i) {
  char text[11];
  std::snprintf(text, sizeof text, "%010zu", i);
  return text;
}

// A server that sends far more than the script takes: the queue stays within its bound, the server is held
// back by TCP, and every frame reaches the script once, in order.
TEST_F(NetworkProcessorTest, AFloodingServerIsHeldBackAndNothingIsLostOrReordered) {
  constexpr size_t kFrames = 96;
  constexpr size_t kSize = 1024 * 1024;
  // The queue, the message in hand, the receive buffer and both sockets' buffers hold well under 96 MiB.
  GameServer server(json{{"echo", "none"}, {"flood", {{"frames", kFrames}, {"size", kSize}}}});
  Run(kKeepFrameNumbers);
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  const vtest::PeakRssGrowth memory;
  p->Send(Vantor::StringBytes(std::string_view("go")));
  // The script takes nothing yet: the queue fills, and the receive thread waits with the next message in hand.
  ASSERT_TRUE(Eventually([&] { return p->ReceiveHeldBack(); }));
  // What the process grew by while the server sent: the queue, the message in hand and the receive buffer, with a
  // sanitizer's shadow memory (taken before anything is freed, so no quarantine counts): below the 96 MiB flood.
  if (memory.ok()) EXPECT_LT(memory.bytes(), uint64_t{80} << 20);
  const size_t charge = kSize - 1 + NetworkProcessor::kQueuedMessageOverhead;
  EXPECT_GT(p->QueuedReceiveBytes() + charge, NetworkProcessor::kMaxQueuedReceiveBytes);
  EXPECT_LE(p->QueuedReceiveBytes(), NetworkProcessor::kMaxQueuedReceiveBytes);
  EXPECT_LT(server.FloodFramesSent(), kFrames);

  size_t most = 0;
  ASSERT_TRUE(FramesUntil([&] {
    most = std::max(most, p->QueuedReceiveBytes());
    return Received().size() == kFrames;
  }));
  EXPECT_LE(most, NetworkProcessor::kMaxQueuedReceiveBytes);
  EXPECT_EQ(server.FloodFramesSent(), kFrames);
  const Texts received = Received();
  for (size_t i = 0; i < kFrames; ++i) ASSERT_EQ(received[i], FrameNumber(i));
  EXPECT_EQ(p->QueuedReceives(), 0u);
  EXPECT_EQ(p->QueuedReceiveBytes(), 0u);
}

// Clear while the receive thread waits for room with a message in hand: nothing of that connection reaches the
// script afterwards; the next connection's frames arrive from its first.
TEST_F(NetworkProcessorTest, ClearWhileTheReceiveQueueIsFullDropsAllOfThatConnection) {
  constexpr size_t kFrames = 80;
  constexpr size_t kSize = 256 * 1024;
  GameServer server(json{{"echo", "none"}, {"flood", {{"frames", kFrames}, {"size", kSize}}}});
  Run(kKeepFrameNumbers);
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("go")));
  ASSERT_TRUE(Eventually([&] { return p->ReceiveHeldBack(); }));
  const std::shared_ptr<RealTimeClient> old = p->CurrentClient();

  p->Clear();
  EXPECT_EQ(p->QueuedReceives(), 0u);
  p->Send(Vantor::StringBytes(std::string_view("again")));
  // The old connection's receive thread lets go of its client once it has given up; its send thread was joined
  // when the new one started.
  ASSERT_TRUE(Eventually([&] { return old.use_count() == 1; }));
  ASSERT_TRUE(FramesUntil([&] { return Received().size() == kFrames; }));
  Frames(2);
  const Texts received = Received();
  ASSERT_EQ(received.size(), kFrames);
  for (size_t i = 0; i < kFrames; ++i) ASSERT_EQ(received[i], FrameNumber(i));
  EXPECT_EQ(server.Connections(), 2u);
}

TEST_F(NetworkProcessorTest, ClearDropsTheUnsentMessages) {
  GameServer server(json{{"accept", false}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  Run("Net:Send('a') Net:Send('b') Net:Send('c')");
  EXPECT_EQ(p->QueuedSends(), 3u);
  Run("Net:Clear()");
  EXPECT_EQ(p->QueuedSends(), 0u);
  EXPECT_EQ(p->CurrentClient(), nullptr);
}

TEST_F(NetworkProcessorTest, ReConnectOpensANewConnectionAndKeepsTheQueue) {
  GameServer server(json{{"echo", "none"}, {"record", true}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("one")));
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 1; }));
  const auto first = p->CurrentClient();

  Run("Net:ReConnect() Net:Send('two')");
  const auto second = p->CurrentClient();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->Generation(), first->Generation());
  EXPECT_EQ(first->State(), CS::disconnected);
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 2 && s.PeerClosed() == 1; }));
  EXPECT_EQ(server.Connections(), 2u);
  EXPECT_EQ(Bodies(server), (Texts{"one", "two"}));
  ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 4; }));
  DeliverStates();
  EXPECT_EQ(States(), (Ints{1, 2, 1, 2}));
}

TEST_F(NetworkProcessorTest, SetServerURLThenSendConnectsToTheNewAddress) {
  GameServer a(json{{"echo", "none"}, {"record", true}});
  GameServer b(json{{"echo", "none"}, {"record", true}});
  NetworkProcessor* p = MakeProcessor(Address(a.Start()));
  p->Send(Vantor::StringBytes(std::string_view("to a")));
  ASSERT_TRUE(ServerSees(a, [](const GameServer& s) { return s.FramesReceived() == 1; }));

  const std::string second = Address(b.Start());
  Run("Net:SetServerURL('" + second + "')");
  EXPECT_EQ(p->ServerURL(), second);
  EXPECT_EQ(p->CurrentClient(), nullptr);
  p->Send(Vantor::StringBytes(std::string_view("to b")));
  ASSERT_TRUE(ServerSees(b, [](const GameServer& s) { return s.FramesReceived() == 1; }));
  ASSERT_TRUE(ServerSees(a, [](const GameServer& s) { return s.PeerClosed() == 1; }));
  EXPECT_EQ(Bodies(a), (Texts{"to a"}));
  EXPECT_EQ(Bodies(b), (Texts{"to b"}));
}

// The connects stay pending on servers that never accept, so each client can be looked at.
TEST_F(NetworkProcessorTest, ThePortIs8080WhenMissingOrNotANumber) {
  GameServer standard(json{{"accept", false}});
  if (standard.Start(8080) != 8080) GTEST_SKIP() << "port 8080 is in use here";
  GameServer other(json{{"accept", false}});
  const std::string port = std::to_string(other.Start());
  const struct {
    std::string url;
    int port;
  } cases[] = {{"127.0.0.1", 8080},
               {"127.0.0.1:abc", 8080},
               {"127.0.0.1:" + port, std::stoi(port)},
               {"127.0.0.1::" + port, std::stoi(port)}};
  NetworkProcessor* p = MakeProcessor("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Run("States = {}");
    p->SetServerURL(c.url);
    p->Send(Vantor::StringBytes(std::string_view("x")));
    const auto client = p->CurrentClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->URL(), "127.0.0.1");
    EXPECT_EQ(client->Port(), c.port);
    // Reaches that port: the connect stays pending instead of being refused.
    ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 1; }));
    DeliverStates();
    EXPECT_EQ(States(), (Ints{1}));
    EXPECT_EQ(p->CurrentClient(), client);
  }
  p->Clear();
}

TEST_F(NetworkProcessorTest, SendOrReConnectWithoutAnAddressRaiseIntoTheScript) {
  engine::LogCapture log;
  NetworkProcessor* p = MakeProcessor("");
  const std::string sendError = Fail("Net:Send('x')");
  EXPECT_NE(sendError.find("no server address"), std::string::npos) << sendError;
  EXPECT_EQ(p->QueuedSends(), 1u);  // appended before the connect was tried
  const std::string reconnectError = Fail("Net:ReConnect()");
  EXPECT_NE(reconnectError.find("no server address"), std::string::npos) << reconnectError;
  EXPECT_EQ(p->CurrentClient(), nullptr);
  // A holder without bytes (nil) is no message.
  p->Clear();
  Run("Net:Send(nil)");
  EXPECT_EQ(p->QueuedSends(), 0u);
}

// An address with nothing to connect to reaches the script as a failed connection; the message waits, and
// each later Send tries again.
TEST_F(NetworkProcessorTest, AnAddressWithoutAHostOrThatDoesNotResolveIsConnectFail) {
  // A label over 63 bytes fails in the resolver itself, without asking any name server.
  const std::string unresolvable = std::string(70, 'a') + ".invalid:9000";
  NetworkProcessor* p = MakeProcessor("");
  for (const std::string& url : Texts{":", unresolvable}) {
    SCOPED_TRACE(url);
    Run("States = {}");
    p->SetServerURL(url);
    ASSERT_TRUE(p->Send(Vantor::StringBytes(std::string_view("x"))));
    ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 1 && p->CurrentClient() == nullptr; }));
    DeliverStates();
    EXPECT_EQ(States(), (Ints{3}));
    EXPECT_EQ(p->QueuedSends(), 1u);
    ASSERT_TRUE(p->Send(Vantor::StringBytes(std::string_view("y"))));
    ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 1 && p->CurrentClient() == nullptr; }));
    DeliverStates();
    EXPECT_EQ(States(), (Ints{3, 3}));
    EXPECT_EQ(p->QueuedSends(), 2u);
  }
}

TEST_F(NetworkProcessorTest, ASuccessfulConnectPostsItsTimeInTheNextFrame) {
  GameServer server;
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("x")));
  ASSERT_TRUE(Eventually([&] { return Connected(p); }));
  EXPECT_TRUE(Events().empty());
  Frames(1, 0.0f);
  const auto events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].method, "sendTrackingWithEventExt");
  EXPECT_EQ(events[0].name, "ConnectGSMs");
  const std::string prefix = "ConnectGSMs,";
  ASSERT_EQ(events[0].value.rfind(prefix, 0), 0u) << events[0].value;
  const std::string ms = events[0].value.substr(prefix.size());
  EXPECT_FALSE(ms.empty());
  EXPECT_TRUE(std::all_of(ms.begin(), ms.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) << ms;
  Frames(1, 0.0f);
  EXPECT_EQ(Events().size(), 1u);  // posted once
}

// A late state of a client that was replaced (its event raised just before it was let go) changes nothing.
TEST_F(NetworkProcessorTest, StatesOfAClientThatIsNoLongerCurrentAreIgnored) {
  GameServer server(json{{"echo", "none"}, {"record", true}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("one")));
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 1; }));
  const auto old = p->CurrentClient();
  p->ReConnect();
  p->Send(Vantor::StringBytes(std::string_view("two")));
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 2; }));
  ASSERT_EQ(p->PendingStates(), 4u);
  const auto current = p->CurrentClient();

  for (CS state : {CS::connectFail, CS::disconnected, CS::connected}) p->OnConnectionStateChanged(old.get(), state);
  EXPECT_EQ(p->CurrentClient(), current);
  EXPECT_EQ(current->State(), CS::connected);
  EXPECT_EQ(p->PendingStates(), 4u);
  EXPECT_EQ(p->SendThreads(), 1u);

  p->Send(Vantor::StringBytes(std::string_view("three")));
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 3; }));
  EXPECT_EQ(Bodies(server), (Texts{"one", "two", "three"}));
  DeliverStates();
  EXPECT_EQ(States(), (Ints{1, 2, 1, 2}));
}

// Each connection's send thread ends before the next one starts: messages keep their order across
// reconnects and one thread is left.
TEST_F(NetworkProcessorTest, OneSendThreadAtATimeAcrossReconnects) {
  GameServer server(json{{"echo", "none"}, {"record", true}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  Texts sent;
  for (int round = 0; round < 10; ++round) {
    if (round > 0) ASSERT_TRUE(p->ReConnect());
    for (int i = 0; i < 5; ++i) {
      sent.push_back("r" + std::to_string(round) + "m" + std::to_string(i));
      p->Send(Vantor::StringBytes(std::string_view(sent.back())));
    }
    const size_t count = sent.size();
    ASSERT_TRUE(ServerSees(server, [count](const GameServer& s) { return s.FramesReceived() == count; }));
    EXPECT_EQ(p->SendThreads(), 1u) << "round " << round;
  }
  EXPECT_EQ(Bodies(server), sent);
  EXPECT_EQ(server.Connections(), 10u);
}

// Reconnects in the middle of a stream of sends: every frame the server reads is one whole message, and
// every message arrives exactly once (one cut short by a reconnect goes out again on the next connection).
TEST_F(NetworkProcessorTest, FramesNeverInterleaveWhileReconnecting) {
  GameServer server(json{{"echo", "none"}, {"record", true}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  std::set<std::string> sent;
  size_t reconnects = 0;
  // Watches how many send threads run at once while the stream goes on.
  std::atomic<bool> watching{true};
  std::atomic<size_t> most{0};
  std::thread watcher([&] {
    while (watching.load()) most.store(std::max(most.load(), p->SendThreads()));
  });
  for (int i = 0; i < 300; ++i) {
    const std::string message = "message-" + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 100, '.');
    sent.insert(message);
    p->Send(Vantor::StringBytes(std::string_view(message)));
    if (i % 30 == 29) {
      p->ReConnect();
      ++reconnects;
    }
  }
  p->Send(Vantor::StringBytes(std::string_view("end")));
  // Every closed connection has been read to its end once only the last one is open.
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) {
    const auto bodies = s.ReceivedBodies();
    return s.OpenConnections() == 1 &&
           std::any_of(bodies.begin(), bodies.end(), [](const auto& b) { return Text(b) == "end"; });
  }));
  watching.store(false);
  watcher.join();
  EXPECT_EQ(most.load(), 1u);
  std::set<std::string> seen;
  for (const std::string& body : Bodies(server)) {
    if (body == "end") continue;
    EXPECT_TRUE(sent.count(body)) << "not a message that was sent: " << body.substr(0, 40);
    EXPECT_TRUE(seen.insert(body).second) << "twice: " << body.substr(0, 40);
  }
  EXPECT_EQ(seen.size(), sent.size()) << "lost over " << reconnects << " reconnects";
  EXPECT_EQ(p->SendThreads(), 1u);
}

// The connection ends under a send thread that is working through a long queue: what it takes from the queue
// after that, and the message it was writing as the socket closed, wait for the next connection.
TEST_F(NetworkProcessorTest, MessagesTakenAfterTheConnectionEndedWaitForTheNextOne) {
  GameServer server(json{{"echo", "none"}, {"record", true}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("warm-up")));
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 1; }));
  std::set<std::string> sent;
  const size_t rounds = 10;
  for (size_t round = 0; round < rounds; ++round) {
    for (int i = 0; i < 300; ++i) {
      const std::string message = std::to_string(round) + "/" + std::to_string(i);
      sent.insert(message);
      p->Send(Vantor::StringBytes(std::string_view(message)));
    }
    const auto client = p->CurrentClient();
    ASSERT_NE(client, nullptr);
    client->Disconnect();  // as when the client finds its connection broken
    ASSERT_EQ(p->CurrentClient(), nullptr);
    ASSERT_TRUE(p->ReConnect());
  }
  p->Send(Vantor::StringBytes(std::string_view("end")));
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) {
    const auto bodies = s.ReceivedBodies();
    return s.OpenConnections() == 1 &&
           std::any_of(bodies.begin(), bodies.end(), [](const auto& b) { return Text(b) == "end"; });
  }));
  size_t delivered = 0;
  std::set<std::string> seen;
  for (const std::string& body : Bodies(server)) {
    if (!sent.count(body)) continue;
    EXPECT_TRUE(seen.insert(body).second) << "twice: " << body;
    ++delivered;
  }
  EXPECT_EQ(delivered, sent.size()) << "lost " << sent.size() - delivered;
}

// The socket is shut under a write that the server holds back: the frame, half written on the old connection,
// goes out whole on the next one, ahead of the messages queued behind it.
TEST_F(NetworkProcessorTest, AFrameCutShortByAReconnectGoesOutWholeOnTheNextConnection) {
  GameServer server(json{{"echo", "none"}, {"record", true}, {"readLimit", 64}, {"readLimitConnections", 1}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  const std::string big = "big" + std::string(1024 * 1024, 'B');
  p->Send(Vantor::StringBytes(std::string_view("first")));
  p->Send(Vantor::StringBytes(std::string_view(big)));
  p->Send(Vantor::StringBytes(std::string_view("after")));
  // 9 bytes of the first frame and the start of the big one: the write of the big frame is stuck.
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.ReceivedStream().size() == 64; }));
  EXPECT_EQ(server.FramesReceived(), 1u);

  ASSERT_TRUE(p->ReConnect());
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) {
    const auto bodies = s.ReceivedBodies();
    return !bodies.empty() && Text(bodies.back()) == "after";
  }));
  const Texts bodies = Bodies(server);
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0], "first");
  EXPECT_TRUE(bodies[1] == big) << "second frame: " << bodies[1].substr(0, 16) << " of " << bodies[1].size();
  EXPECT_EQ(bodies[2], "after");
  EXPECT_EQ(server.Connections(), 2u);
}

// The script's callbacks run with no lock of the processor held: another thread reporting a state or a
// message, or reading the queues, does not wait for the script, and the script may send or clear from there.
TEST_F(NetworkProcessorTest, TheScriptIsNeverCalledWithALockHeld) {
  Run(R"lua(
    Free = {}
    OnState = function(state)
      Free[#Free + 1] = NetTest.LocksFree()
      if state == 2 then Net:Send('from OnConnStateChanged') end
    end
    OnReceive = function(bytes)
      Free[#Free + 1] = NetTest.LocksFree()
      if bytes == 'from OnConnStateChanged' then Net:Clear() end
    end
  )lua");
  GameServer server(json{{"echo", "raw"}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  nptest::LockProbe::processor = p;
  Run("Net:Send('hello')");
  ASSERT_TRUE(Eventually([&] { return p->PendingStates() == 2; }));
  ASSERT_TRUE(FramesUntil([&] { return Received().size() == 2; }, 1.0f / 64.0f));
  DeliverStates();
  nptest::LockProbe::JoinAll();
  EXPECT_EQ(Received(), (Texts{"hello", "from OnConnStateChanged"}));
  EXPECT_EQ(States(), (Ints{1, 2}));
  EXPECT_EQ(p->CurrentClient(), nullptr);  // the script cleared
  const engine::LuaTable free = lua().GetTable("Free");
  ASSERT_EQ(free.Length(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(free.Get(i).AsBool()) << "call " << i;
}

TEST_F(NetworkProcessorTest, DestroyingTheComponentClosesTheConnectionAndEndsTheSendThread) {
  GameServer server(json{{"echo", "raw"}});
  NetworkProcessor* p = MakeProcessor(Address(server.Start()));
  p->Send(Vantor::StringBytes(std::string_view("x")));
  ASSERT_TRUE(Eventually([&] { return Connected(p) && p->QueuedReceives() == 1; }));
  EXPECT_EQ(p->SendThreads(), 1u);
  DeliverStates();
  const size_t delivered = States().size();
  const std::shared_ptr<RealTimeClient> client = p->CurrentClient();
  engine::Object::Destroy(p->gameObject());
  Frames(1);
  EXPECT_EQ(client->State(), CS::disconnected);
  // The send thread held the client; the receive thread lets go once it sees the socket shut.
  EXPECT_TRUE(Eventually([&] { return client.use_count() == 1; }));
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.PeerClosed() == 1; }));
  DeliverStates();
  EXPECT_EQ(States().size(), delivered);
}
