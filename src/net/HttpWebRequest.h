#pragma once
// The HTTP request a script configures before MyHttpWebResponse.Start: method, headers, time-out and body.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"

namespace Vantor::Network {

class HttpWebRequest {
 public:
  static constexpr int kDefaultTimeout = 100000;

  explicit HttpWebRequest(std::string uri) : uri_(std::move(uri)) {}

  // Only http and https URLs give a request; null for any other text.
  static std::shared_ptr<HttpWebRequest> Create(const std::string& uri);

  const std::string& RequestUri() const { return uri_; }

  std::string Method = "GET";
  // Sent with a body set through SetBody.
  std::string ContentType;
  // Milliseconds of real time for the whole exchange; negative waits for ever.
  int Timeout = kDefaultTimeout;

  // Names ignore case when sent: a later value replaces an earlier one. A header holding a line break
  // is refused when sent.
  void SetHeader(std::string name, std::string value);
  // The body replaces a form set before, and the other way round.
  void SetBody(std::string body);
  // Sent URL-encoded, or as multipart once the form has a binary part.
  void SetForm(engine::WebForm form);

  // An engine request with the settings as they stand now.
  engine::WebRequest Build() const;

 private:
  std::string uri_;
  engine::WebHeaders headers_;
  std::optional<std::string> body_;
  std::optional<engine::WebForm> form_;
};

}  // namespace Vantor::Network
