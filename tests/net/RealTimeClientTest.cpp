#include "net/RealTimeClient.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "../../tools/devserver/GameServer.h"
#include "NetTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "net/ConnectTimeout.h"
#include "support/ClientLog.h"
#include "support/EngineTest.h"

using devserver::GameServer;
using nettest::Gone;
using nettest::LoopbackAddress;
using nettest::MakeClient;
using nettest::Message;
using nettest::Probe;
using nlohmann::json;
using CS = ConnectState;

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A port nothing listens on: bound by a server that is then stopped.
uint16_t ClosedPort() {
  GameServer server;
  const uint16_t port = server.Start(0);
  server.Stop();
  return port;
}

size_t OpenDescriptors() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

bool ServerSees(const GameServer& server, const std::function<bool(const GameServer&)>& condition) {
  return server.WaitFor(condition, nettest::kDeadline);
}

}  // namespace

TEST(RealTimeClientAddress, HostAndPortFromTheAddressText) {
  struct Case {
    const char* address;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"game.example:9000", "game.example", 9000},
      {"game.example", "game.example", 8080},
      {"game.example:abc", "game.example", 8080},
      {"game.example::9000", "game.example", 9000},
      {"game.example:9000:7", "game.example", 9000},
      {"10.0.0.1:", "10.0.0.1", 8080},
      {"[::1]:9001", "::1", 9001},
      {"[::1]", "::1", 8080},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    const RealTimeClient client(c.address);
    EXPECT_EQ(client.URL(), c.host) << c.address;
    EXPECT_EQ(client.Port(), c.port) << c.address;
    EXPECT_EQ(client.State(), CS::disconnected);
  }
}

TEST(RealTimeClientBuffer, GrowsInWholeStepsAndDropsBackAfterALargeFrame) {
  struct Case {
    size_t frame;
    size_t grown;
    size_t after;
  };
  const Case cases[] = {
      {100, 16384, 16384},     {16384, 16384, 16384}, {16385, 32768, 32768},
      {20000, 32768, 32768},   {40000, 49152, 49152}, {65536, 65536, 65536},
      {70000, 81920, 16384},
  };
  for (const Case& c : cases) {
    const size_t grown = RealTimeClient::GrownReceiveBufferSize(RealTimeClient::kReceiveBufferSize, c.frame);
    EXPECT_EQ(grown, c.grown) << c.frame;
    EXPECT_EQ(RealTimeClient::ReceiveBufferSizeAfterFrame(grown), c.after) << c.frame;
  }
  EXPECT_EQ(RealTimeClient::GrownReceiveBufferSize(49152, 20000), 49152u);  // a buffer that fits is kept
}

// Nothing to connect to: no connect starts, and the owner is told the connection failed instead of waiting.
TEST(RealTimeClient, AnEmptyOrUnresolvableHostEndsAsConnectFail) {
  // A label over 63 bytes fails in the resolver itself, without asking any name server.
  const std::string unresolvable = std::string(70, 'a') + ".invalid:9000";
  for (const std::string& address : std::vector<std::string>{"", ":", "::", unresolvable}) {
    SCOPED_TRACE(address);
    auto client = MakeClient(address);
    Probe probe(*client);
    client->Connect();
    ASSERT_TRUE(probe.WaitState(CS::connectFail));
    EXPECT_EQ(probe.States(), std::vector<CS>{CS::connectFail});
    EXPECT_TRUE(probe.Reports().empty());  // no connect was timed
    EXPECT_EQ(client->State(), CS::connectFail);
    client->Disconnect();
    EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connectFail, CS::disconnected}));
  }
}

// Frames of both directions as they travel: the client's bytes unchanged behind a big-endian length, the
// server's flag byte stripped, gzip bodies inflated, bodies of one byte or less dropped.
TEST(RealTimeClient, FramesTravelByteForByteInBothDirections) {
  GameServer server(json{{"record", true},
                         {"greeting",
                          {{{"text", "A"}},
                           {{"text", "BC"}, {"flag", 2}},
                           {{"text", "D"}, {"flag", 255}},
                           {{"hex", "00"}, {"encoding", "none"}},
                           {{"hex", ""}, {"encoding", "none"}},
                           {{"text", "hello, gzip"}, {"encoding", "gzip"}}}}});
  const uint16_t port = server.Start(0);
  ASSERT_NE(port, 0) << server.LastError();
  auto client = MakeClient(LoopbackAddress(port));
  Probe probe(*client);
  client->Connect();
  ASSERT_TRUE(probe.WaitState(CS::connected));
  ASSERT_EQ(probe.Reports().size(), 1u);
  EXPECT_FALSE(probe.Reports()[0].empty());
  EXPECT_EQ(probe.Reports()[0].find_first_not_of("0123456789"), std::string::npos) << probe.Reports()[0];

  using Sent = RealTimeClient::SendResult;
  EXPECT_EQ(client->SendRTCMessage(Message("hello")), Sent::written);
  EXPECT_EQ(client->SendRTCMessage(Message("")), Sent::written);  // echoed as a lone flag byte, which is dropped
  EXPECT_EQ(client->SendRTCMessage(Message("end")), Sent::written);
  EXPECT_EQ(client->SendRTCMessage(RTCMessage()), Sent::refused);  // no bytes: nothing is written
  ASSERT_TRUE(probe.WaitMessages(6));
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 3; }));

  EXPECT_EQ(Hex(server.ReceivedStream()), "00000005" + Hex(Bytes("hello")) + "00000000" + "00000003" +
                                               Hex(Bytes("end")));
  EXPECT_EQ(probe.Messages(), (std::vector<std::string>{"A", "BC", "D", "hello, gzip", "hello", "end"}));
  EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::connected}));
  for (uint64_t sender : probe.Senders()) EXPECT_EQ(sender, client->Generation());
  client->Disconnect();
}

TEST(RealTimeClient, LifecycleRaisesEachChangeOnce) {
  GameServer server;
  const uint16_t port = server.Start(0);
  ASSERT_NE(port, 0) << server.LastError();
  auto gone = std::make_shared<Gone>();
  auto client = MakeClient(LoopbackAddress(port), gone);
  {
    Probe probe(*client);
    client->Connect();
    client->Connect();  // the lookup under way connects once
    ASSERT_TRUE(probe.WaitState(CS::connected));
    client->Connect();  // connected: nothing
    client->SendRTCMessage(Message("ping"));
    ASSERT_TRUE(probe.WaitMessages(1));
    EXPECT_EQ(server.Connections(), 1u);

    client->Disconnect();
    client->Disconnect();  // already disconnected: no event
    EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::connected, CS::disconnected}));
    EXPECT_EQ(client->State(), CS::disconnected);
    ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.PeerClosed() == 1; }));

    // A known address connects again at once, on a fresh socket.
    client->Connect();
    ASSERT_TRUE(probe.WaitState(CS::connected));
    EXPECT_TRUE(ServerSees(server, [](const GameServer& s) { return s.Connections() == 2; }));
    client->Disconnect();
  }
  EXPECT_NE(MakeClient("x")->Generation(), client->Generation());
  client.reset();
  EXPECT_TRUE(gone->Wait()) << "a thread of the client still holds it";
}

// The owner's pattern: messages queued before the connection is up go out in order from a send thread that
// starts on the connected event; a send before that has no effect.
TEST(RealTimeClient, MessagesQueuedBeforeConnectGoOutInOrder) {
  GameServer server(json{{"record", true}, {"echo", "none"}});
  const uint16_t port = server.Start(0);
  ASSERT_NE(port, 0) << server.LastError();
  auto client = MakeClient(LoopbackAddress(port));
  EXPECT_EQ(client->SendRTCMessage(Message("too early")), RealTimeClient::SendResult::notSent);

  std::mutex mutex;
  std::condition_variable changed;
  bool connected = false;
  std::deque<RTCMessage> queue = {Message("one"), Message("two"), Message("three")};
  std::thread sender([&] {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, nettest::kDeadline, [&] { return connected; })) return;
    while (!queue.empty()) {
      RTCMessage next = queue.front();
      queue.pop_front();
      lock.unlock();
      client->SendRTCMessage(next);
      lock.lock();
    }
  });
  const auto id = client->ConnectionStateChangedEvent.Subscribe([&](RealTimeClient*, ConnectState state) {
    if (state != CS::connected) return;
    std::lock_guard lock(mutex);
    connected = true;
    changed.notify_all();
  });
  client->Connect();
  sender.join();
  ASSERT_TRUE(ServerSees(server, [](const GameServer& s) { return s.FramesReceived() == 3; }));
  client->ConnectionStateChangedEvent.Unsubscribe(id);
  EXPECT_EQ(server.ReceivedBodies(), (std::vector<std::vector<uint8_t>>{Bytes("one"), Bytes("two"), Bytes("three")}));
  client->Disconnect();
}

class RealTimeClientEcho : public ::testing::TestWithParam<const char*> {};

TEST_P(RealTimeClientEcho, BodiesOfEverySizeComeBackWhole) {
  GameServer server(json{{"echo", GetParam()}});
  const uint16_t port = server.Start(0);
  ASSERT_NE(port, 0) << server.LastError();
  auto client = MakeClient(LoopbackAddress(port));
  Probe probe(*client);
  client->Connect();
  ASSERT_TRUE(probe.WaitState(CS::connected));
  // Sizes around the buffer steps: a frame that grows the buffer, one that makes it drop back, and small ones
  // after each so a stale buffer would show.
  const size_t sizes[] = {1, 2, 1024, 16383, 16384, 20000, 3, 70000, 4, 200000, 5};
  std::vector<std::string> sent;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::string body(sizes[i], '\0');
    for (size_t j = 0; j < body.size(); ++j) body[j] = static_cast<char>('a' + (i * 7 + j * 13) % 26);
    sent.push_back(body);
    client->SendRTCMessage(Message(body));
  }
  ASSERT_TRUE(probe.WaitMessages(sent.size()));
  EXPECT_EQ(probe.Messages(), sent);
  EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::connected}));
  client->Disconnect();
}

INSTANTIATE_TEST_SUITE_P(RawAndGzip, RealTimeClientEcho, ::testing::Values("raw", "gzip"));

TEST(RealTimeClient, RefusedConnectReportsFailAndFallsBackToDisconnected) {
  auto gone = std::make_shared<Gone>();
  auto client = MakeClient(LoopbackAddress(ClosedPort()), gone);
  {
    Probe probe(*client);
    client->Connect();
    ASSERT_TRUE(probe.WaitState(CS::disconnected));
    EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::disconnected}));
    EXPECT_EQ(probe.Reports(), (std::vector<std::string>{"Fail"}));
    // No socket: no effect, and the owner may keep the message for another connection.
    EXPECT_EQ(client->SendRTCMessage(Message("nowhere")), RealTimeClient::SendResult::notSent);
  }
  client.reset();
  EXPECT_TRUE(gone->Wait());
}

// The connect limit counts frame time in the owner's frame step, so it runs on the virtual clock; the client
// itself keeps waiting on the socket until the owner gives up and disconnects.
class RealTimeClientTimeout : public vtest::EngineTest {
 protected:
  struct HookGuard {
    explicit HookGuard(engine::Engine::HookId id) : id(id) {}
    ~HookGuard() { engine::Engine::Instance().RemoveHook(id); }
    engine::Engine::HookId id;
  };
};

TEST_F(RealTimeClientTimeout, ConnectStillPendingAfterFifteenSecondsOfFrameTimeFails) {
  GameServer server(json{{"accept", false}});
  const uint16_t port = server.Start(0);
  ASSERT_NE(port, 0) << server.LastError();
  ConnectTimeout timeout;
  std::vector<CS> owner;  // what the owner recorded on the main thread
  auto gone = std::make_shared<Gone>();
  auto client = MakeClient(LoopbackAddress(port), gone);
  {
    // Subscribed ahead of the probe: once the probe has seen a state, the count has been reset for it.
    const auto stateId = client->ConnectionStateChangedEvent.Subscribe([&](RealTimeClient*, CS) { timeout.Reset(); });
    Probe probe(*client);
    HookGuard hook(engine::Engine::Instance().AddHook(engine::FramePhase::Begin, [&] {
      if (client->State() != CS::connecting) return;
      if (timeout.Advance(engine::Time::deltaTime())) {
        owner.push_back(CS::connectFail);
        client->Disconnect();
      }
    }));
    client->Connect();
    ASSERT_TRUE(probe.WaitState(CS::connecting));

    Frames(30, 0.5f);  // exactly 15 s: not yet over the limit
    EXPECT_TRUE(owner.empty());
    EXPECT_EQ(client->State(), CS::connecting);
    EXPECT_FLOAT_EQ(timeout.Elapsed(), 15.0f);
    Frames(1, 0.5f);
    EXPECT_EQ(owner, std::vector<CS>{CS::connectFail});
    EXPECT_EQ(client->State(), CS::disconnected);
    Frames(10, 0.5f);  // disconnected: the count no longer runs
    EXPECT_EQ(owner.size(), 1u);

    // The pending connect is abandoned: its completion reports Fail and changes no state.
    ASSERT_TRUE(probe.WaitFor([](const Probe::Record& r) { return !r.reports.empty(); }));
    EXPECT_EQ(probe.Reports(), std::vector<std::string>{"Fail"});
    EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::disconnected}));
    client->ConnectionStateChangedEvent.Unsubscribe(stateId);
  }
  client.reset();
  EXPECT_TRUE(gone->Wait());
}

TEST(ConnectTimeout, CountsFromEveryStateChange) {
  ConnectTimeout timeout;
  EXPECT_FALSE(timeout.Advance(10.0f));
  timeout.Reset();
  EXPECT_FALSE(timeout.Advance(10.0f));
  EXPECT_FALSE(timeout.Advance(5.0f));
  EXPECT_TRUE(timeout.Advance(0.001f));
}

TEST(RealTimeClient, PeerClosingMidStreamIsConnectFail) {
  GameServer server(json{{"closeAfter", 2}});
  const uint16_t port = server.Start(0);
  ASSERT_NE(port, 0) << server.LastError();
  auto client = MakeClient(LoopbackAddress(port));
  Probe probe(*client);
  client->Connect();
  ASSERT_TRUE(probe.WaitState(CS::connected));
  client->SendRTCMessage(Message("one"));
  client->SendRTCMessage(Message("two"));
  ASSERT_TRUE(probe.WaitState(CS::connectFail));
  EXPECT_EQ(probe.Messages(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::connected, CS::connectFail}));
  client->Disconnect();
  EXPECT_EQ(probe.States().back(), CS::disconnected);
}

// A length we refuse to read, or a body that would inflate past the cap, ends the connection as a failure
// without allocating it; what follows on the stream is never delivered.
TEST(RealTimeClient, FramesBeyondTheLimitsEndTheConnection) {
  const json cases[] = {
      json{{"fault", "oversizedLength"}},
      json{{"greeting", {{{"length", 16 * 1024 * 1024 + 1}, {"text", "x"}}, {{"text", "after"}}}}},
      json{{"greeting", {{{"length", 0x7FFFFFFF}, {"text", "x"}}, {{"text", "after"}}}}},
      json{{"greeting", {{{"length", -5}, {"text", "x"}}, {{"text", "after"}}}}},
      json{{"greeting",
            {{{"hex", "00"}, {"repeat", 16 * 1024 * 1024 + 1}, {"encoding", "gzip"}}, {{"text", "after"}}}}},
  };
  for (const json& config : cases) {
    SCOPED_TRACE(config.dump().substr(0, 120));
    GameServer server(config);
    const uint16_t port = server.Start(0);
    ASSERT_NE(port, 0) << server.LastError();
    engine::LogCapture log;
    auto client = MakeClient(LoopbackAddress(port));
    Probe probe(*client);
    client->Connect();
    ASSERT_TRUE(probe.WaitState(CS::connectFail));
    // The client ended the connection itself, before its owner disconnected.
    EXPECT_TRUE(ServerSees(server, [](const GameServer& s) { return s.OpenConnections() == 0; }));
    EXPECT_TRUE(probe.Messages().empty());
    if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    client->SendRTCMessage(Message("ignored"));
    client->Disconnect();
    EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::connected, CS::connectFail, CS::disconnected}));
    EXPECT_EQ(server.FramesReceived(), 0u);
  }
}

TEST(RealTimeClient, CorruptGzipIsConnectUnknownAndReceivingGoesOn) {
  std::vector<uint8_t> truncated = GameServer::Gzip(Bytes("a message that is cut short"));
  truncated.resize(truncated.size() - 5);
  const std::string bodies[] = {
      "011f8b0800deadbeef00034242",  // a gzip header over garbage
      "01" + Hex(truncated),         // a stream that ends early
      "01" + Hex(Bytes("plain text flagged as gzip")),
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    GameServer server(json{{"greeting", {{{"hex", body}, {"encoding", "none"}}, {{"text", "after"}}}}});
    const uint16_t port = server.Start(0);
    ASSERT_NE(port, 0) << server.LastError();
    engine::LogCapture log;
    auto client = MakeClient(LoopbackAddress(port));
    Probe probe(*client);
    client->Connect();
    // The whole bad body was read, so the stream is still in step: the next frame is delivered.
    ASSERT_TRUE(probe.WaitMessages(1));
    EXPECT_EQ(probe.Messages(), std::vector<std::string>{"after"});
    EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::connected, CS::connectUnknown}));
    if (vtest::kClientLogOn) EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    // Only a connected client sends.
    EXPECT_EQ(client->SendRTCMessage(Message("not sent")), RealTimeClient::SendResult::notSent);
    client->Disconnect();
    EXPECT_EQ(server.FramesReceived(), 0u);
  }
}

TEST(RealTimeClient, BadGzipFaultMidStream) {
  GameServer server(json{{"fault", "badGzip"}, {"greeting", {{{"text", "before"}}}}, {"faultAfter", 1}});
  const uint16_t port = server.Start(0);
  ASSERT_NE(port, 0) << server.LastError();
  auto client = MakeClient(LoopbackAddress(port));
  Probe probe(*client);
  client->Connect();
  ASSERT_TRUE(probe.WaitState(CS::connected));
  client->SendRTCMessage(Message("trigger"));
  ASSERT_TRUE(probe.WaitState(CS::connectUnknown));
  EXPECT_EQ(probe.Messages(), (std::vector<std::string>{"before", "trigger"}));
  client->Disconnect();
}

TEST(RealTimeClient, Ipv6Loopback) {
  GameServer server(json{{"bind", "::1"}, {"echo", "gzip"}});
  const uint16_t port = server.Start(0);
  if (port == 0) GTEST_SKIP() << "no IPv6 loopback here: " << server.LastError();
  auto client = MakeClient("[::1]:" + std::to_string(port));
  Probe probe(*client);
  client->Connect();
  ASSERT_TRUE(probe.WaitState(CS::connected));
  client->SendRTCMessage(Message("over v6"));
  ASSERT_TRUE(probe.WaitMessages(1));
  EXPECT_EQ(probe.Messages(), std::vector<std::string>{"over v6"});
  client->Disconnect();
}

// Closing while the receive thread is busy: from another thread while frames pour in, from the receive thread
// itself (an owner's handler), and while it waits on a silent server. Each time the client is released by all its
// threads, nothing is reported after the close, and the server sees the connection end.
TEST(RealTimeClient, CloseWhileReceivingReleasesEverything) {
  enum class From { OtherThread, ReceiveThread, Idle };
  for (From from : {From::OtherThread, From::ReceiveThread, From::Idle}) {
    SCOPED_TRACE(static_cast<int>(from));
    json config = from == From::Idle ? json{{"stall", true}}
                                     : json{{"greeting", {{{"text", std::string(200, 'x')}, {"count", 100000}}}}};
    GameServer server(config);
    const uint16_t port = server.Start(0);
    ASSERT_NE(port, 0) << server.LastError();
    auto gone = std::make_shared<Gone>();
    auto client = MakeClient(LoopbackAddress(port), gone);
    {
      Probe probe(*client);
      std::atomic<int> received{0};
      RealTimeClient* raw = client.get();
      probe.OnMessage([&, raw](const RTCMessage&) {
        if (++received == 50 && from == From::ReceiveThread) raw->Disconnect();
      });
      client->Connect();
      ASSERT_TRUE(probe.WaitState(CS::connected));
      if (from == From::OtherThread) {
        ASSERT_TRUE(probe.WaitMessages(50));
      }
      if (from != From::ReceiveThread) client->Disconnect();
      ASSERT_TRUE(probe.WaitState(CS::disconnected));
      EXPECT_EQ(probe.States(), (std::vector<CS>{CS::connecting, CS::connected, CS::disconnected}));
      EXPECT_TRUE(ServerSees(server, [](const GameServer& s) { return s.OpenConnections() == 0; }));
    }
    client.reset();
    EXPECT_TRUE(gone->Wait()) << "a thread of the client still holds it";
  }
}

// Connects and closes in a loop, half of them closed before the connect could finish: every client is released
// and every socket closed.
TEST(RealTimeClient, ManyConnectsAndClosesLeaveNothingBehind) {
  const size_t descriptorsBefore = OpenDescriptors();
  {
    GameServer server;
    const uint16_t port = server.Start(0);
    ASSERT_NE(port, 0) << server.LastError();
    constexpr int kRounds = 300;
    for (int i = 0; i < kRounds; ++i) {
      auto gone = std::make_shared<Gone>();
      auto client = MakeClient(LoopbackAddress(port), gone);
      {
        Probe probe(*client);
        client->Connect();
        switch (i % 3) {
          case 0:  // a full exchange
            ASSERT_TRUE(probe.WaitState(CS::connected));
            client->SendRTCMessage(Message("round " + std::to_string(i)));
            ASSERT_TRUE(probe.WaitMessages(1));
            break;
          case 1:  // closed while the socket connect may still be under way
            ASSERT_TRUE(probe.WaitFor([](const Probe::Record& r) { return !r.states.empty(); }));
            break;
          default:  // closed while the name lookup may still be under way
            break;
        }
        client->Disconnect();
        // Whatever the connect was doing, disconnected is the last word.
        EXPECT_EQ(client->State(), CS::disconnected);
        const auto states = probe.States();
        EXPECT_TRUE(states.empty() || states.back() == CS::disconnected) << "round " << i;
      }
      client.reset();
      ASSERT_TRUE(gone->Wait()) << "round " << i;
    }
    EXPECT_TRUE(ServerSees(server, [](const GameServer& s) { return s.OpenConnections() == 0; }));
    EXPECT_GE(server.Connections(), static_cast<size_t>(kRounds / 3));
  }
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}
