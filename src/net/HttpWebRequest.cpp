/*
 * Checks a script's URL, collects its headers and body, and turns them into an engine request.
 * Create admits the URL, the setters only store, and Build copies the stored state, so one object
 * can be built more than once.
 */
#include "net/HttpWebRequest.h"

#include <algorithm>
#include <string_view>

namespace Vantor::Network {
namespace {

// The prefix must be given in lower case: only text is folded, and only A to Z.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char c) {
           return p == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
         });
}

}  // namespace

std::shared_ptr<HttpWebRequest> HttpWebRequest::Create(const std::string& uri) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWithIgnoreCase(uri, scheme) && uri.size() > scheme.size()) return std::make_shared<HttpWebRequest>(uri);
  }
  return nullptr;
}

void HttpWebRequest::SetHeader(std::string name, std::string value) {
  headers_.emplace_back(std::move(name), std::move(value));
}

void HttpWebRequest::SetBody(std::string body) {
  body_ = std::move(body);
  // At most one of body_ and form_ is set at a time.
  form_.reset();
}

void HttpWebRequest::SetForm(engine::WebForm form) {
  form_ = std::move(form);
  body_.reset();
}

engine::WebRequest HttpWebRequest::Build() const {
  engine::WebRequest request(uri_, Method);
  for (const auto& [name, value] : headers_) request.SetRequestHeader(name, value);
  if (form_) {
    request.SetForm(*form_);
  } else if (body_) {
    request.SetBody(*body_, ContentType);
  }
  return request;
}

}  // namespace Vantor::Network
