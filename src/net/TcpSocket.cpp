/*
 * Wraps one non-blocking TCP descriptor together with an eventfd that can interrupt a wait. A
 * connection goes through StartConnect, then WaitConnectDone if the connect is pending, then
 * IsConnected, which tells success from failure. Receive and SendAll treat EAGAIN as an error, so
 * SetBlocking(true) has to come before them if they are to wait for data or buffer space. Shutdown
 * may come from another thread: it sets the shared flag and signals the eventfd, while both
 * descriptors stay open until the destructor.
 */
#include "net/TcpSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string ErrorText(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Polls the socket for the events and the waker for a shutdown, retrying on signals.
TcpSocket::Wait PollWith(int fd, short events, int wake, const std::atomic<bool>& shut, int timeoutMs) {
  while (true) {
    // Catches a shutdown that came before the wait, without entering poll.
    if (shut.load(std::memory_order_acquire)) return TcpSocket::Wait::Stopped;
    pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    const int rc = ::poll(fds, 2, timeoutMs);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return TcpSocket::Wait::Error;
    }
    if (rc == 0) return TcpSocket::Wait::TimedOut;
    // Tested before the socket's own events, so a shutdown wins when both are ready.
    if (shut.load(std::memory_order_acquire) || (fds[1].revents & POLLIN) != 0) return TcpSocket::Wait::Stopped;
    if ((fds[0].revents & POLLNVAL) != 0) return TcpSocket::Wait::Error;
    // Error and hang-up events count as Ready too, so Ready after a connect means finished, not
    // succeeded.
    if (fds[0].revents != 0) return TcpSocket::Wait::Ready;
  }
}

}  // namespace

std::shared_ptr<TcpSocket> TcpSocket::Create(int family, std::string& error) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    error = ErrorText("socket", errno);
    return nullptr;
  }
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    // The text is built before close, which could overwrite errno.
    error = ErrorText("eventfd", errno);
    ::close(fd);
    return nullptr;
  }
  // The constructor is private, so std::make_shared cannot reach it; from here the object owns
  // both descriptors.
  return std::shared_ptr<TcpSocket>(new TcpSocket(fd, wake));
}

TcpSocket::~TcpSocket() {
  ::close(fd_);
  ::close(wake_);
}

bool TcpSocket::Configure(bool noDelay, int sendBufferBytes, int sendTimeoutMs, std::string& error) {
  const int one = noDelay ? 1 : 0;
  if (::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0) {
    error = ErrorText("TCP_NODELAY", errno);
    return false;
  }
  if (::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof(sendBufferBytes)) != 0) {
    error = ErrorText("SO_SNDBUF", errno);
    return false;
  }
  timeval tv{};
  // Splits the milliseconds into seconds and microseconds: 1500 gives 1 s and 500000 us. The
  // time-out has an effect only while the socket is blocking.
  tv.tv_sec = sendTimeoutMs / 1000;
  tv.tv_usec = (sendTimeoutMs % 1000) * 1000;
  if (::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv)) != 0) {
    error = ErrorText("SO_SNDTIMEO", errno);
    return false;
  }
  return true;
}

TcpSocket::ConnectStart TcpSocket::StartConnect(const sockaddr* address, socklen_t length, int& error) {
  while (true) {
    if (::connect(fd_, address, length) == 0) return ConnectStart::Connected;
    if (errno == EINTR) continue;  // the connect goes on in the background; wait for it as for a pending one
    if (errno == EINPROGRESS) return ConnectStart::Pending;
    error = errno;
    return ConnectStart::Failed;
  }
}

TcpSocket::Wait TcpSocket::WaitConnectDone(int timeoutMs) { return PollWith(fd_, POLLOUT, wake_, shut_, timeoutMs); }

// Needs both checks: SO_ERROR is also 0 while a connect is still pending, and reading it clears
// the error, so getpeername has to confirm that there is a peer.
bool TcpSocket::IsConnected() const {
  int error = 0;
  socklen_t length = sizeof(error);
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof(peer);
  return ::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

bool TcpSocket::SetBlocking(bool blocking) {
  const int flags = ::fcntl(fd_, F_GETFL, 0);
  if (flags < 0) return false;
  // Changes only O_NONBLOCK and keeps the other status flags.
  const int next = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(fd_, F_SETFL, next) == 0;
}

// A count of 0 also returns 0, which a caller cannot tell from the end of the stream.
ptrdiff_t TcpSocket::Receive(uint8_t* data, size_t count, int& error) {
  while (true) {
    const ssize_t n = ::recv(fd_, data, count, 0);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error = errno;
    return -1;
  }
}

// On failure part of the data may already have gone out, and the count is not reported, so the
// same stream cannot be resumed at a known position.
bool TcpSocket::SendAll(std::span<const uint8_t> first, std::span<const uint8_t> second, int& error) {
  size_t done = 0;  // bytes of first, then of second, already written
  const size_t total = first.size() + second.size();
  do {
    iovec parts[2];
    int count = 0;
    if (done < first.size()) {
      parts[count++] = {const_cast<uint8_t*>(first.data() + done), first.size() - done};
    }
    // With 4 bytes in first, 100 in second and 50 written, first is skipped and intoSecond is 46,
    // leaving 54 bytes to send.
    const size_t intoSecond = done > first.size() ? done - first.size() : 0;
    if (intoSecond < second.size()) {
      parts[count++] = {const_cast<uint8_t*>(second.data() + intoSecond), second.size() - intoSecond};
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<size_t>(count);
    const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    done += static_cast<size_t>(n);
  } while (done < total);
  return true;
}

std::string TcpSocket::Shutdown() {
  // The exchange lets just one caller through, and the flag is set before the wake-up so that a
  // woken waiter already sees it. The eventfd is never read back, so it stays readable for later
  // waits as well.
  if (shut_.exchange(true, std::memory_order_acq_rel)) return {};
  std::string error;
  if (::shutdown(fd_, SHUT_RDWR) != 0 && errno != ENOTCONN) error = ErrorText("shutdown", errno);
  const uint64_t one = 1;
  // The waker only ever counts up; a full counter still reads as readable.
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof(one));
  return error;
}
