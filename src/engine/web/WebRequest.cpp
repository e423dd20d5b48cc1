#include "engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "engine/io/ZipPackage.h"
#include "engine/log/Log.h"
#include "engine/threading/MainThreadQueue.h"
#include "engine/web/WebIoThread.h"
#include "engine/web/WebTransfer.h"

namespace engine {
namespace {

const std::vector<uint8_t> kNoData;
const std::string kNoText;
const WebHeaders kNoHeaders;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// A header name or value with a line break would smuggle further headers into the request.
bool IsSafeHeaderText(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsToken(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c > 32 && c < 127 && c != ':' && c != '(' && c != ')' && c != ',' && c != ';' && c != '"';
  });
}

// Checks an http(s) URL the way curl will read it; empty on success.
std::string CheckHttpUrl(const std::string& url) {
  CURLU* handle = curl_url();
  std::string error;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    error = "Malformed URL";
  } else {
    char* scheme = nullptr;
    if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr ||
        (std::string_view(scheme) != "http" && std::string_view(scheme) != "https")) {
      error = "Unsupported protocol";
    }
    curl_free(scheme);
  }
  curl_url_cleanup(handle);
  return error;
}

}  // namespace

WebRequest::WebRequest(std::string url, std::string method)
    : url_(std::move(url)), method_(std::move(method)), owner_(std::make_shared<Owner>()) {
  owner_->self = this;
}

WebRequest WebRequest::Get(std::string url) { return WebRequest(std::move(url), "GET"); }

WebRequest WebRequest::Post(std::string url, WebForm form) {
  WebRequest request(std::move(url), "POST");
  request.SetForm(std::move(form));
  return request;
}

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType) {
  WebRequest request(std::move(url), "POST");
  request.SetBody(std::move(body), std::move(contentType));
  return request;
}

WebRequest::~WebRequest() { Release(); }

WebRequest::WebRequest(WebRequest&& other) noexcept
    : url_(std::move(other.url_)),
      method_(std::move(other.method_)),
      requestHeaders_(std::move(other.requestHeaders_)),
      form_(std::move(other.form_)),
      hasForm_(other.hasForm_),
      body_(std::move(other.body_)),
      contentType_(std::move(other.contentType_)),
      hasBody_(other.hasBody_),
      timeoutSeconds_(other.timeoutSeconds_),
      maxBytes_(other.maxBytes_),
      downloadPath_(std::move(other.downloadPath_)),
      owner_(std::move(other.owner_)),
      transfer_(std::move(other.transfer_)),
      outcome_(std::move(other.outcome_)),
      collected_(other.collected_),
      bytes_(std::move(other.bytes_)) {
  if (owner_) owner_->self = this;
}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this == &other) return *this;
  Release();
  url_ = std::move(other.url_);
  method_ = std::move(other.method_);
  requestHeaders_ = std::move(other.requestHeaders_);
  form_ = std::move(other.form_);
  hasForm_ = other.hasForm_;
  body_ = std::move(other.body_);
  contentType_ = std::move(other.contentType_);
  hasBody_ = other.hasBody_;
  timeoutSeconds_ = other.timeoutSeconds_;
  maxBytes_ = other.maxBytes_;
  downloadPath_ = std::move(other.downloadPath_);
  owner_ = std::move(other.owner_);
  transfer_ = std::move(other.transfer_);
  outcome_ = std::move(other.outcome_);
  collected_ = other.collected_;
  bytes_ = std::move(other.bytes_);
  if (owner_) owner_->self = this;
  return *this;
}

void WebRequest::Release() {
  owner_.reset();  // first, so a completion already queued finds nothing
  if (transfer_) WebIoThread::Abort(transfer_);
  transfer_.reset();
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
  if (!IsToken(name) || !IsSafeHeaderText(value)) {
    Log::Warning("WebRequest: refused request header \"" + std::string(IsToken(name) ? name : "") + "\"");
    return;
  }
  for (auto& [key, existing] : requestHeaders_) {
    if (EqualsIgnoreCase(key, name)) {
      existing = std::move(value);
      return;
    }
  }
  requestHeaders_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetForm(WebForm form) {
  form_ = std::move(form);
  hasForm_ = true;
  hasBody_ = false;
}

void WebRequest::SetBody(std::string body, std::string contentType) {
  body_ = std::move(body);
  contentType_ = std::move(contentType);
  hasBody_ = true;
  hasForm_ = false;
}

void WebRequest::SetTimeout(int seconds) { timeoutSeconds_ = std::max(0, seconds); }

void WebRequest::SetMaxBytes(uint64_t bytes) { maxBytes_ = bytes == 0 ? kDefaultMaxBytes : bytes; }

void WebRequest::SetDownloadFile(std::string path) { downloadPath_ = std::move(path); }

void WebRequest::SetCompletion(Completion completion) {
  if (owner_) owner_->completion = std::move(completion);
}

bool WebRequest::Send() {
  if (transfer_ || !owner_) return false;
  auto t = std::make_shared<WebTransfer>();
  t->url = url_;
  t->method = method_;
  t->headers = requestHeaders_;
  t->timeoutSeconds = timeoutSeconds_;
  t->maxBytes = maxBytes_;
  t->downloadPath = downloadPath_;
  // A request is sent once, so the bodies move to the transfer rather than being copied.
  if (hasForm_ && form_.multipart()) {
    t->multipartForm = std::move(form_);
  } else if (hasForm_) {
    t->hasBody = true;
    t->body = form_.UrlEncoded();
    t->contentType = "application/x-www-form-urlencoded";
  } else if (hasBody_) {
    t->hasBody = true;
    t->body = std::move(body_);
    t->contentType = contentType_;
  }
  form_ = WebForm();
  std::weak_ptr<Owner> weak = owner_;
  t->onFinished = [weak] {
    MainThreadQueue::Instance().Post([weak] {
      std::shared_ptr<Owner> owner = weak.lock();
      if (!owner || !owner->completion || owner->self == nullptr) return;
      Completion completion = owner->completion;  // the callback may replace or drop its own
      completion(*owner->self);
    });
  };
  transfer_ = t;

  std::string error;
  if (!IsToken(method_)) {
    error = "Invalid method";
  } else if (url_.starts_with("jar:")) {
    t->kind = WebTransfer::Kind::Jar;
    if (!ZipPackage::ParseJarUrl(url_)) error = "Malformed URL";
  } else if (url_.starts_with("file://")) {
    t->kind = WebTransfer::Kind::File;
    if (url_.size() == std::string_view("file://").size()) error = "Malformed URL";
  } else {
    t->kind = WebTransfer::Kind::Http;
    error = CheckHttpUrl(url_);
  }
  if (!error.empty()) {
    WebOutcome failed;
    failed.result = WebRequestResult::ConnectionError;
    failed.error = std::move(error);
    t->Finish(std::move(failed), true);
    return false;
  }
  WebIoThread::Start(t);
  return true;
}

void WebRequest::Abort() {
  if (transfer_) WebIoThread::Abort(transfer_);
}

void WebRequest::Collect() const {
  if (collected_ || !transfer_ || !transfer_->done.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(transfer_->mutex);
  outcome_ = std::move(transfer_->outcome);
  collected_ = true;
}

bool WebRequest::isDone() const { return transfer_ && transfer_->done.load(std::memory_order_acquire); }

WebRequestResult WebRequest::result() const {
  Collect();
  return outcome_.result;
}

float WebRequest::progress() const {
  Collect();
  if (outcome_.result == WebRequestResult::Success) return 1.0f;
  if (!transfer_) return 0.0f;
  const uint64_t now = transfer_->downloaded.load(std::memory_order_acquire);
  const uint64_t total = transfer_->downloadTotal.load(std::memory_order_relaxed);
  if (total == 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(now) / static_cast<double>(total)));
}

float WebRequest::uploadProgress() const {
  Collect();
  if (outcome_.result == WebRequestResult::Success) return 1.0f;
  if (!transfer_) return 0.0f;
  const uint64_t now = transfer_->uploaded.load(std::memory_order_acquire);
  const uint64_t total = transfer_->uploadTotal.load(std::memory_order_relaxed);
  if (total == 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(now) / static_cast<double>(total)));
}

uint64_t WebRequest::downloadedBytes() const {
  return transfer_ ? transfer_->downloaded.load(std::memory_order_relaxed) : 0;
}

uint64_t WebRequest::uploadedBytes() const {
  return transfer_ ? transfer_->uploaded.load(std::memory_order_relaxed) : 0;
}

const std::string& WebRequest::error() const {
  Collect();
  return collected_ ? outcome_.error : kNoText;
}

long WebRequest::responseCode() const {
  Collect();
  return outcome_.responseCode;
}

const std::vector<uint8_t>& WebRequest::data() const {
  Collect();
  if (!collected_) return kNoData;
  if (!bytes_) bytes_.emplace(outcome_.body.begin(), outcome_.body.end());
  return *bytes_;
}

std::string WebRequest::text() const {
  Collect();
  return collected_ ? outcome_.body : std::string();
}

std::string WebRequest::TakeText() {
  Collect();
  if (!collected_) return {};
  bytes_.reset();
  return std::exchange(outcome_.body, std::string());
}

std::vector<uint8_t> WebRequest::TakeData() {
  Collect();
  if (!collected_) return {};
  std::vector<uint8_t> bytes = bytes_ ? std::move(*bytes_) : std::vector<uint8_t>(outcome_.body.begin(), outcome_.body.end());
  bytes_.reset();
  outcome_.body = std::string();
  return bytes;
}

const WebHeaders& WebRequest::responseHeaders() const {
  Collect();
  return collected_ ? outcome_.headers : kNoHeaders;
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [key, value] : responseHeaders()) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return {};
}

void WebRequest::Shutdown() { WebIoThread::Shutdown(); }

uint64_t WebRequest::ReceivedBytes() { return WebIoThread::ReceivedBytes(); }

}  // namespace engine
