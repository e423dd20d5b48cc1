#pragma once
// The one framed TCP connection to the game server: resolves the host, connects in the background, writes
// length-prefixed frames and reads them on a receive thread of its own, reporting every state change.
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/MulticastEvent.h"
#include "net/RTCMessage.h"

class TcpSocket;
namespace engine {
struct DnsResult;
}

// Delivered to the scripts as the integer values.
enum class ConnectState : int {
  disconnected = 0,    // initial; after Disconnect; after a connect attempt that did not connect
  connecting = 1,      // a connect is under way
  connected = 2,       // connected; the receive thread runs
  connectFail = 3,     // the connection broke (peer closed, socket error, frame out of bounds)
  connectUnknown = 4,  // a body flagged as compressed failed to decompress; receiving goes on
};

class RealTimeClient;

using ConnectionStateChangedEventHandler = std::function<void(RealTimeClient* sender, ConnectState state)>;
using DataReceivedEventHandler = std::function<void(const RTCMessage& message)>;
// The connect time in whole milliseconds as decimal text, or "Fail".
using ConnectGSMs = std::function<void(const std::string& report)>;

// Own it through std::shared_ptr (std::make_shared): its threads keep it alive while they run, so a handler's
// sender is always valid. Events run on the thread that raised them (pool, receive or sending thread).
class RealTimeClient : public std::enable_shared_from_this<RealTimeClient> {
 public:
  static constexpr int kDefaultPort = 8080;
  static constexpr int kSendBufferSize = 4096;
  static constexpr int kSendTimeoutMs = 15000;
  static constexpr size_t kLengthPrefixSize = 4;
  static constexpr size_t kReceiveBufferSize = 16384;
  static constexpr size_t kReceiveBufferShrinkAbove = 65536;
  static constexpr size_t kDecompressChunk = 8192;
  // What a peer can make us allocate: a longer frame or decompressed body ends the connection as a failure.
  static constexpr int32_t kMaxFrameLength = 16 * 1024 * 1024;
  static constexpr size_t kMaxMessageSize = 16 * 1024 * 1024;

  // Parses "host:port" (port 8080 when missing or not a number); "[v6-address]:port" is read too.
  explicit RealTimeClient(std::string_view address);
  ~RealTimeClient();
  RealTimeClient(const RealTimeClient&) = delete;
  RealTimeClient& operator=(const RealTimeClient&) = delete;

  // Starts connecting and returns at once; nothing happens while connecting or connected. An empty host, and a
  // host name that does not resolve, end as connectFail (logged): no connect is started.
  void Connect();
  // Ends the connection: its receive thread stops, the socket is shut down (and closed once no thread uses it),
  // the state becomes disconnected. No state change of that connection is reported afterwards.
  void Disconnect();
  // What became of a frame handed to SendRTCMessage.
  enum class SendResult : uint8_t {
    written,  // the whole frame went to the socket
    notSent,  // not wholly written: not connected, or the connection closed or broke during the write
    refused,  // no bytes, or too long to frame: it can never be sent
  };
  // Writes one frame (length, then the bytes unchanged) on the caller's thread, blocking; does nothing unless
  // connected. Call it from one sending thread. A frame that is notSent may be sent again whole on another
  // connection: the peer never saw its end, so it never read it.
  SendResult SendRTCMessage(const RTCMessage& message);

  const std::string& URL() const { return url_; }
  int Port() const { return port_; }
  ConnectState State() const { return state_.load(std::memory_order_acquire); }
  // Unique per client in this process: an owner tells a late event of a client it dropped from its current one.
  uint64_t Generation() const { return generation_; }

  MulticastEvent<RealTimeClient*, ConnectState> ConnectionStateChangedEvent;
  MulticastEvent<const RTCMessage&> DataReceivedEvent;
  MulticastEvent<const std::string&> ConnectGSMsEvent;

  // The receive buffer's size rule: grown to whole 16384-byte steps when a frame needs more, and dropped back to
  // 16384 bytes after a frame that left it above 65536 bytes.
  static size_t GrownReceiveBufferSize(size_t current, size_t frameLength);
  static size_t ReceiveBufferSizeAfterFrame(size_t current);

 private:
  enum class Inflate : uint8_t { Ok, Corrupt, TooLarge };

  void ParseAddress(std::string_view address);
  void OnHostResolved(const engine::DnsResult& result);
  void BeginConnect(uint64_t epoch);
  void OnConnectCompleted(const std::shared_ptr<TcpSocket>& socket, std::chrono::steady_clock::time_point start,
                          bool connected);
  void ReceiveLoop(const std::shared_ptr<TcpSocket>& socket);
  // Makes count unread bytes available from buffer[begin], reading ahead as far as the buffer allows; false
  // (after reporting why) when the stream ended or failed. The buffer holds at least count bytes.
  bool ReceiveExactly(const std::shared_ptr<TcpSocket>& socket, std::vector<uint8_t>& buffer, size_t& begin,
                      size_t& end, size_t count);
  static Inflate GunzipBytes(std::span<const uint8_t> input, std::vector<uint8_t>& scratch,
                             std::vector<uint8_t>& output);

  // Changes the state only while the socket is still this client's live connection, so a connection that was
  // closed or replaced cannot overwrite the state of its successor.
  bool SetStateFor(const std::shared_ptr<TcpSocket>& socket, ConnectState state);
  void Raise(ConnectState state) { ConnectionStateChangedEvent.Raise(this, state); }

  std::string url_;
  int port_ = 0;
  const uint64_t generation_;
  std::atomic<ConnectState> state_{ConnectState::disconnected};

  // Guards the fields below; never held while an event is raised or a socket call blocks.
  std::mutex mutex_;
  std::shared_ptr<TcpSocket> socket_;
  std::optional<sockaddr_storage> resolved_;
  socklen_t resolvedLength_ = 0;
  bool resolving_ = false;       // a lookup is under way
  bool pendingConnect_ = false;  // connect once the lookup answers
  uint64_t epoch_ = 0;           // advanced by Disconnect: work started before it is dropped
};
