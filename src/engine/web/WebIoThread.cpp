#include "engine/web/WebIoThread.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <span>
#include <thread>

#include "engine/io/AtomicFile.h"
#include "engine/io/ZipPackage.h"
#include "engine/web/WebTransfer.h"

namespace engine {
namespace {

constexpr long kMaxRedirects = 10;
constexpr int kIdlePollMs = 1000;
constexpr const char* kAbortedText = "Request aborted";

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string ErrnoText(int err) { return std::strerror(err); }

std::string OverLimitText(uint64_t limit) {
  return "The answer is larger than its limit of " + std::to_string(limit) + " bytes";
}

WebOutcome Failure(WebRequestResult result, std::string error) {
  WebOutcome out;
  out.result = result;
  out.error = std::move(error);
  return out;
}

// Hidden, unique per process and transfer, beside the target so the rename stays on one file system.
std::string TempPathFor(const std::string& path) {
  static std::atomic<uint64_t> serial{0};
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + base + ".part." + std::to_string(::getpid()) + "." + std::to_string(++serial);
}

FILE* CreateTemp(const std::string& tempPath, const std::string& path, std::string* error) {
  const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (file == nullptr) {
    *error = "Cannot create file " + path + ": " + ErrnoText(errno);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(tempPath.c_str());
    }
  }
  return file;
}

// Flushes the temporary file to disk and moves it over the target, so a crash leaves the old file
// or the new one; removes the temporary file on any failure.
bool CommitFile(FILE* file, const std::string& tempPath, const std::string& path, std::string* error) {
  bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  int err = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tempPath.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tempPath.c_str());
    *error = "Cannot write file " + path + ": " + ErrnoText(err);
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The I/O thread's side of one running HTTP transfer.
struct Active {
  std::shared_ptr<WebTransfer> transfer;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  FILE* file = nullptr;
  std::string tempPath;
  std::string buffer;
  uint64_t received = 0;  // body bytes taken so far
  std::string writeError;
  std::string statusLine;
  WebHeaders headers;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Active() = default;
  Active(const Active&) = delete;
  Active& operator=(const Active&) = delete;
  ~Active() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (mime != nullptr) curl_mime_free(mime);
    if (headerList != nullptr) curl_slist_free_all(headerList);
    if (file != nullptr) {
      std::fclose(file);
      ::unlink(tempPath.c_str());
    }
  }
};

std::atomic<uint64_t>& ReceivedCounter() {
  static std::atomic<uint64_t> received{0};
  return received;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Active*>(user);
  const size_t n = size * count;
  const uint64_t limit = a->transfer->maxBytes;
  if (limit > 0 && n > limit - a->received) {
    a->writeError = OverLimitText(limit);
    return 0;  // makes curl end the transfer
  }
  a->received += n;
  ReceivedCounter().fetch_add(n, std::memory_order_relaxed);
  if (a->file != nullptr) {
    if (std::fwrite(data, 1, n, a->file) != n) {
      a->writeError = "Cannot write file " + a->transfer->downloadPath + ": " + ErrnoText(errno);
      return 0;  // makes curl end the transfer
    }
  } else {
    a->buffer.append(data, n);
  }
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Active*>(user);
  const size_t n = size * count;
  const std::string_view line = Trim(std::string_view(data, n));
  if (line.starts_with("HTTP/")) {
    // Each answer (a redirect, an interim 100) starts its own header block; keep the last one.
    a->statusLine = std::string(line);
    a->headers.clear();
    return n;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return n;
  const std::string_view name = Trim(line.substr(0, colon));
  const std::string_view value = Trim(line.substr(colon + 1));
  for (auto& [existing, existingValue] : a->headers) {
    if (EqualsIgnoreCase(existing, name)) {
      existingValue.append(", ").append(value);
      return n;
    }
  }
  a->headers.emplace_back(std::string(name), std::string(value));
  return n;
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  auto* a = static_cast<Active*>(user);
  WebTransfer& t = *a->transfer;
  // Totals first: a reader that sees a count also sees the total it belongs to.
  t.downloadTotal.store(static_cast<uint64_t>(dlTotal > 0 ? dlTotal : 0), std::memory_order_relaxed);
  t.uploadTotal.store(static_cast<uint64_t>(ulTotal > 0 ? ulTotal : 0), std::memory_order_relaxed);
  t.downloaded.store(static_cast<uint64_t>(dlNow > 0 ? dlNow : 0), std::memory_order_release);
  t.uploaded.store(static_cast<uint64_t>(ulNow > 0 ? ulNow : 0), std::memory_order_release);
  return 0;
}

bool HasHeader(const WebHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return true;
  }
  return false;
}

void InitCurlOnce() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ok;
}

struct Command {
  enum class Type : uint8_t { Add, Remove };
  Type type;
  std::shared_ptr<WebTransfer> transfer;
};

class Loop {
 public:
  Loop() {
    InitCurlOnce();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
    pthread_setname_np(thread_.native_handle(), "web-io");
  }

  ~Loop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
  }

  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  void Post(Command command) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!stopping_) {
        commands_.push_back(std::move(command));
        curl_multi_wakeup(multi_);
        return;
      }
    }
    // The thread is on its way out and ends everything it holds; a late start ends here.
    if (command.type == Command::Type::Add) {
      command.transfer->Finish(Failure(WebRequestResult::Aborted, kAbortedText), false);
    }
  }

  bool OnThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run() {
    std::deque<Command> commands;
    for (;;) {
      bool stopping = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        commands.swap(commands_);
        stopping = stopping_;
      }
      if (stopping) break;
      for (Command& command : commands) Apply(command);
      commands.clear();
      int running = 0;
      curl_multi_perform(multi_, &running);
      Harvest();
      curl_multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
    }
    // Shutdown: whatever is queued or running ends as aborted, without notifications, because
    // the owners and the main-thread queue may be going away with the process.
    for (Command& command : commands) {
      command.transfer->Finish(Failure(WebRequestResult::Aborted, kAbortedText), false);
    }
    for (auto& [key, active] : active_) {
      curl_multi_remove_handle(multi_, active->easy);
      std::shared_ptr<WebTransfer> transfer = active->transfer;
      active.reset();
      transfer->Finish(Failure(WebRequestResult::Aborted, kAbortedText), false);
    }
    active_.clear();
  }

  void Apply(Command& command) {
    const std::shared_ptr<WebTransfer>& transfer = command.transfer;
    if (command.type == Command::Type::Remove) {
      // Not found means already finished here, or owned by a loop that is shutting down and
      // ends it itself; finishing it from here would report the handles gone too early.
      auto it = active_.find(transfer.get());
      if (it == active_.end()) return;
      curl_multi_remove_handle(multi_, it->second->easy);
      active_.erase(it);  // closes and removes the temporary file
      transfer->Finish(Failure(WebRequestResult::Aborted, kAbortedText), true);
      return;
    }
    if (transfer->done.load(std::memory_order_acquire)) return;  // aborted before it started
    if (transfer->kind == WebTransfer::Kind::Http) {
      StartHttp(transfer);
    } else {
      RunLocal(*transfer);
    }
  }

  void StartHttp(const std::shared_ptr<WebTransfer>& transfer) {
    const WebTransfer& t = *transfer;
    auto a = std::make_unique<Active>();
    a->transfer = transfer;
    if (!t.downloadPath.empty()) {
      a->tempPath = TempPathFor(t.downloadPath);
      std::string error;
      a->file = CreateTemp(a->tempPath, t.downloadPath, &error);
      if (a->file == nullptr) {
        transfer->Finish(Failure(WebRequestResult::DataProcessingError, std::move(error)), true);
        return;
      }
    }
    a->easy = curl_easy_init();
    if (a->easy == nullptr) {
      transfer->Finish(Failure(WebRequestResult::ConnectionError, "Cannot start transfer"), true);
      return;
    }
    CURL* e = a->easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(a.get()));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->errorBuffer);
    // Only the web: a redirect must not lead to a local file or any other scheme.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, a.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, a.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (t.timeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.timeoutSeconds * 1000L);
    // Refuses at once an answer whose Content-Length says more than the limit; OnWrite cuts the rest.
    if (t.maxBytes > 0 && t.maxBytes <= static_cast<uint64_t>(INT64_MAX)) {
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
    }

    const bool hasForm = !t.multipartForm.empty();
    if (hasForm) {
      a->mime = curl_mime_init(e);
      for (const WebForm::Part& part : t.multipartForm.parts()) {
        curl_mimepart* p = curl_mime_addpart(a->mime);
        curl_mime_name(p, part.name.c_str());
        curl_mime_data(p, part.data.data(), part.data.size());
        if (part.binary) {
          curl_mime_filename(p, part.fileName.c_str());
          curl_mime_type(p, part.contentType.c_str());
        }
      }
      curl_easy_setopt(e, CURLOPT_MIMEPOST, a->mime);
    } else if (t.hasBody || t.method == "POST") {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
    }
    if (t.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (t.method == "GET" && !hasForm && !t.hasBody) {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (t.method != "POST") {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    }

    for (const auto& [name, value] : t.headers) {
      a->headerList = curl_slist_append(a->headerList, (name + ": " + value).c_str());
    }
    if (t.hasBody && !t.contentType.empty() && !HasHeader(t.headers, "Content-Type")) {
      a->headerList = curl_slist_append(a->headerList, ("Content-Type: " + t.contentType).c_str());
    }
    // Without this curl holds larger bodies back for a second waiting for "100 Continue".
    if (!HasHeader(t.headers, "Expect")) a->headerList = curl_slist_append(a->headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, a->headerList);

    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      transfer->Finish(Failure(WebRequestResult::ConnectionError, "Cannot start transfer"), true);
      return;
    }
    active_.emplace(transfer.get(), std::move(a));
  }

  void Harvest() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
      char* data = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &data);
      curl_multi_remove_handle(multi_, easy);
      auto* raw = reinterpret_cast<Active*>(data);
      if (raw == nullptr) continue;
      auto it = active_.find(raw->transfer.get());
      if (it == active_.end()) continue;
      std::unique_ptr<Active> a = std::move(it->second);
      active_.erase(it);
      WebOutcome outcome = Complete(*a, code);
      std::shared_ptr<WebTransfer> transfer = a->transfer;
      a.reset();
      transfer->Finish(std::move(outcome), true);
    }
  }

  static WebOutcome Complete(Active& a, CURLcode code) {
    WebOutcome out;
    long status = 0;
    curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &status);
    out.responseCode = status;
    out.headers = std::move(a.headers);
    curl_off_t downloaded = 0;
    curl_off_t uploaded = 0;
    if (curl_easy_getinfo(a.easy, CURLINFO_SIZE_DOWNLOAD_T, &downloaded) == CURLE_OK && downloaded > 0) {
      a.transfer->downloaded.store(static_cast<uint64_t>(downloaded), std::memory_order_relaxed);
    }
    if (curl_easy_getinfo(a.easy, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK && uploaded > 0) {
      a.transfer->uploaded.store(static_cast<uint64_t>(uploaded), std::memory_order_relaxed);
    }
    if (code == CURLE_OK) {
      if (status >= 200 && status < 300) {
        out.result = WebRequestResult::Success;
      } else {
        out.result = WebRequestResult::ProtocolError;
        out.error = a.statusLine.empty() ? "HTTP " + std::to_string(status) : a.statusLine;
      }
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
      out.result = WebRequestResult::DataProcessingError;
      out.error = OverLimitText(a.transfer->maxBytes) + " (Content-Length)";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      out.result = WebRequestResult::TimedOut;
      out.error = "Request timeout";
    } else if (!a.writeError.empty()) {
      out.result = WebRequestResult::DataProcessingError;
      out.error = a.writeError;
    } else {
      out.result = WebRequestResult::ConnectionError;
      out.error = a.errorBuffer[0] != '\0' ? std::string(a.errorBuffer) : curl_easy_strerror(code);
    }
    if (a.file != nullptr) {
      FILE* file = std::exchange(a.file, nullptr);
      if (out.result == WebRequestResult::Success) {
        std::string error;
        if (!CommitFile(file, a.tempPath, a.transfer->downloadPath, &error)) {
          out.result = WebRequestResult::DataProcessingError;
          out.error = std::move(error);
        }
      } else {
        std::fclose(file);
        ::unlink(a.tempPath.c_str());
      }
    } else if (out.result != WebRequestResult::DataProcessingError) {
      out.body = std::move(a.buffer);  // an answer cut at its limit is not handed out
    }
    return out;
  }

  static void RunLocal(WebTransfer& t) {
    std::string bytes;
    std::string error;
    bool ok = false;
    bool tooLarge = false;
    const uint64_t limit = t.maxBytes > 0 ? t.maxBytes : UINT64_MAX;
    if (t.kind == WebTransfer::Kind::Jar) {
      const std::optional<uint64_t> size = ZipPackage::UrlEntrySize(t.url);
      tooLarge = size && *size > limit;
      if (!tooLarge) ok = ZipPackage::ReadUrl(t.url, &bytes, &error, limit);
    } else {
      const std::string path = t.url.substr(std::string_view("file://").size());
      struct stat st {};
      tooLarge = ::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > limit;
      if (!tooLarge) {
        const IoResult read = AtomicFile::ReadAll(path, bytes);
        ok = read.ok;
        error = read.message;
        tooLarge = ok && bytes.size() > limit;  // grew after the look at its size
      }
    }
    if (tooLarge) {
      t.Finish(Failure(WebRequestResult::DataProcessingError, OverLimitText(limit)), true);
      return;
    }
    if (!ok) {
      t.Finish(Failure(WebRequestResult::ConnectionError, std::move(error)), true);
      return;
    }
    t.downloadTotal.store(bytes.size(), std::memory_order_relaxed);
    t.downloaded.store(bytes.size(), std::memory_order_release);
    WebOutcome out;
    out.result = WebRequestResult::Success;
    if (!t.downloadPath.empty()) {
      const IoResult written = AtomicFile::WriteAtomic(t.downloadPath, std::string_view(bytes));
      if (!written) out = Failure(WebRequestResult::DataProcessingError, written.message);
    } else {
      out.body = std::move(bytes);
    }
    t.Finish(std::move(out), true);
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::deque<Command> commands_;
  bool stopping_ = false;
  std::map<const WebTransfer*, std::unique_ptr<Active>> active_;  // I/O thread only
};

struct Global {
  std::mutex mutex;
  std::unique_ptr<Loop> loop;
};

Global& TheGlobal() {
  static Global* global = new Global();  // must outlive the exit-time shutdown below
  return *global;
}

// Stops the thread before the process tears down what it uses.
struct ShutdownAtExit {
  ~ShutdownAtExit() { WebIoThread::Shutdown(); }
} gShutdownAtExit;

}  // namespace

void WebIoThread::Start(std::shared_ptr<WebTransfer> transfer) {
  Global& g = TheGlobal();
  std::lock_guard<std::mutex> lock(g.mutex);
  if (!g.loop) g.loop = std::make_unique<Loop>();
  g.loop->Post(Command{Command::Type::Add, std::move(transfer)});
}

void WebIoThread::Abort(const std::shared_ptr<WebTransfer>& transfer) {
  if (!transfer || transfer->done.load(std::memory_order_acquire)) return;
  Global& g = TheGlobal();
  {
    std::lock_guard<std::mutex> lock(g.mutex);
    // Without a loop a shutdown is under way and ends the transfer itself.
    if (g.loop) {
      if (g.loop->OnThisThread()) return;
      g.loop->Post(Command{Command::Type::Remove, transfer});
    }
  }
  transfer->WaitUntilDone();
}

void WebIoThread::Shutdown() {
  std::unique_ptr<Loop> loop;
  {
    std::lock_guard<std::mutex> lock(TheGlobal().mutex);
    loop = std::move(TheGlobal().loop);
  }
  loop.reset();
}

uint64_t WebIoThread::ReceivedBytes() { return ReceivedCounter().load(std::memory_order_relaxed); }

// The form TempPathFor gives: "." + base + ".part." + pid + "." + serial.
bool WebIoThread::IsPartialDownloadName(std::string_view name) {
  return AtomicFile::IsHiddenWorkName(name, ".part");
}

}  // namespace engine
