#pragma once
// Couples the game-server connection to the script module "Network/NetworkManager": the script's messages go
// out through a send thread, and received messages and connection states reach the script on the main thread
// (one message per frame to "Receive", one state per 0.1 s to "OnConnStateChanged").
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/routine/Routine.h"
#include "foundation/StringBytes.h"
#include "net/ConnectTimeout.h"
#include "net/RTCMessage.h"
#include "net/RealTimeClient.h"
#include "script_host/LuaBehaviour.h"

class NetworkProcessor : public LuaBehaviour {
 public:
  static constexpr std::string_view kScriptModule = "Network/NetworkManager";
  static constexpr float kConnectTimeout = ConnectTimeout::kSeconds;
  static constexpr float kStatePeriod = 0.1f;
  // What received messages may hold while they wait for the script, their bytes plus a charge for each one's
  // bookkeeping (so that a flood of tiny frames is bounded too). Past it the receive thread stops reading and
  // TCP holds the server back. It takes the largest message the client accepts; the script reading one message
  // a frame takes far longer to work through it than normal play needs.
  static constexpr size_t kMaxQueuedReceiveBytes = RealTimeClient::kMaxMessageSize;
  static constexpr size_t kQueuedMessageOverhead = 128;

  NetworkProcessor();
  // Closes the connection and waits for the send thread, also when the component never woke.
  ~NetworkProcessor() override;
  NetworkProcessor(const NetworkProcessor&) = delete;
  NetworkProcessor& operator=(const NetworkProcessor&) = delete;

  // ---- The script interface (main thread).
  // Stores the address "host:port" (port 8080 when missing or not a number) and runs Clear; opens nothing.
  void SetServerURL(std::string url);
  // Queues the bytes (shared, not copied) and opens a connection when there is none; the send thread writes
  // them once connected. A holder without bytes is ignored. False, with an error logged and the message left
  // queued, when no server address is set.
  bool Send(const Vantor::StringBytes& message);
  // Closes the connection and drops the unsent and the undelivered messages; the script gets no state for it.
  void Clear();
  // Closes the connection and opens a new one at once; queued messages stay. False as Send.
  bool ReConnect();

  // The state handler subscribed on each client (any thread; the connect time-out calls it too). Records the
  // state for the script and closes the client or starts its send thread. A state from a client that is not
  // the current one (a late event of a client already closed) is ignored.
  void OnConnectionStateChanged(RealTimeClient* sender, ConnectState state);

  // ---- Inspection (any thread, but ServerURL: main thread).
  const std::string& ServerURL() const { return serverURL; }
  std::shared_ptr<RealTimeClient> CurrentClient() const;
  size_t QueuedSends() const;
  size_t QueuedReceives() const;
  size_t QueuedReceiveBytes() const;  // as charged against kMaxQueuedReceiveBytes
  // A receive thread waits for room in the queue (and reads nothing meanwhile).
  bool ReceiveHeldBack() const;
  size_t PendingStates() const;
  // Send threads that have not reached their end: at most one, as each waits for the one before.
  size_t SendThreads() const;

  // Forwards to the script, then starts CheckNetState.
  void Awake() override;
  // Forwards to the script, then posts the connect report, counts the connect time-out and delivers at most
  // one received message.
  void Update() override;
  // Forwards to the script, then closes the connection and ends the send thread.
  void OnDestroy() override;

 private:
  // What the connection's threads reach: shared with them, so it outlives the component while they finish.
  struct Link;

  engine::Routine CheckNetState();
  void PostConnectReport();
  void Shutdown();

  // Class-wide, as the queues of every instance are guarded by the same three locks. Each is held for one
  // queue operation only, never while a script runs.
  static inline std::mutex sendLock;     // send queues
  static inline std::mutex receiveLock;  // receive queues
  static inline std::mutex stateLock;    // state lists

  std::string serverURL;
  std::shared_ptr<Link> link;
  bool shutDown = false;
};
