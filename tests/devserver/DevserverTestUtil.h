#pragma once
// Helpers for the devserver tests: a plain HTTP client, a scratch folder and bounded waits without sleeps.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace devtest {

struct Got {
  bool ok = false;  // a whole answer arrived
  int status = 0;
  std::string body;
  httplib::Error error = httplib::Error::Success;
};

inline Got Fetch(uint16_t port, const std::string& target) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(60, 0);  // only a bound: a hang fails instead of blocking the suite
  client.set_url_encode(false);    // the target goes out exactly as the test wrote it
  auto res = client.Get(target.c_str());
  Got got;
  if (!res) {
    got.error = res.error();
    return got;
  }
  got.ok = true;
  got.status = res->status;
  got.body = res->body;
  return got;
}

// Spins until the predicate holds; false after a generous bound, so a hang fails the test.
inline bool Eventually(const std::function<bool()>& predicate) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// A request running on its own thread, for answers that are held back.
class Pending {
 public:
  Pending(uint16_t port, std::string target)
      : thread_([this, port, target] {
          got_ = Fetch(port, target);
          done_ = true;
        }) {}
  ~Pending() {
    if (thread_.joinable()) thread_.join();
  }
  bool done() const { return done_; }
  Got Wait() {
    thread_.join();
    return got_;
  }

 private:
  Got got_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "devserver-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

 private:
  std::string path_;
};

}  // namespace devtest
