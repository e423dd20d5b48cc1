// Long runs through the real threads, meant for ThreadSanitizer too (filter: Soak*).
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "../../tools/devserver/GameServer.h"
#include "NetTestSupport.h"
#include "net/RealTimeClient.h"

using devserver::GameServer;
using nettest::Gone;
using nettest::LoopbackAddress;
using nettest::MakeClient;
using nettest::Message;
using nettest::Probe;
using nlohmann::json;

// 100,000 messages each way over 100 connections, one after the other, alternating raw and gzip echoes. Every
// message comes back once, whole and in order, and every connection lets go of its client.
TEST(SoakRealTimeClient, HundredThousandMessagesEachWayAcrossHundredReconnects) {
  constexpr int kRounds = 100;
  constexpr int kPerRound = 1000;
  // Both servers outlive the loop, so their frame counts add up over all rounds.
  GameServer raw(json{{"echo", "raw"}});
  GameServer gzip(json{{"echo", "gzip"}});
  const uint16_t rawPort = raw.Start(0);
  const uint16_t gzipPort = gzip.Start(0);
  ASSERT_NE(rawPort, 0) << raw.LastError();
  ASSERT_NE(gzipPort, 0) << gzip.LastError();

  size_t delivered = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    auto gone = std::make_shared<Gone>();
    auto client = MakeClient(LoopbackAddress(round % 2 == 0 ? rawPort : gzipPort), gone);
    // The message handler captures these by reference, so they are declared before the probe. They
    // are atomic because the handler runs on the client's receive thread while this thread reads
    // the result.
    std::atomic<int> next{0};
    std::atomic<bool> inOrder{true};
    {
      Probe probe(*client);
      probe.OnMessage([&](const RTCMessage& message) {
        // Round 3 expects "3:0", "3:1" and so on. A lost or repeated message shifts every later
        // comparison, and the round prefix exposes one left from an earlier connection.
        const std::string expected = std::to_string(round) + ":" + std::to_string(next++);
        if (nettest::Text(message) != expected) inOrder = false;
      });
      client->Connect();
      ASSERT_TRUE(probe.WaitState(ConnectState::connected));
      // Sends without waiting for echoes, so traffic can flow both ways at once.
      for (int i = 0; i < kPerRound; ++i) client->SendRTCMessage(Message(std::to_string(round) + ":" + std::to_string(i)));
      ASSERT_TRUE(probe.WaitMessages(kPerRound));
      client->Disconnect();
      EXPECT_TRUE(inOrder);
      EXPECT_EQ(probe.States(), (std::vector<ConnectState>{ConnectState::connecting, ConnectState::connected,
                                                           ConnectState::disconnected}));
      delivered += probe.Messages().size();
    }
    // The probe refers to the client, so its scope closes first. With this reference dropped, only
    // the client's own threads could still delay the release.
    client.reset();
    ASSERT_TRUE(gone->Wait());
  }
  EXPECT_EQ(delivered, static_cast<size_t>(kRounds * kPerRound));
  // Even rounds use the raw server and odd ones the gzip server, 50,000 frames each.
  EXPECT_EQ(raw.FramesReceived() + gzip.FramesReceived(), static_cast<size_t>(kRounds * kPerRound));
  // A server may notice the last close slightly later, hence a wait instead of a direct
  // comparison.
  EXPECT_TRUE(raw.WaitFor([](const GameServer& s) { return s.OpenConnections() == 0; }, nettest::kDeadline));
  EXPECT_TRUE(gzip.WaitFor([](const GameServer& s) { return s.OpenConnections() == 0; }, nettest::kDeadline));
}
