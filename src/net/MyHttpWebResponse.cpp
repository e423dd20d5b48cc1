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
std::string ReadUtf8(const std::vector<uint8_t>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) engine::Utf8::Append(out, engine::Utf8::Decode(text, pos));
  return out;
}

}  // namespace

MyHttpWebResponse::MyHttpWebResponse(std::string url)
    : url_(std::move(url)), request_(HttpWebRequest::Create(url_)) {}

bool MyHttpWebResponse::Start() {
  if (started_) return false;
  started_ = true;
  if (!request_) {
    Fail("NotSupportedException: The URI prefix is not recognized");
    return true;
  }
  timeoutMs_ = request_->Timeout;
  startedAt_ = engine::Time::realtimeSinceStartup();
  transfer_.emplace(request_->Build());
  if (!transfer_->Send()) Complete();
  return true;
}

bool MyHttpWebResponse::keepWaiting() {
  if (done_) return false;
  if (!started_) return true;
  if (transfer_->isDone()) {
    Complete();
    return false;
  }
  if (timeoutMs_ >= 0 && (engine::Time::realtimeSinceStartup() - startedAt_) * 1000.0 > timeoutMs_) {
    transfer_.reset();  // aborts the transfer
    Fail("WebException: The operation has timed out");
    return false;
  }
  return true;
}

void MyHttpWebResponse::Complete() {
  if (transfer_->result() == engine::WebRequestResult::Success) {
    result_ = ReadUtf8(transfer_->data());
    success_ = true;
    done_ = true;
  } else {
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
