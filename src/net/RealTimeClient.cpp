#include "net/RealTimeClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/threading/ThreadPool.h"
#include "engine/web/Dns.h"
#include "foundation/Logger.h"
#include "net/RTCUtility.h"
#include "net/TcpSocket.h"

namespace {

std::atomic<uint64_t> nextGeneration{1};

// Decimal integer as a lenient parser reads it: surrounding blanks and one sign allowed, 32-bit range.
std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> SplitDroppingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::string Errno(int error) { return std::strerror(error); }

}  // namespace

RealTimeClient::RealTimeClient(std::string_view address)
    : generation_(nextGeneration.fetch_add(1, std::memory_order_relaxed)) {
  ParseAddress(address);
}

RealTimeClient::~RealTimeClient() {
  // No thread of ours is left (each holds the client), so nothing else can still use the socket.
  if (socket_) socket_->Shutdown();
}

void RealTimeClient::ParseAddress(std::string_view address) {
  if (address.empty()) return;
  port_ = kDefaultPort;
  std::string_view portText;
  if (address.front() == '[') {
    // A bracketed IPv6 literal: its colons are part of the host.
    const size_t close = address.find(']');
    if (close != std::string_view::npos) {
      url_ = std::string(address.substr(1, close - 1));
      const auto rest = SplitDroppingEmpty(address.substr(close + 1), ':');
      if (!rest.empty()) portText = rest.front();
      if (const auto port = ParseInt(portText)) port_ = *port;
      return;
    }
  }
  const auto pieces = SplitDroppingEmpty(address, ':');
  if (pieces.empty()) return;
  url_ = std::string(pieces[0]);
  if (pieces.size() >= 2) {
    if (const auto port = ParseInt(pieces[1])) port_ = *port;
  }
}

void RealTimeClient::Connect() {
  if (url_.empty()) {
    // Nothing can connect; the owner hears it as a failed connection rather than waiting for a state.
    Logger::LogError("RealTimeClient.Connect: the host is empty (host)");
    if (state_.exchange(ConnectState::connectFail, std::memory_order_acq_rel) != ConnectState::connectFail) {
      Raise(ConnectState::connectFail);
    }
    return;
  }
  std::shared_ptr<RealTimeClient> self = weak_from_this().lock();
  if (!self) {
    Logger::LogError("RealTimeClient.Connect: the client must be owned by a std::shared_ptr");
    return;
  }
  uint64_t epoch = 0;
  bool lookup = false;
  {
    std::lock_guard lock(mutex_);
    const ConnectState state = state_.load(std::memory_order_acquire);
    if (state == ConnectState::connecting || state == ConnectState::connected) return;
    if (!resolved_) {
      pendingConnect_ = true;
      if (resolving_) return;  // the lookup under way connects when it answers
      resolving_ = true;
      lookup = true;
    }
    epoch = epoch_;
  }
  if (!lookup) {
    BeginConnect(epoch);
    return;
  }
  engine::Dns::Resolve(url_, [self](const engine::DnsResult& result) { self->OnHostResolved(result); });
}

void RealTimeClient::OnHostResolved(const engine::DnsResult& result) {
  sockaddr_storage address{};
  socklen_t length = 0;
  if (result.ok()) {
    const engine::IpAddress& first = result.addresses.front();
    if (first.family == engine::AddressFamily::InterNetworkV6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
      in6->sin6_family = AF_INET6;
      if (inet_pton(AF_INET6, first.text.c_str(), &in6->sin6_addr) == 1) length = sizeof(sockaddr_in6);
    } else {
      auto* in = reinterpret_cast<sockaddr_in*>(&address);
      in->sin_family = AF_INET;
      if (inet_pton(AF_INET, first.text.c_str(), &in->sin_addr) == 1) length = sizeof(sockaddr_in);
    }
  }
  bool go = false;
  uint64_t epoch = 0;
  ConnectState previous = ConnectState::connectFail;
  {
    std::lock_guard lock(mutex_);
    resolving_ = false;
    go = pendingConnect_;
    pendingConnect_ = false;
    if (length != 0) {
      resolved_ = address;
      resolvedLength_ = length;
    } else if (go) {
      // The connect that waited for this lookup ends as a failed connection, so that its owner sees it. A
      // Disconnect meanwhile has already reported its end.
      previous = state_.exchange(ConnectState::connectFail, std::memory_order_acq_rel);
    }
    epoch = epoch_;
  }
  if (length == 0) {
    Logger::LogError("RealTimeClient: cannot resolve " + url_ + ": " +
                     (result.error.empty() ? std::string("no usable address") : result.error));
    if (previous != ConnectState::connectFail) Raise(ConnectState::connectFail);
    return;
  }
  if (go) BeginConnect(epoch);
}

void RealTimeClient::BeginConnect(uint64_t epoch) {
  std::shared_ptr<RealTimeClient> self = shared_from_this();
  sockaddr_storage address{};
  socklen_t length = 0;
  ConnectState previous;
  {
    std::lock_guard lock(mutex_);
    if (epoch != epoch_) return;  // disconnected while the lookup ran
    address = *resolved_;
    length = resolvedLength_;
    previous = state_.exchange(ConnectState::connecting, std::memory_order_acq_rel);
  }
  if (previous != ConnectState::connecting) Raise(ConnectState::connecting);

  const auto start = std::chrono::steady_clock::now();
  std::shared_ptr<TcpSocket> socket;
  std::string error;
  if (port_ < 0 || port_ > 65535) {
    error = "port " + std::to_string(port_) + " out of range";
  } else if (address.ss_family == AF_INET6) {
    reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(static_cast<uint16_t>(port_));
  } else {
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(static_cast<uint16_t>(port_));
  }
  if (error.empty()) socket = TcpSocket::Create(address.ss_family, error);
  if (socket && !socket->Configure(true, kSendBufferSize, kSendTimeoutMs, error)) socket.reset();
  if (!socket) {
    Logger::LogError("RealTimeClient: cannot connect to " + url_ + ": " + error);
    ConnectGSMsEvent.Raise("Fail");
    {
      std::lock_guard lock(mutex_);
      if (epoch != epoch_) return;
      previous = state_.exchange(ConnectState::disconnected, std::memory_order_acq_rel);
    }
    if (previous != ConnectState::disconnected) Raise(ConnectState::disconnected);
    return;
  }

  std::shared_ptr<TcpSocket> replaced;
  bool cancelled = false;
  {
    std::lock_guard lock(mutex_);
    cancelled = epoch != epoch_;
    if (!cancelled) replaced = std::exchange(socket_, socket);
  }
  if (cancelled) {
    // Disconnected since the attempt began: it ends unconnected like any other, and the socket closes here.
    ConnectGSMsEvent.Raise("Fail");
    return;
  }
  // A connect over a broken connection that was never disconnected: the old one ends now.
  if (replaced) replaced->Shutdown();

  int connectError = 0;
  switch (socket->StartConnect(reinterpret_cast<const sockaddr*>(&address), length, connectError)) {
    case TcpSocket::ConnectStart::Connected:
      OnConnectCompleted(socket, start, true);
      return;
    case TcpSocket::ConnectStart::Failed:
      OnConnectCompleted(socket, start, false);
      return;
    case TcpSocket::ConnectStart::Pending:
      break;
  }
  const bool queued = engine::ThreadPool::Instance().QueueIO([self, socket, start] {
    TcpSocket::Wait wait = TcpSocket::Wait::TimedOut;
    // The wait has no limit of its own (the owner times the connect); it only gives up when the pool is shutting
    // down, so that a connect left pending does not hold the process at exit.
    while (wait == TcpSocket::Wait::TimedOut && !engine::ThreadPool::Instance().IsShutDown()) {
      wait = socket->WaitConnectDone(250);
    }
    self->OnConnectCompleted(socket, start, wait == TcpSocket::Wait::Ready && socket->IsConnected());
  });
  if (!queued) OnConnectCompleted(socket, start, false);
}

void RealTimeClient::OnConnectCompleted(const std::shared_ptr<TcpSocket>& socket,
                                        std::chrono::steady_clock::time_point start, bool connected) {
  {
    std::lock_guard lock(mutex_);
    if (socket_ != socket || socket->IsShut()) connected = false;
  }
  if (connected && !socket->SetBlocking(true)) connected = false;
  if (!connected) {
    ConnectGSMsEvent.Raise("Fail");
    // Only a connection that is still current falls back; one closed under us already reported disconnected.
    ConnectState previous;
    {
      std::lock_guard lock(mutex_);
      if (socket_ != socket || socket->IsShut()) return;
      socket_.reset();
      previous = state_.exchange(ConnectState::disconnected, std::memory_order_acq_rel);
    }
    socket->Shutdown();
    if (previous != ConnectState::disconnected) Raise(ConnectState::disconnected);
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  ConnectGSMsEvent.Raise(std::to_string(elapsed.count()));
  // The state is set before the receive thread starts, so no message or failure of this connection can be
  // reported ahead of its connected state.
  if (!SetStateFor(socket, ConnectState::connected)) return;
  try {
    std::thread receiver([self = shared_from_this(), socket] {
      pthread_setname_np(pthread_self(), "rtc-receive");
      self->ReceiveLoop(socket);
    });
    receiver.detach();  // it ends by itself once the socket is shut down or the stream ends
  } catch (const std::exception& e) {
    Logger::LogError(std::string("RealTimeClient: cannot start the receive thread: ") + e.what());
    SetStateFor(socket, ConnectState::connectFail);
  }
}

bool RealTimeClient::SetStateFor(const std::shared_ptr<TcpSocket>& socket, ConnectState state) {
  ConnectState previous;
  {
    std::lock_guard lock(mutex_);
    if (socket_ != socket || socket->IsShut()) return false;
    previous = state_.exchange(state, std::memory_order_acq_rel);
  }
  if (previous != state) Raise(state);
  return true;
}

RealTimeClient::SendResult RealTimeClient::SendRTCMessage(const RTCMessage& message) {
  if (!message.Content) return SendResult::refused;
  if (message.Content->size() > static_cast<size_t>(INT32_MAX)) {
    Logger::LogError("RealTimeClient: message too long to send: " + std::to_string(message.Content->size()));
    return SendResult::refused;
  }
  std::shared_ptr<TcpSocket> socket;
  {
    std::lock_guard lock(mutex_);
    socket = socket_;
  }
  if (!socket || State() != ConnectState::connected) return SendResult::notSent;
  const auto header = RTCUtility::ConvertIntToBytes(static_cast<int32_t>(message.Content->size()));
  int error = 0;
  // Header and body leave in one gather write: a frame is then one segment, not two.
  if (socket->SendAll(header, *message.Content, error)) return SendResult::written;
  // A socket we shut down ourselves fails its writes; that is the close, not a broken connection.
  if (!socket->IsShut()) {
    Logger::LogError("RealTimeClient: send failed: " + Errno(error));
    SetStateFor(socket, ConnectState::connectFail);
  }
  return SendResult::notSent;
}

void RealTimeClient::Disconnect() {
  std::shared_ptr<TcpSocket> socket;
  ConnectState previous;
  bool abandoned = false;
  {
    std::lock_guard lock(mutex_);
    ++epoch_;
    // A connect still waiting for its host lookup ends here too, and its owner must hear of it.
    abandoned = pendingConnect_;
    pendingConnect_ = false;
    socket = std::move(socket_);
    socket_.reset();
    previous = state_.exchange(ConnectState::disconnected, std::memory_order_acq_rel);
  }
  if (socket) {
    const std::string error = socket->Shutdown();
    if (!error.empty()) Logger::LogError("RealTimeClient: " + error);
  }
  if (previous != ConnectState::disconnected || abandoned) Raise(ConnectState::disconnected);
}

size_t RealTimeClient::GrownReceiveBufferSize(size_t current, size_t frameLength) {
  if (current >= frameLength) return current;
  return (frameLength + kReceiveBufferSize - 1) / kReceiveBufferSize * kReceiveBufferSize;
}

size_t RealTimeClient::ReceiveBufferSizeAfterFrame(size_t current) {
  return current > kReceiveBufferShrinkAbove ? kReceiveBufferSize : current;
}

void RealTimeClient::ReceiveLoop(const std::shared_ptr<TcpSocket>& socket) {
  // Bytes [begin, end) of the buffer are read and not yet used; reads fill the rest of it, so frames that are
  // already waiting arrive in one read.
  std::vector<uint8_t> buffer(kReceiveBufferSize);
  size_t begin = 0;
  size_t end = 0;
  std::vector<uint8_t> scratch(kDecompressChunk);
  std::array<uint8_t, kLengthPrefixSize> header{};
  // Replaces the buffer by one of the size, keeping the unread bytes.
  auto resize = [&](size_t size) {
    std::vector<uint8_t> next(size);
    std::copy(buffer.begin() + static_cast<ptrdiff_t>(begin), buffer.begin() + static_cast<ptrdiff_t>(end),
              next.begin());
    end -= begin;
    begin = 0;
    buffer = std::move(next);
  };
  while (true) {
    // Ends silently once the connection was closed or replaced: its owner has moved on. A blocked read returns
    // as soon as the socket is shut down.
    if (socket->IsShut()) return;
    if (!ReceiveExactly(socket, buffer, begin, end, kLengthPrefixSize)) return;
    std::copy_n(buffer.begin() + static_cast<ptrdiff_t>(begin), kLengthPrefixSize, header.begin());
    begin += kLengthPrefixSize;
    const int32_t length = RTCUtility::ConvertBytesToInt(header);
    if (length < 0 || length > kMaxFrameLength) {
      // The stream cannot be followed past a length we refuse to read: the connection ends.
      if (!socket->IsShut()) Logger::LogError("RealTimeClient: frame length out of range: " + std::to_string(length));
      SetStateFor(socket, ConnectState::connectFail);
      socket->Shutdown();
      return;
    }
    const auto n = static_cast<size_t>(length);
    if (buffer.size() < n) resize(GrownReceiveBufferSize(buffer.size(), n));
    if (!ReceiveExactly(socket, buffer, begin, end, n)) return;
    const uint8_t* body = buffer.data() + begin;
    begin += n;

    // A body of one byte or less carries no message.
    if (n > 1 && DataReceivedEvent.HasSubscribers()) {
      const std::span<const uint8_t> rest(body + 1, n - 1);
      std::vector<uint8_t> bytes;
      Inflate inflate = Inflate::Ok;
      if (body[0] == 1) {
        inflate = GunzipBytes(rest, scratch, bytes);
      } else {
        bytes.assign(rest.begin(), rest.end());
      }
      if (inflate == Inflate::Ok) {
        DataReceivedEvent.Raise(RTCMessage(std::move(bytes)));
      } else if (inflate == Inflate::Corrupt) {
        // The whole body was read, so the stream stays in step and receiving goes on.
        if (!socket->IsShut()) Logger::LogError("RealTimeClient: a compressed message failed to decompress");
        SetStateFor(socket, ConnectState::connectUnknown);
      } else {
        if (!socket->IsShut()) {
          Logger::LogError("RealTimeClient: a compressed message inflates past " + std::to_string(kMaxMessageSize) +
                           " bytes");
        }
        SetStateFor(socket, ConnectState::connectFail);
        socket->Shutdown();
        return;
      }
    }
    if (begin == end) begin = end = 0;
    // One large frame must not keep a large buffer alive (beyond what already waits in it).
    const size_t keep = ReceiveBufferSizeAfterFrame(buffer.size());
    if (keep != buffer.size()) resize(GrownReceiveBufferSize(keep, end - begin));
  }
}

bool RealTimeClient::ReceiveExactly(const std::shared_ptr<TcpSocket>& socket, std::vector<uint8_t>& buffer,
                                    size_t& begin, size_t& end, size_t count) {
  if (end - begin >= count) return true;
  if (buffer.size() - begin < count) {
    std::copy(buffer.begin() + static_cast<ptrdiff_t>(begin), buffer.begin() + static_cast<ptrdiff_t>(end),
              buffer.begin());
    end -= begin;
    begin = 0;
  }
  while (end - begin < count) {
    int error = 0;
    const ptrdiff_t got = socket->Receive(buffer.data() + end, buffer.size() - end, error);
    if (got == 0) {
      SetStateFor(socket, ConnectState::connectFail);  // the peer closed (silent when we closed it)
      return false;
    }
    if (got < 0) {
      if (!socket->IsShut()) Logger::LogError("RealTimeClient: receive failed: " + Errno(error));
      SetStateFor(socket, ConnectState::connectFail);
      return false;
    }
    end += static_cast<size_t>(got);
  }
  return true;
}

RealTimeClient::Inflate RealTimeClient::GunzipBytes(std::span<const uint8_t> input, std::vector<uint8_t>& scratch,
                                                    std::vector<uint8_t>& output) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Inflate::Corrupt;
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  Inflate result = Inflate::Corrupt;
  while (true) {
    stream.next_out = scratch.data();
    stream.avail_out = static_cast<uInt>(scratch.size());
    const int rc = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = scratch.size() - stream.avail_out;
    if (output.size() + produced > kMaxMessageSize) {
      result = Inflate::TooLarge;
      break;
    }
    output.insert(output.end(), scratch.begin(), scratch.begin() + static_cast<ptrdiff_t>(produced));
    if (rc == Z_STREAM_END) {
      if (stream.avail_in == 0) {
        result = Inflate::Ok;
        break;
      }
      // Concatenated gzip members decode as one stream, as gzip itself reads them.
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (rc != Z_OK) break;                               // bad header or data
    if (produced == 0 && stream.avail_in == 0) break;    // truncated: input ended before the stream did
  }
  inflateEnd(&stream);
  if (result != Inflate::Ok) output.clear();
  return result;
}
