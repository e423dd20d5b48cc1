#pragma once
// The network processor's tests: a real Lua host whose "Network/NetworkManager" module records what it is
// given, the net bindings, recorded analytics calls, and helpers that wait for the connection's threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../tools/devserver/GameServer.h"
#include "engine/core/GameObject.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaBindings.h"
#include "engine/platform/JavaBridge.h"
#include "net/NetBindings.h"
#include "net/NetworkProcessor.h"
#include "platform_bridges/Tracker.h"
#include "script_host/ScriptHostFixture.h"

namespace nptest {

// Records every message and state with the frame time it arrived at; OnState and OnReceive, when a test sets
// them, run inside the callbacks.
inline const char* kManager = R"lua(
  local M = {}
  function M:Awake() Net = self.behaviour end
  function M:Receive(bytes)
    Received[#Received + 1] = bytes
    ReceiveFrames[#ReceiveFrames + 1] = Time.frameCount
    if OnReceive then OnReceive(bytes) end
  end
  function M:OnConnStateChanged(state)
    States[#States + 1] = state
    StateTimes[#StateTimes + 1] = Time.time
    if OnState then OnState(state) end
  end
  return M
)lua";

// Generous: only stops a broken test from hanging.
inline constexpr std::chrono::seconds kDeadline{60};

// A port nothing listens on: bound by a server that is then stopped.
inline uint16_t ClosedPort() {
  devserver::GameServer server;
  const uint16_t port = server.Start(0);
  server.Stop();
  return port;
}

inline std::string Address(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

inline std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// NetTest.LocksFree() from a script: true when another thread can take each of the processor's three locks
// (each queue accessor takes one) while the script runs. Probes are joined by the test.
struct LockProbe {
  static inline NetworkProcessor* processor = nullptr;
  static inline std::vector<std::thread> threads;

  static bool LocksFree() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    NetworkProcessor* p = processor;
    threads.emplace_back([p, done] {
      p->QueuedSends();
      p->QueuedReceives();
      p->PendingStates();
      done->store(true);
    });
    // Bounded: a lock held by this thread would keep the probe waiting until the script returns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done->load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return done->load();
  }
  static void Bind(engine::LuaRegistry& r) { r.BindStatic("NetTest").Function("LocksFree", &LocksFree); }
  static void JoinAll() {
    for (std::thread& t : threads) t.join();
    threads.clear();
  }
};

class NetworkProcessorTest : public vtest::ScriptHostTest {
 protected:
  struct Event {
    std::string method, name, value;
  };

  void SetUp() override {
    vtest::ScriptHostTest::SetUp();
    RegisterNetBindings();
    engine::LuaBindings::Add(engine::LuaBindingSet::Client, &LockProbe::Bind);
    engine::JavaBridge::ResetToDefaults();
    for (const char* method : {"sendTrackingWithEvent", "sendTrackingWithEventExt"}) {
      engine::JavaBridge::Register(Tracker::kBridgeClass, method, [this, method](const engine::JavaArgs& args) {
        std::lock_guard lock(eventsMutex_);
        events_.push_back({method, *args.at(0).As<std::string>(), *args.at(1).As<std::string>()});
        return engine::JavaValue();
      });
    }
    StartWithScripts("lua_net", {Script("Network/NetworkManager", kManager)});
    Host_().LoadLuaBundle("lua_net");
    Host_().Initiate();
    Run("Received = {} ReceiveFrames = {} States = {} StateTimes = {} OnState = nil OnReceive = nil");
  }

  void TearDown() override {
    // The processors close their connections before the Lua state and the servers go.
    engine::Engine::Instance().Reset();
    engine::JavaBridge::ResetToDefaults();
    LockProbe::JoinAll();
    LockProbe::processor = nullptr;
    engine::LuaBindings::Remove(&BindNetClasses);
    engine::LuaBindings::Remove(&LockProbe::Bind);
    vtest::ScriptHostTest::TearDown();
  }

  NetworkProcessor* MakeProcessor(const std::string& url) {
    engine::GameObject* go = engine::GameObject::Create("Network");
    NetworkProcessor* p = go->AddComponent<NetworkProcessor>();
    p->SetServerURL(url);
    return p;
  }

  // Polls a condition that the connection's threads make true, without running frames.
  static bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }
  // Runs frames (of no time unless told) until the condition holds: messages are delivered, no time-out or period runs.
  static bool FramesUntil(const std::function<bool()>& condition, float dt = 0.0f) {
    return Eventually([&] {
      Frames(1, dt);
      return condition();
    });
  }
  static bool ServerSees(const devserver::GameServer& server,
                         const std::function<bool(const devserver::GameServer&)>& condition) {
    return server.WaitFor(condition, kDeadline);
  }

  static bool Connected(NetworkProcessor* p) {
    const auto client = p->CurrentClient();
    return client != nullptr && client->State() == ConnectState::connected;
  }

  std::vector<std::string> Received() { return Strings("Received"); }
  std::vector<int> States() {
    std::vector<int> out;
    const engine::LuaTable t = lua().GetTable("States");
    for (int i = 1; i <= t.Length(); ++i) out.push_back(static_cast<int>(t.Get(i).AsNumber()));
    return out;
  }
  std::vector<double> Numbers(const char* global) {
    std::vector<double> out;
    const engine::LuaTable t = lua().GetTable(global);
    for (int i = 1; i <= t.Length(); ++i) out.push_back(t.Get(i).AsNumber());
    return out;
  }
  std::vector<std::string> Strings(const char* global) {
    std::vector<std::string> out;
    const engine::LuaTable t = lua().GetTable(global);
    for (int i = 1; i <= t.Length(); ++i) out.push_back(t.Get(i).AsString());
    return out;
  }
  // Lets every pending state reach the script (one per 0.1 s).
  void DeliverStates(int periods = 10) { Frames(periods * 8, 1.0f / 64.0f); }

  std::vector<Event> Events() {
    std::lock_guard lock(eventsMutex_);
    return events_;
  }

  std::mutex eventsMutex_;
  std::vector<Event> events_;
};

}  // namespace nptest
