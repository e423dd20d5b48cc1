#pragma once
// The one I/O thread that runs every web transfer: libcurl's multi interface plus local reads.
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

struct WebTransfer;

class WebIoThread {
 public:
  // Queues the transfer; the thread starts on first use.
  static void Start(std::shared_ptr<WebTransfer> transfer);
  // Removes a queued or running transfer and returns once it is done (result Aborted) and its
  // handles and temporary file are gone.
  static void Abort(const std::shared_ptr<WebTransfer>& transfer);
  // Aborts everything without notifications and joins the thread.
  static void Shutdown();
  // Body bytes received over HTTP(S) by every transfer so far.
  static uint64_t ReceivedBytes();
  // Whether a file name is one a download to a file writes before it is complete (a process killed
  // mid-transfer leaves it behind).
  static bool IsPartialDownloadName(std::string_view fileName);
};

}  // namespace engine
