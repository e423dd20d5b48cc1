#pragma once
// One TCP socket shared by the threads that use it: Shutdown ends every wait at once, the descriptor closes
// only when the last holder lets go, so no thread ever reads a closed (or reused) descriptor.
#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TcpSocket {
 public:
  enum class ConnectStart : uint8_t { Connected, Pending, Failed };
  enum class Wait : uint8_t { Ready, Stopped, Error, TimedOut };

  // A non-blocking stream socket of the family (AF_INET or AF_INET6); null with the reason on failure.
  static std::shared_ptr<TcpSocket> Create(int family, std::string& error);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // No-delay, send buffer and send time-out; false with the reason when one cannot be set.
  bool Configure(bool noDelay, int sendBufferBytes, int sendTimeoutMs, std::string& error);
  ConnectStart StartConnect(const sockaddr* address, socklen_t length, int& error);
  // Blocks until a pending connect has finished, the socket is shut down or the milliseconds have passed.
  Wait WaitConnectDone(int timeoutMs);
  // The connect finished without error and a peer is attached.
  bool IsConnected() const;
  bool SetBlocking(bool blocking);
  // Blocking once connected: bytes read, 0 at the end of the stream (or after Shutdown), -1 with errno in error.
  ptrdiff_t Receive(uint8_t* data, size_t count, int& error);
  // Writes all of first, then all of second, in as few calls as the socket allows (one when they fit); false
  // with errno in error. Never raises SIGPIPE; a stalled write fails after the socket's send time-out.
  bool SendAll(std::span<const uint8_t> first, std::span<const uint8_t> second, int& error);

  // Shuts both directions down and wakes every waiter; later calls do nothing. Answers the error text of the
  // shutdown call, empty when it went well (a socket that never connected is not an error).
  std::string Shutdown();
  bool IsShut() const { return shut_.load(std::memory_order_acquire); }

 private:
  TcpSocket(int fd, int wake) : fd_(fd), wake_(wake) {}

  const int fd_;
  const int wake_;  // eventfd written by Shutdown; every wait polls it beside the socket
  std::atomic<bool> shut_{false};
};
