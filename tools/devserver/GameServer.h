#pragma once
// A framed TCP game server on loopback, for tests and the devserver: echoes client frames and plays scripted
// frames and faults. Frames in both directions are a 4-byte big-endian body length and the body; a server body
// starts with a flag byte (1: the rest is a gzip stream; anything else: the rest as it stands).
//
// Configuration, a JSON object whose keys are all optional:
//   "bind"        "127.0.0.1" (default) or "::1": the loopback address to listen on.
//   "echo"        "raw" (default) | "gzip" | "none": answer each client frame with a flag byte and its body,
//                 as it stands or gzip-compressed, or not at all.
//   "rawFlag"     0: the flag byte of raw answers and raw scripted frames (any value but 1).
//   "accept"      true; false listens but never accepts, and keeps the backlog full so that every connect to
//                 the port stays pending.
//   "stall"       false; true accepts and reads but never sends anything.
//   "closeAfter"  0: close a connection once it has answered this many frames (0: never).
//   "greeting"    [frame, ...]: frames sent to each connection as soon as it is accepted.
//   "fault"       "oversizedLength" (a length of 16 MiB + 1 and no body) | "badGzip" (flag 1, then bytes that
//                 are no gzip stream) | "oneByteBody" (a body of just a flag byte): sent to each connection ...
//   "faultAfter"  0: ... once it has answered this many frames (0: right after the greeting).
//   "record"      false; true keeps the received bodies and raw bytes for ReceivedBodies / ReceivedStream.
//   "readLimit"   0: once a connection has read this many bytes it reads no more and stays open, so the
//                 client's writes stall as its socket fills (0: no limit) ...
//   "readLimitConnections"  0: ... on the first this many connections only (0: on every one).
//   "flood"       {"frames": n, "size": s}: after the greeting, n raw frames whose bodies are s bytes (at least
//                 11): the flag byte, the frame's number from 0 as 10 decimal digits, then '.' filler. They go
//                 out as fast as the client takes them; FloodFramesSent counts those handed to the socket.
// A scripted frame is an object: "text" (a string) or "hex" (hex digits) is the payload, repeated "repeat"
// times; "encoding" is "raw" (flag byte "flag", default rawFlag, then the payload), "gzip" (flag 1, then the
// payload as a gzip stream) or "none" (the payload is the whole body); "length" declares another body length
// than the body sent; "count" sends the frame that many times.
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

class GameServer {
 public:
  explicit GameServer(const nlohmann::json& config = nlohmann::json::object());
  ~GameServer();  // Stop()
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Listens on the port (0: an ephemeral one) and answers the bound port; 0 on failure (see LastError).
  uint16_t Start(uint16_t port = 0);
  // Closes the listener and every connection and joins every thread. Idempotent.
  void Stop();
  uint16_t Port() const { return port_; }
  std::string LastError() const;

  // Counters, safe from any thread.
  size_t Connections() const;      // accepted so far
  size_t FramesReceived() const;   // complete client frames read
  size_t PeerClosed() const;       // connections whose client ended the stream (or reset it)
  size_t OpenConnections() const;  // accepted and not yet ended
  size_t FloodFramesSent() const;  // flood frames written, all connections together

  // Each body received (with "record"), and every byte read, headers included, connection after connection.
  std::vector<std::vector<uint8_t>> ReceivedBodies() const;
  std::vector<uint8_t> ReceivedStream() const;

  // Waits until the condition holds or the time is up; answers whether it holds.
  bool WaitFor(const std::function<bool(const GameServer&)>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  // A frame as this server sends it: header and body.
  static std::vector<uint8_t> Frame(const std::vector<uint8_t>& body);
  static std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes);

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Serve(Connection& connection, size_t number);
  bool Flood(int fd);
  void ReapFinished();
  void Notify();
  void Changed();  // with mutex_ held: a counter moved
  bool SendAll(int fd, const std::vector<uint8_t>& bytes);

  // Parsed configuration.
  std::string bind_ = "127.0.0.1";
  std::string echo_ = "raw";
  uint8_t rawFlag_ = 0;
  bool accept_ = true;
  bool stall_ = false;
  size_t closeAfter_ = 0;
  size_t faultAfter_ = 0;
  bool record_ = false;
  size_t readLimit_ = 0;
  size_t readLimitConnections_ = 0;
  size_t floodFrames_ = 0;
  size_t floodSize_ = 0;
  std::vector<uint8_t> greeting_;  // ready-made frames
  std::vector<uint8_t> fault_;     // ready-made frames, empty when there is no fault
  std::string configError_;

  uint16_t port_ = 0;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  int fillerFd_ = -1;  // the connection that keeps a non-accepting backlog full
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::list<Connection> connections_;
  std::string lastError_;
  uint64_t version_ = 0;
  size_t accepted_ = 0;
  size_t frames_ = 0;
  size_t peerClosed_ = 0;
  size_t open_ = 0;
  size_t floodSent_ = 0;
  std::vector<std::vector<uint8_t>> bodies_;
  std::vector<uint8_t> stream_;
};

}  // namespace devserver
