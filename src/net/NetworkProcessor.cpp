#include "net/NetworkProcessor.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/lua/LuaValue.h"
#include "foundation/Logger.h"
#include "platform_bridges/Tracker.h"

namespace {

// Manual-reset: stays signalled until reset.
class WakeEvent {
 public:
  explicit WakeEvent(bool signalled) : signalled_(signalled) {}

  void Set() {
    std::lock_guard lock(mutex_);
    signalled_ = true;
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
  }
  // Returns once signalled, or once `stop` holds (a stop stored before the matching Set is never missed).
  template <class Stop>
  void Wait(Stop stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return signalled_ || stop(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
};

size_t QueuedCharge(const RTCMessage& message) {
  return message.View().size() + NetworkProcessor::kQueuedMessageOverhead;
}

bool EndsConnection(ConnectState state) {
  return state == ConnectState::disconnected || state == ConnectState::connectFail ||
         state == ConnectState::connectUnknown;
}

// One send thread, bound to the client whose connected state started it. A closed client's thread is only
// told to stop; the next one joins it before it starts, so two threads never write at the same time.
struct SendThread {
  explicit SendThread(std::shared_ptr<RealTimeClient> c) : client(std::move(c)) {}
  SendThread(const SendThread&) = delete;
  SendThread& operator=(const SendThread&) = delete;
  ~SendThread() {
    // The last holder may be the thread itself, as it ends.
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }

  // Waits for the thread to end (after it was told to stop); nothing on the thread itself.
  void Join() {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  }

  const std::shared_ptr<RealTimeClient> client;
  std::atomic<bool> sending{true};
  WakeEvent wake{true};  // signalled from the start: the queue is looked at at once
  std::thread thread;
};

}  // namespace

struct NetworkProcessor::Link : std::enable_shared_from_this<NetworkProcessor::Link> {
  // Guards the client and the send threads. Taken before the state lock, never after it, and never held
  // while a client is disconnected or a thread joined (both may wait for a handler that takes it).
  mutable std::mutex clientMutex;
  std::shared_ptr<RealTimeClient> client;
  uint64_t stateHandler = 0;
  uint64_t dataHandler = 0;
  std::shared_ptr<SendThread> sendThread;
  std::vector<std::shared_ptr<SendThread>> retired;  // told to stop, not yet joined
  std::atomic<size_t> sendLoops{0};                  // send threads started and not yet at their end
  // Held while send threads are joined and started, so a thread is never started while one taken from
  // `retired` by another caller is still being joined.
  std::mutex startMutex;

  std::deque<RTCMessage> sendQueue;  // sendLock
  uint64_t clears = 0;               // sendLock: advanced by Clear, so a message in flight is not put back
  std::deque<RTCMessage> receiveQueue;  // receiveLock
  size_t receiveBytes = 0;              // receiveLock: what the queued messages are charged
  // receiveLock: the client whose messages are queued (0: none). Checked and queued under one lock, so nothing of
  // a connection reaches the queue once it was let go.
  uint64_t receiving = 0;
  // With receiveLock: the queue shrank, or the connection whose thread waits for room was let go.
  std::condition_variable receiveRoom;
  size_t receiveWaiting = 0;  // receiveLock: receive threads waiting for room
  std::deque<int> stateList;            // stateLock

  ConnectTimeout connectingTime;
  std::mutex reportMutex;
  std::optional<std::string> connectReport;

  void OnConnectionStateChanged(RealTimeClient* sender, ConnectState state);
  void OnDataReceived(uint64_t generation, const RTCMessage& message);
  void OnConnectReport(const std::string& report);
  bool EnsureConnected(const std::string& url);
  // Closes the current client, or only the client of that generation when one is given.
  void CloseClient(uint64_t generation = 0);
  void StartSendThread(uint64_t generation);
  void Requeue(RTCMessage message, uint64_t clearsWhenTaken);
  // Ends every send thread; the component is going away.
  void StopSending();
  static void SendLoop(const std::shared_ptr<Link>& link, const std::shared_ptr<SendThread>& self);
};

void NetworkProcessor::Link::OnConnectionStateChanged(RealTimeClient* sender, ConnectState state) {
  if (sender == nullptr) return;
  uint64_t generation = 0;
  {
    std::lock_guard lock(clientMutex);
    if (client == nullptr || client->Generation() != sender->Generation()) return;  // a client we let go
    generation = sender->Generation();
    connectingTime.Reset();
    std::lock_guard states(stateLock);
    stateList.push_back(static_cast<int>(state));
  }
  if (EndsConnection(state)) {
    CloseClient(generation);
  } else if (state == ConnectState::connected) {
    StartSendThread(generation);
  }
}

void NetworkProcessor::Link::OnDataReceived(uint64_t generation, const RTCMessage& message) {
  if (message.Content == nullptr) return;
  const size_t charge = QueuedCharge(message);
  std::unique_lock lock(receiveLock);
  // While the queue is full the receive thread waits here and reads nothing more, so TCP holds the server back:
  // order is kept and nothing is lost. One message always fits an empty queue.
  const auto room = [&] {
    return receiving != generation || receiveQueue.empty() || receiveBytes + charge <= kMaxQueuedReceiveBytes;
  };
  if (!room()) {
    ++receiveWaiting;
    receiveRoom.wait(lock, room);
    --receiveWaiting;
  }
  // What a closed client still hands over, or held while it waited, goes with the connection the owner let go.
  if (receiving != generation) return;
  receiveQueue.push_back(message);
  receiveBytes += charge;
}

void NetworkProcessor::Link::OnConnectReport(const std::string& report) {
  std::lock_guard lock(reportMutex);
  connectReport = report;
}

bool NetworkProcessor::Link::EnsureConnected(const std::string& url) {
  {
    std::lock_guard lock(clientMutex);
    if (client != nullptr) {
      if (sendThread != nullptr) sendThread->wake.Set();
      return true;
    }
  }
  if (url.empty()) return false;

  auto next = std::make_shared<RealTimeClient>(url);
  const uint64_t generation = next->Generation();
  const std::weak_ptr<Link> weak = weak_from_this();
  const uint64_t stateId = next->ConnectionStateChangedEvent.Subscribe([weak](RealTimeClient* sender, ConnectState s) {
    if (const auto self = weak.lock()) self->OnConnectionStateChanged(sender, s);
  });
  const uint64_t dataId = next->DataReceivedEvent.Subscribe([weak, generation](const RTCMessage& message) {
    if (const auto self = weak.lock()) self->OnDataReceived(generation, message);
  });
  // Stays subscribed after the client is closed: its connect report may still come in.
  next->ConnectGSMsEvent.Subscribe([weak](const std::string& report) {
    if (const auto self = weak.lock()) self->OnConnectReport(report);
  });
  {
    std::lock_guard lock(clientMutex);
    client = next;
    stateHandler = stateId;
    dataHandler = dataId;
  }
  {
    std::lock_guard lock(receiveLock);
    receiving = generation;
  }
  // Only the main thread makes clients, so nothing replaces this one before it starts.
  next->Connect();
  return true;
}

void NetworkProcessor::Link::CloseClient(uint64_t generation) {
  std::shared_ptr<RealTimeClient> closing;
  std::shared_ptr<SendThread> stopping;
  uint64_t stateId = 0;
  uint64_t dataId = 0;
  {
    std::lock_guard lock(clientMutex);
    // A named client that is no longer current has been closed already; its successor stays untouched.
    if (generation != 0 && (client == nullptr || client->Generation() != generation)) return;
    closing = std::move(client);
    client.reset();
    stateId = std::exchange(stateHandler, 0);
    dataId = std::exchange(dataHandler, 0);
    stopping = std::move(sendThread);
    sendThread.reset();
    if (stopping != nullptr) retired.push_back(stopping);
  }
  if (closing != nullptr) {
    // A receive thread waiting for room gives its message up and ends with its connection.
    std::lock_guard lock(receiveLock);
    if (receiving == closing->Generation()) receiving = 0;
    receiveRoom.notify_all();
  }
  if (stopping != nullptr) {
    stopping->sending.store(false);
    stopping->wake.Set();
  }
  if (closing != nullptr) {
    // Unsubscribed first, so the client's own disconnected state does not reach the state list.
    closing->ConnectionStateChangedEvent.Unsubscribe(stateId);
    closing->DataReceivedEvent.Unsubscribe(dataId);
    closing->Disconnect();
  }
}

void NetworkProcessor::Link::StartSendThread(uint64_t generation) {
  std::lock_guard starting(startMutex);
  std::vector<std::shared_ptr<SendThread>> finished;
  {
    std::lock_guard lock(clientMutex);
    if (client == nullptr || client->Generation() != generation || sendThread != nullptr) return;
    finished.swap(retired);
  }
  // Joined before the new thread exists: the old threads' sockets are shut, so they end promptly.
  for (const auto& thread : finished) thread->Join();
  finished.clear();

  std::shared_ptr<SendThread> started;
  std::shared_ptr<RealTimeClient> failed;
  {
    std::lock_guard lock(clientMutex);
    if (client == nullptr || client->Generation() != generation || sendThread != nullptr) return;
    started = std::make_shared<SendThread>(client);
    sendLoops.fetch_add(1);
    try {
      started->thread = std::thread([link = shared_from_this(), started] { SendLoop(link, started); });
      sendThread = started;
    } catch (const std::exception& e) {
      sendLoops.fetch_sub(1);
      Logger::LogError(std::string("NetworkProcessor: cannot start the send thread: ") + e.what());
      failed = client;
    }
  }
  if (failed != nullptr) OnConnectionStateChanged(failed.get(), ConnectState::connectFail);
}

void NetworkProcessor::Link::Requeue(RTCMessage message, uint64_t clearsWhenTaken) {
  std::lock_guard lock(sendLock);
  if (clears == clearsWhenTaken) sendQueue.push_front(std::move(message));
}

void NetworkProcessor::Link::StopSending() {
  std::lock_guard starting(startMutex);
  std::vector<std::shared_ptr<SendThread>> threads;
  {
    std::lock_guard lock(clientMutex);
    threads.swap(retired);
    if (sendThread != nullptr) threads.push_back(std::move(sendThread));
    sendThread.reset();
  }
  for (const auto& thread : threads) {
    thread->sending.store(false);
    thread->wake.Set();
  }
  for (const auto& thread : threads) thread->Join();
}

void NetworkProcessor::Link::SendLoop(const std::shared_ptr<Link>& link, const std::shared_ptr<SendThread>& self) {
  pthread_setname_np(pthread_self(), "net-send");
  RealTimeClient& client = *self->client;
  try {
    while (self->sending.load()) {
      // Reset before the queue is looked at: a Send meanwhile leaves the event signalled.
      self->wake.Reset();
      if (client.State() == ConnectState::connected) {
        while (self->sending.load()) {
          RTCMessage message;
          uint64_t clearsWhenTaken = 0;
          {
            std::lock_guard lock(sendLock);
            if (link->sendQueue.empty()) break;
            message = std::move(link->sendQueue.front());
            link->sendQueue.pop_front();
            clearsWhenTaken = link->clears;
          }
          // A message this connection did not take whole (it closed or broke before or during the write)
          // waits for the next one, first in line; the peer never read it.
          if (client.SendRTCMessage(message) == RealTimeClient::SendResult::notSent) {
            link->Requeue(std::move(message), clearsWhenTaken);
            break;
          }
        }
      }
      self->wake.Wait([&] { return !self->sending.load(); });
    }
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("NetworkProcessor.SendLoop: ") + e.what());
    link->OnConnectionStateChanged(&client, ConnectState::connectFail);
  } catch (...) {
    Logger::LogWarning("NetworkProcessor.SendLoop: unknown error");
    link->OnConnectionStateChanged(&client, ConnectState::connectFail);
  }
  link->sendLoops.fetch_sub(1);
}

NetworkProcessor::NetworkProcessor() : link(std::make_shared<Link>()) { lua = std::string(kScriptModule); }

NetworkProcessor::~NetworkProcessor() { Shutdown(); }

void NetworkProcessor::Shutdown() {
  if (shutDown) return;
  shutDown = true;
  link->CloseClient();
  link->StopSending();
}

void NetworkProcessor::SetServerURL(std::string url) {
  serverURL = std::move(url);
  Clear();
}

bool NetworkProcessor::Send(const Vantor::StringBytes& message) {
  if (message.bytes == nullptr) return true;
  {
    std::lock_guard lock(sendLock);
    link->sendQueue.emplace_back(message);
  }
  if (shutDown) return true;
  if (link->EnsureConnected(serverURL)) return true;
  Logger::LogError("NetworkProcessor: no server address to connect to (url)");
  return false;
}

void NetworkProcessor::Clear() {
  link->CloseClient();
  {
    std::lock_guard lock(sendLock);
    link->sendQueue.clear();
    ++link->clears;
  }
  std::lock_guard lock(receiveLock);
  link->receiveQueue.clear();
  link->receiveBytes = 0;
}

bool NetworkProcessor::ReConnect() {
  link->CloseClient();
  if (shutDown) return true;
  if (link->EnsureConnected(serverURL)) return true;
  Logger::LogError("NetworkProcessor: no server address to connect to (url)");
  return false;
}

void NetworkProcessor::OnConnectionStateChanged(RealTimeClient* sender, ConnectState state) {
  link->OnConnectionStateChanged(sender, state);
}

std::shared_ptr<RealTimeClient> NetworkProcessor::CurrentClient() const {
  std::lock_guard lock(link->clientMutex);
  return link->client;
}

size_t NetworkProcessor::QueuedSends() const {
  std::lock_guard lock(sendLock);
  return link->sendQueue.size();
}

size_t NetworkProcessor::QueuedReceives() const {
  std::lock_guard lock(receiveLock);
  return link->receiveQueue.size();
}

size_t NetworkProcessor::QueuedReceiveBytes() const {
  std::lock_guard lock(receiveLock);
  return link->receiveBytes;
}

bool NetworkProcessor::ReceiveHeldBack() const {
  std::lock_guard lock(receiveLock);
  return link->receiveWaiting > 0;
}

size_t NetworkProcessor::SendThreads() const { return link->sendLoops.load(); }

size_t NetworkProcessor::PendingStates() const {
  std::lock_guard lock(stateLock);
  return link->stateList.size();
}

void NetworkProcessor::Awake() {
  LuaBehaviour::Awake();
  StartCoroutine(CheckNetState());
}

engine::Routine NetworkProcessor::CheckNetState() {
  while (true) {
    std::optional<int> state;
    {
      std::lock_guard lock(stateLock);
      if (!link->stateList.empty()) {
        state = link->stateList.front();
        link->stateList.pop_front();
      }
    }
    // Outside the lock: the script may Send or Clear, and other threads report states meanwhile.
    if (state) CallMethod("OnConnStateChanged", engine::LuaValue(*state));
    co_await engine::WaitForSeconds(kStatePeriod);
  }
}

void NetworkProcessor::Update() {
  LuaBehaviour::Update();
  PostConnectReport();

  if (const std::shared_ptr<RealTimeClient> client = CurrentClient()) {
    if (client->State() == ConnectState::connecting && link->connectingTime.Advance(engine::Time::deltaTime())) {
      link->OnConnectionStateChanged(client.get(), ConnectState::connectFail);
    }
  }

  std::optional<RTCMessage> message;
  {
    std::lock_guard lock(receiveLock);
    if (!link->receiveQueue.empty()) {
      message = std::move(link->receiveQueue.front());
      link->receiveQueue.pop_front();
      link->receiveBytes -= QueuedCharge(*message);
      link->receiveRoom.notify_all();
    }
  }
  if (message) {
    const auto bytes = message->View();
    CallMethod("Receive", engine::LuaValue(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
}

void NetworkProcessor::PostConnectReport() {
  std::optional<std::string> report;
  {
    std::lock_guard lock(link->reportMutex);
    if (!link->connectReport) return;
    report.swap(link->connectReport);
  }
  try {
    if (*report == "Fail") {
      Tracker::PostAppsFlyerData("ConnectGSMsFail", "");
    } else {
      Tracker::PostAppsFlyerData3("ConnectGSMs", "ConnectGSMs," + *report);
    }
  } catch (const std::exception& e) {
    Logger::LogWarning(std::string("NetworkProcessor: the connect report failed: ") + e.what());
  }
}

void NetworkProcessor::OnDestroy() {
  LuaBehaviour::OnDestroy();
  Shutdown();
}
