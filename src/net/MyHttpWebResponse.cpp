/*
 * Runs one HTTP exchange from Start to a stored text, moved on by polling. Start takes over the
 * settings and sends; each keepWaiting() call then looks for the end of the transfer or the time
 * limit. Complete and Fail set done_, after which later polls answer without touching the
 * transfer.
 */
#include "net/MyHttpWebResponse.h"

#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/text/Utf8.h"
#include "net/TransferError.h"

namespace Vantor::Network {
namespace {

// A reader's view of the bytes: a UTF-8 byte-order mark is dropped and malformed bytes become U+FFFD.
// Well-formed text, the usual case, is taken as it is, without a copy.
std::string ReadUtf8(std::string bytes) {
  std::string_view text(bytes);
  const bool mark = text.starts_with("\xEF\xBB\xBF");
  if (mark) text.remove_prefix(3);
  bool wellFormed = true;
  for (size_t pos = 0; pos < text.size() && wellFormed;) {
    const size_t at = pos;
    // A real U+FFFD in the text takes three bytes, so a replacement character that used up only
    // one byte marks a malformed one.
    wellFormed = !(engine::Utf8::Decode(text, pos) == U'\uFFFD' && pos - at == 1);
  }
  if (wellFormed) {
    if (mark) bytes.erase(0, 3);
    return bytes;
  }
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) engine::Utf8::Append(out, engine::Utf8::Decode(text, pos));
  return out;
}

}  // namespace

// request_ is made from url_, as url has been moved from by then; url_ must stay declared first.
MyHttpWebResponse::MyHttpWebResponse(std::string url)
    : url_(std::move(url)), request_(HttpWebRequest::Create(url_)) {}

bool MyHttpWebResponse::Start() {
  if (started_) return false;
  started_ = true;
  if (!request_) {
    // True from here means only that this was the first Start; the failure shows in Success and
    // Result.
    Fail("NotSupportedException: The URI prefix is not recognized");
    return true;
  }
  timeoutMs_ = request_->Timeout;
  startedAt_ = engine::Time::realtimeSinceStartup();
  transfer_.emplace(request_->Build());
  transfer_->SetMaxBytes(static_cast<uint64_t>(maxResponseBytes_));
  if (!transfer_->Send()) Complete();
  return true;
}

bool MyHttpWebResponse::keepWaiting() {
  if (done_) return false;
  if (!started_) return true;
  // Looked at before the clock, so an answer already in wins over a passed limit.
  if (transfer_->isDone()) {
    Complete();
    return false;
  }
  // With Timeout 1000, 1.0 s still waits and 1.5 s fails.
  if (timeoutMs_ >= 0 && (engine::Time::realtimeSinceStartup() - startedAt_) * 1000.0 > timeoutMs_) {
    transfer_.reset();  // aborts the transfer
    Fail("WebException: The operation has timed out");
    return false;
  }
  return true;
}

bool MyHttpWebResponse::SetMaxResponseBytes(int64_t bytes) {
  if (bytes < 1 || bytes > kMaxResponseBytesCeiling) return false;
  maxResponseBytes_ = bytes;
  return true;
}

void MyHttpWebResponse::Complete() {
  if (transfer_->result() == engine::WebRequestResult::Success) {
    result_ = ReadUtf8(transfer_->TakeText());
    success_ = true;
    done_ = true;
  } else {
    // The error text is read from the transfer, so the reset comes last.
    Fail(TransferErrorText(*transfer_));
  }
  transfer_.reset();
}

void MyHttpWebResponse::Fail(std::string text) {
  success_ = false;
  result_ = std::move(text);
  done_ = true;
}

}  // namespace Vantor::Network
