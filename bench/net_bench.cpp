// 1 KiB messages sent and echoed back through RealTimeClient against the game server, beside a plain blocking
// socket loop doing the same framing against the same server (the limit: one thread, one gather write per frame,
// exact reads of each header and body). Batches of 1 measure the round trip, batches of 32 the throughput; the
// closing lines give each ratio.
//
// The client reads on its receive thread, so a sender that sleeps until its echo is back is woken by that thread:
// one thread switch per round trip more than the plain loop pays. The relay form answers each echo from the
// receive thread itself, which measures the client's own round trip without that switch.
//
// The machine may be shared and noisy: unless told otherwise, every benchmark runs 9 times, interleaved in a
// random order, and the ratios are taken between medians.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tools/devserver/GameServer.cpp"
#include "engine/log/Log.h"
#include "net/RealTimeClient.h"

namespace {

constexpr size_t kMessageSize = 1024;

devserver::GameServer& Server() {
  static devserver::GameServer server(nlohmann::json{{"echo", "raw"}});
  static const uint16_t port = server.Start(0);
  (void)port;
  return server;
}

bool ReceiveAll(int fd, uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void BM_RealTimeClientEcho(benchmark::State& state) {
  const auto batch = static_cast<uint64_t>(state.range(0));
  auto client = std::make_shared<RealTimeClient>("127.0.0.1:" + std::to_string(Server().Port()));
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> target{0};
  std::atomic<bool> connected{false};
  // Wakes the benchmark thread once per batch, not once per message.
  client->DataReceivedEvent.Subscribe([&](const RTCMessage&) {
    if (received.fetch_add(1, std::memory_order_acq_rel) + 1 == target.load(std::memory_order_acquire)) {
      received.notify_one();
    }
  });
  client->ConnectionStateChangedEvent.Subscribe([&](RealTimeClient*, ConnectState s) {
    connected = s == ConnectState::connected;
    connected.notify_one();
  });
  client->Connect();
  connected.wait(false);
  const RTCMessage message(std::vector<uint8_t>(kMessageSize, 'm'));
  uint64_t expected = 0;
  for (auto _ : state) {
    expected += batch;
    target.store(expected, std::memory_order_release);
    for (uint64_t i = 0; i < batch; ++i) client->SendRTCMessage(message);
    for (uint64_t seen = received.load(std::memory_order_acquire); seen < expected;
         seen = received.load(std::memory_order_acquire)) {
      received.wait(seen, std::memory_order_acquire);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(expected));
  client->Disconnect();
}
BENCHMARK(BM_RealTimeClientEcho)->Arg(1)->Arg(32)->UseRealTime();

// Batches of 1 as a relay: the handler sends the next message as each echo arrives, 64 round trips an iteration.
void BM_RealTimeClientRelay(benchmark::State& state) {
  constexpr uint64_t kRelay = 64;
  auto client = std::make_shared<RealTimeClient>("127.0.0.1:" + std::to_string(Server().Port()));
  const RTCMessage message(std::vector<uint8_t>(kMessageSize, 'm'));
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> target{0};
  std::atomic<bool> connected{false};
  // One message is under way at a time, so the sends of the benchmark thread and of the receive thread never
  // overlap.
  client->DataReceivedEvent.Subscribe([&](const RTCMessage&) {
    if (received.fetch_add(1, std::memory_order_acq_rel) + 1 == target.load(std::memory_order_acquire)) {
      received.notify_one();
    } else {
      client->SendRTCMessage(message);
    }
  });
  client->ConnectionStateChangedEvent.Subscribe([&](RealTimeClient*, ConnectState s) {
    connected = s == ConnectState::connected;
    connected.notify_one();
  });
  client->Connect();
  connected.wait(false);
  uint64_t expected = 0;
  for (auto _ : state) {
    expected += kRelay;
    target.store(expected, std::memory_order_release);
    client->SendRTCMessage(message);
    for (uint64_t seen = received.load(std::memory_order_acquire); seen < expected;
         seen = received.load(std::memory_order_acquire)) {
      received.wait(seen, std::memory_order_acquire);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(expected));
  client->Disconnect();
}
BENCHMARK(BM_RealTimeClientRelay)->UseRealTime();

void BM_PlainSocketEcho(benchmark::State& state) {
  const auto batch = static_cast<uint64_t>(state.range(0));
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(Server().Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    state.SkipWithError("connect failed");
    ::close(fd);
    return;
  }
  const std::vector<uint8_t> body(kMessageSize, 'm');
  const uint8_t header[4] = {0, 0, static_cast<uint8_t>(kMessageSize >> 8), static_cast<uint8_t>(kMessageSize)};
  std::vector<uint8_t> in(kMessageSize + 16);
  uint64_t done = 0;
  for (auto _ : state) {
    for (uint64_t i = 0; i < batch; ++i) {
      iovec parts[2] = {{const_cast<uint8_t*>(header), 4}, {const_cast<uint8_t*>(body.data()), body.size()}};
      if (::writev(fd, parts, 2) != static_cast<ssize_t>(4 + body.size())) state.SkipWithError("send failed");
    }
    for (uint64_t i = 0; i < batch; ++i) {
      uint8_t length[4];
      if (!ReceiveAll(fd, length, 4)) state.SkipWithError("receive failed");
      const size_t n = (size_t{length[0]} << 24) | (size_t{length[1]} << 16) | (size_t{length[2]} << 8) | length[3];
      if (n > in.size() || !ReceiveAll(fd, in.data(), n)) state.SkipWithError("receive failed");
    }
    done += batch;
  }
  state.SetItemsProcessed(static_cast<int64_t>(done));
  ::close(fd);
}
BENCHMARK(BM_PlainSocketEcho)->Arg(1)->Arg(32)->UseRealTime();

// Keeps each run's messages per second so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value;
    }
  }
  void PrintRatios() const {
    const struct {
      const char* label;
      const char* client;
      const char* plain;
    } pairs[] = {
        {"batch 1", "BM_RealTimeClientEcho/1/real_time", "BM_PlainSocketEcho/1/real_time"},
        {"batch 1, relayed on the receive thread", "BM_RealTimeClientRelay/real_time", "BM_PlainSocketEcho/1/real_time"},
        {"batch 32", "BM_RealTimeClientEcho/32/real_time", "BM_PlainSocketEcho/32/real_time"},
    };
    for (const auto& pair : pairs) {
      const double client = Rate(pair.client);
      const double plain = Rate(pair.plain);
      if (client <= 0 || plain <= 0) continue;
      std::printf("%s: RealTimeClient %.0f msg/s, plain socket %.0f msg/s, plain/client %.2fx\n", pair.label, client,
                  plain, plain / client);
    }
  }

 private:
  // The median of repeated runs when there is one, else the single run.
  double Rate(const std::string& name) const {
    for (const std::string& key : {name + "_median", name}) {
      const auto it = rates_.find(key);
      if (it != rates_.end()) return it->second;
    }
    return 0;
  }

  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleEnabled(false);
  // Defaults first, so that flags given on the command line override them.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  std::string minTime = "--benchmark_min_time=0.2s";
  args.insert(args.begin() + 1, {repetitions.data(), interleaving.data(), aggregates.data(), minTime.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (Server().Port() == 0) {
    std::fprintf(stderr, "game server did not start: %s\n", Server().LastError().c_str());
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  Server().Stop();
  return 0;
}
