/*
 * Runs a length-prefixed TCP server whose answers, greetings and faults come from a JSON
 * configuration. The constructor turns that configuration into ready-made bytes and holds back any
 * error until Start, which binds the port and launches the accept thread. That thread gives each
 * connection its own thread, which sends the opening bytes, then reads, splits and answers frames.
 * Counters, recordings and the connection list are shared under mutex_, and a change to the
 * counters or recordings goes through Changed so that WaitFor wakes. Stop ends the threads in a
 * fixed order: the accept thread first, then the connections, and the descriptors they poll last.
 */
#include "GameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace devserver {
namespace {

// Applies to the body alone, without the 4 header bytes. A received length equal to it is still
// accepted; one more drops the connection.
constexpr uint32_t kMaxFrameLength = 16 * 1024 * 1024;

// Appends the length high byte first; each cast keeps the low 8 bits. 300 (0x12C) becomes 00 00 01
// 2C.
void PutLength(std::vector<uint8_t>& out, uint32_t length) {
  out.push_back(static_cast<uint8_t>(length >> 24));
  out.push_back(static_cast<uint8_t>(length >> 16));
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(static_cast<uint8_t>(length));
}

// Builds bytes from digit pairs, with `high` holding the first digit of a pair or -1 when none is
// pending. Spaces are skipped even inside a pair, so "1f 8b" and "1 f8b" both give 0x1f 0x8b. An
// empty string gives no bytes.
std::vector<uint8_t> FromHex(const std::string& hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    const int d = digit(c);
    if (d < 0) throw std::invalid_argument("bad hex digit in \"" + hex + "\"");
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits in \"" + hex + "\"");
  return out;
}

// One scripted frame object, appended ready to send.
void AppendScripted(const nlohmann::json& frame, uint8_t rawFlag, std::vector<uint8_t>& out) {
  // Exceptions from here on reach the GameServer constructor, which stores them as the
  // configuration error.
  if (!frame.is_object()) throw std::invalid_argument("a scripted frame must be an object");
  std::vector<uint8_t> unit;
  // "hex" wins when both keys are present; with neither, the payload is empty.
  if (frame.contains("hex")) {
    unit = FromHex(frame.at("hex").get<std::string>());
  } else {
    const std::string text = frame.value("text", std::string());
    unit.assign(text.begin(), text.end());
  }
  const size_t repeat = frame.value("repeat", size_t{1});
  std::vector<uint8_t> payload;
  payload.reserve(unit.size() * repeat);
  for (size_t i = 0; i < repeat; ++i) payload.insert(payload.end(), unit.begin(), unit.end());

  const std::string encoding = frame.value("encoding", std::string("raw"));
  std::vector<uint8_t> body;
  if (encoding == "raw") {
    body.push_back(frame.value("flag", rawFlag));
    body.insert(body.end(), payload.begin(), payload.end());
  } else if (encoding == "gzip") {
    body.push_back(1);
    const auto packed = GameServer::Gzip(payload);
    body.insert(body.end(), packed.begin(), packed.end());
  } else if (encoding == "none") {
    body = std::move(payload);
  } else {
    throw std::invalid_argument("unknown encoding \"" + encoding + "\"");
  }
  // Worked out after the body is complete, so the default is the true size.
  // {"text":"ab","repeat":2} with flag 0 goes out as 00 00 00 05, then 00 61 62 61 62. An explicit
  // "length" changes only the header: the body bytes are sent unaltered.
  const auto declared = static_cast<uint32_t>(frame.value("length", static_cast<int64_t>(body.size())));
  const size_t count = frame.value("count", size_t{1});
  for (size_t i = 0; i < count; ++i) {
    PutLength(out, declared);
    out.insert(out.end(), body.begin(), body.end());
  }
}

}  // namespace

// Passes each member's current value as its own default, so a missing key leaves the header's
// initial value. Nothing is thrown to the caller: a bad value ends the parsing and its message
// waits in configError_ for Start.
GameServer::GameServer(const nlohmann::json& config) {
  try {
    if (!config.is_object()) throw std::invalid_argument("the configuration must be a JSON object");
    bind_ = config.value("bind", bind_);
    echo_ = config.value("echo", echo_);
    if (echo_ != "raw" && echo_ != "gzip" && echo_ != "none") throw std::invalid_argument("unknown echo " + echo_);
    // Must be read before the greeting and the fault are built, because both bake this byte into
    // finished frames.
    rawFlag_ = config.value("rawFlag", rawFlag_);
    if (rawFlag_ == 1) throw std::invalid_argument("rawFlag 1 marks gzip bodies");
    accept_ = config.value("accept", accept_);
    stall_ = config.value("stall", stall_);
    closeAfter_ = config.value("closeAfter", closeAfter_);
    faultAfter_ = config.value("faultAfter", faultAfter_);
    record_ = config.value("record", record_);
    readLimit_ = config.value("readLimit", readLimit_);
    readLimitConnections_ = config.value("readLimitConnections", readLimitConnections_);
    if (config.contains("flood")) {
      const nlohmann::json& flood = config.at("flood");
      floodFrames_ = flood.value("frames", size_t{0});
      floodSize_ = flood.value("size", size_t{11});
      // The minimum of 11 is the flag byte plus ten digits; Flood subtracts 11 from this size,
      // which would wrap around for a smaller value.
      if (floodSize_ < 11 || floodSize_ > kMaxFrameLength) {
        throw std::invalid_argument("a flood frame holds 11 to 16 MiB bytes");
      }
    }
    if (config.contains("greeting")) {
      for (const auto& frame : config.at("greeting")) AppendScripted(frame, rawFlag_, greeting_);
    }
    const std::string fault = config.value("fault", std::string());
    if (fault == "oversizedLength") {
      // Just a header, 01 00 00 01: one byte more than this server itself would accept.
      PutLength(fault_, kMaxFrameLength + 1);
    } else if (fault == "badGzip") {
      const std::vector<uint8_t> body = {1, 0x1f, 0x8b, 0x08, 0x00, 0xde, 0xad, 0xbe, 0xef, 0x00, 0x03, 0x42, 0x42};
      // The length header matches the body, so the framing stays intact and the trouble lies in
      // the body alone.
      fault_ = Frame(body);
    } else if (fault == "oneByteBody") {
      fault_ = Frame({rawFlag_});
    } else if (!fault.empty()) {
      throw std::invalid_argument("unknown fault " + fault);
    }
  } catch (const std::exception& e) {
    configError_ = std::string("bad game server configuration: ") + e.what();
  }
}

GameServer::~GameServer() { Stop(); }

std::vector<uint8_t> GameServer::Frame(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  out.reserve(body.size() + 4);
  PutLength(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Compresses in a single deflate call, which works because the output buffer is sized from
// deflateBound before any input is consumed. Throws on failure.
std::vector<uint8_t> GameServer::Gzip(const std::vector<uint8_t>& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of the zlib
  // ones.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // Runs before the result is checked, so the zlib state is released on the failure path too.
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// Start does not clear the text, so a message from an earlier failure outlives a later success;
// the return value of Start tells which it was.
std::string GameServer::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

uint16_t GameServer::Start(uint16_t port) {
  // Shared exit for failures: stores the message, then lets Stop close whatever was opened so far.
  // The inner scope releases mutex_ first, because Stop locks it again. Callers build the text
  // from errno before this runs, so the close calls in Stop cannot overwrite the cause.
  auto fail = [this](std::string error) -> uint16_t {
    {
      std::lock_guard lock(mutex_);
      lastError_ = std::move(error);
    }
    Stop();
    return 0;
  };
  if (!configError_.empty()) return fail(configError_);
  if (listenFd_ >= 0) return fail("already started");

  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET;
  // inet_pton answers 1 only for a numeric address and writes it straight into `address`. A host
  // name such as "localhost" matches neither family and is refused.
  if (inet_pton(AF_INET, bind_.c_str(), &reinterpret_cast<sockaddr_in*>(&address)->sin_addr) == 1) {
    auto* in = reinterpret_cast<sockaddr_in*>(&address);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    length = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, bind_.c_str(), &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr) == 1) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
    family = AF_INET6;
  } else {
    return fail("bind address is not numeric: " + bind_);
  }

  // Stop leaves this flag set, so it has to be cleared before a new accept thread looks at it.
  stopping_ = false;
  listenFd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return fail(std::string("socket: ") + std::strerror(errno));
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  if (family == AF_INET6) ::setsockopt(listenFd_, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof(one));
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    return fail(std::string("bind: ") + std::strerror(errno));
  }
  // A backlog of 0 holds a single finished handshake: the filler takes it and later connects stay pending.
  if (::listen(listenFd_, accept_ ? SOMAXCONN : 0) != 0) return fail(std::string("listen: ") + std::strerror(errno));
  // With port 0 the kernel picks the port, so the real number is read back from the socket. The
  // filler below connects to this same address.
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof(bound);
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                   : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

  if (!accept_) {
    // The kernel completes this handshake without an accept call, so connect returns. This mode
    // has no accept thread and no wakeFd_; Stop closes the filler.
    fillerFd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fillerFd_ < 0 || ::connect(fillerFd_, reinterpret_cast<sockaddr*>(&bound), boundLength) != 0) {
      return fail(std::string("backlog filler: ") + std::strerror(errno));
    }
    return port_;
  }
  // Nothing reads this counter, so one write leaves it readable for good. That single write wakes
  // the accept thread and every connection parked at its read limit.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return fail(std::string("eventfd: ") + std::strerror(errno));
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return port_;
}

// The order matters: raise the flag, wake and join the accept thread so that no connection can be
// added, then end the connections, then close the shared descriptors. Must not be called with
// mutex_ held.
void GameServer::Stop() {
  stopping_ = true;
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
  }
  if (acceptThread_.joinable()) acceptThread_.join();
  std::list<Connection> connections;
  {
    std::lock_guard lock(mutex_);
    // Shutting down (not closing) wakes each blocked read; the descriptors close after the joins.
    for (Connection& c : connections_) ::shutdown(c.fd, SHUT_RDWR);
    // Takes the whole list out so the joins below run without mutex_, which each Serve needs once
    // more to update the counters before it can finish.
    connections.splice(connections.end(), connections_);
  }
  for (Connection& c : connections) {
    if (c.thread.joinable()) c.thread.join();
    ::close(c.fd);
  }
  // wakeFd_ can be closed only now, since the accept thread and parked connections poll it.
  // Resetting to -1 makes a second Stop skip them and lets Start run again.
  for (int* fd : {&listenFd_, &wakeFd_, &fillerFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  // Lets a WaitFor in progress test its condition again after the shutdown.
  Notify();
}

// Sleeps in poll without a timeout until a client arrives or Stop writes to wakeFd_.
void GameServer::AcceptLoop() {
  while (!stopping_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (stopping_ || (fds[1].revents & POLLIN) != 0) break;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // Finished connections are collected here, when the next client arrives, or else by Stop. It
    // takes mutex_ itself, so it has to come before the lock below.
    ReapFinished();
    std::lock_guard lock(mutex_);
    // The thread keeps a reference to this element. std::list never moves its nodes, and splicing
    // keeps them in place too, so the reference holds until the thread is joined.
    Connection& connection = connections_.emplace_back();
    connection.fd = fd;
    ++accepted_;
    ++open_;
    // `number` is copied after the increment, so the first connection is 1. Holding the lock until
    // the thread is assigned keeps others from seeing a connection without its thread.
    connection.thread = std::thread([this, &connection, number = accepted_] { Serve(connection, number); });
    Changed();
  }
}

void GameServer::ReapFinished() {
  std::list<Connection> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      // Fetched before the splice, after which `it` belongs to the other list.
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), connections_, it);
      it = next;
    }
  }
  for (Connection& c : finished) {
    c.thread.join();
    ::close(c.fd);
  }
}

void GameServer::Notify() {
  std::lock_guard lock(mutex_);
  Changed();
}

// Needs mutex_ held. The new version is what WaitFor compares, so a change that skips this call
// may go unseen until the timeout.
void GameServer::Changed() {
  ++version_;
  changed_.notify_all();
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a vanished client into an
// error return instead of SIGPIPE. No bytes counts as success.
bool GameServer::SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    offset += static_cast<size_t>(n);
  }
  return true;
}

// Frames go out in batches of about 64 KiB, each counted once the socket has taken it.
bool GameServer::Flood(int fd) {
  std::vector<uint8_t> batch;
  size_t inBatch = 0;
  auto send = [&] {
    if (!SendAll(fd, batch)) return false;
    std::lock_guard lock(mutex_);
    floodSent_ += inBatch;
    Changed();
    batch.clear();
    inBatch = 0;
    return true;
  };
  // With a size of 11 a frame takes 15 bytes on the wire, so a batch goes out after 4370 frames,
  // at 65550 bytes.
  for (size_t i = 0; i < floodFrames_ && !stopping_; ++i) {
    PutLength(batch, static_cast<uint32_t>(floodSize_));
    batch.push_back(rawFlag_);
    char number[11];
    std::snprintf(number, sizeof number, "%010zu", i);
    // snprintf also writes a terminating zero; only the ten digits are copied, so frame 7 carries
    // "0000000007".
    batch.insert(batch.end(), number, number + 10);
    batch.insert(batch.end(), floodSize_ - 11, '.');
    ++inBatch;
    if (batch.size() >= 64 * 1024 && !send()) return false;
  }
  // Sends the last, partly filled batch.
  return batch.empty() || send();
}

// Runs on the connection's own thread. Unread bytes are in[begin, end); answers gather in `out`
// until flush.
void GameServer::Serve(Connection& connection, size_t number) {
  const int fd = connection.fd;
  // Zero means unlimited from here on. With "readLimitConnections" 2, connections 1 and 2 get the
  // limit and 3 gets 0.
  const size_t readLimit = readLimitConnections_ == 0 || number <= readLimitConnections_ ? readLimit_ : 0;
  size_t readSoFar = 0;
  size_t answered = 0;
  bool open = true;
  bool peerEnded = false;
  std::vector<uint8_t> out;
  // Clears `out` even when nothing was sent; a failed send ends the connection through `open`.
  auto flush = [&] {
    if (open && !out.empty() && !SendAll(fd, out)) open = false;
    out.clear();
  };
  if (!stall_) {
    out = greeting_;
    if (faultAfter_ == 0) out.insert(out.end(), fault_.begin(), fault_.end());
    flush();
    // Runs to its end before the first recv, so client frames wait in the socket during a flood.
    if (open && floodFrames_ > 0 && !Flood(fd)) open = false;
  }

  std::vector<uint8_t> in(64 * 1024);
  size_t begin = 0;
  size_t end = 0;
  while (open && !stopping_) {
    if (begin == end) begin = end = 0;
    // Makes room by sliding unread bytes to the front, or by doubling when they fill the buffer.
    // Without it recv would get a size of 0 and return 0, which reads as the client closing.
    if (end == in.size()) {
      if (begin > 0) {
        std::copy(in.begin() + static_cast<ptrdiff_t>(begin), in.begin() + static_cast<ptrdiff_t>(end), in.begin());
        end -= begin;
        begin = 0;
      } else {
        in.resize(in.size() * 2);
      }
    }
    if (readLimit != 0 && readSoFar >= readLimit) {
      // Holds the connection open without reading until the server stops.
      pollfd stop = {wakeFd_, POLLIN, 0};
      while (!stopping_ && ::poll(&stop, 1, -1) < 0 && errno == EINTR) {
      }
      break;
    }
    // Trimmed so the count lands exactly on the limit: with 100000, a first read of 65536 leaves
    // at most 34464.
    const size_t room = readLimit != 0 ? std::min(in.size() - end, readLimit - readSoFar) : in.size() - end;
    const ssize_t got = ::recv(fd, in.data() + end, room, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The shutdown in Stop also makes recv return 0, so an end seen while stopping is not
      // counted as the client's.
      peerEnded = !stopping_ && (got == 0 || errno == ECONNRESET);
      break;
    }
    if (record_) {
      std::lock_guard lock(mutex_);
      stream_.insert(stream_.end(), in.begin() + static_cast<ptrdiff_t>(end),
                     in.begin() + static_cast<ptrdiff_t>(end + static_cast<size_t>(got)));
      Changed();
    }
    end += static_cast<size_t>(got);
    readSoFar += static_cast<size_t>(got);

    // Every complete frame now in the buffer; answers go out together.
    while (open && end - begin >= 4) {
      const uint8_t* p = in.data() + begin;
      const uint32_t length = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
      if (length > kMaxFrameLength) {
        // Answers gathered in this pass are dropped too, since flush sends nothing once `open` is
        // false.
        open = false;  // a client we cannot follow: drop it
        break;
      }
      if (end - begin - 4 < length) {
        // Grows at once to fit the announced frame: a 100000-byte body gives 104100 bytes. If the
        // frame does not start at the front, the slide above makes the rest of the room.
        if (in.size() < length + 4) in.resize(length + 4 + 4096);
        break;
      }
      const uint8_t* body = p + 4;
      // `body` stays valid after this step, as the buffer is neither moved nor resized until the
      // frame is handled.
      begin += 4 + length;
      {
        std::lock_guard lock(mutex_);
        ++frames_;
        if (record_) bodies_.emplace_back(body, body + length);
        Changed();
      }
      if (stall_) continue;
      if (echo_ == "raw") {
        PutLength(out, length + 1);
        out.push_back(rawFlag_);
        out.insert(out.end(), body, body + length);
      } else if (echo_ == "gzip") {
        std::vector<uint8_t> reply{1};
        const auto packed = Gzip(std::vector<uint8_t>(body, body + length));
        reply.insert(reply.end(), packed.begin(), packed.end());
        const auto framed = Frame(reply);
        out.insert(out.end(), framed.begin(), framed.end());
      }
      // Counts with echo "none" as well, so "faultAfter" and "closeAfter" still work when no
      // answers are sent.
      ++answered;
      // Equality sends the fault once per connection. With both limits at 3, the client gets the
      // third answer, then the fault, then the close.
      if (faultAfter_ != 0 && answered == faultAfter_) out.insert(out.end(), fault_.begin(), fault_.end());
      if (closeAfter_ != 0 && answered >= closeAfter_) {
        // Must precede clearing `open`, or the last answers would be thrown away. Later frames
        // already in the buffer go unanswered.
        flush();
        open = false;
      }
    }
    flush();
  }
  ::shutdown(fd, SHUT_RDWR);
  {
    std::lock_guard lock(mutex_);
    if (peerEnded) ++peerClosed_;
    --open_;
    Changed();
  }
  // Has to be the last step: from here ReapFinished may join this thread and destroy the
  // connection. The descriptor is closed by whoever joins, so its number cannot be reused while
  // Stop might still shut it down.
  connection.done = true;
}

// Like the other getters, locks mutex_, which is not recursive, so it must not be called with the
// lock held.
size_t GameServer::Connections() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

size_t GameServer::FramesReceived() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

size_t GameServer::PeerClosed() const {
  std::lock_guard lock(mutex_);
  return peerClosed_;
}

size_t GameServer::FloodFramesSent() const {
  std::lock_guard lock(mutex_);
  return floodSent_;
}

size_t GameServer::OpenConnections() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// Returns a copy made under the lock, so the caller can read it while connections go on adding
// bodies.
std::vector<std::vector<uint8_t>> GameServer::ReceivedBodies() const {
  std::lock_guard lock(mutex_);
  return bodies_;
}

std::vector<uint8_t> GameServer::ReceivedStream() const {
  std::lock_guard lock(mutex_);
  return stream_;
}

// Tests the condition at least once, even with a zero timeout, and once more when time runs out.
// It may run many times, on the caller's thread.
bool GameServer::WaitFor(const std::function<bool(const GameServer&)>& condition,
                         std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  while (true) {
    // The condition reads counters under the lock itself; a change while it runs shows as a new version.
    const uint64_t seen = version_;
    lock.unlock();
    const bool holds = condition(*this);
    lock.lock();
    if (holds) return true;
    if (!changed_.wait_until(lock, deadline, [&] { return version_ != seen; })) {
      lock.unlock();
      return condition(*this);
    }
  }
}

}  // namespace devserver
