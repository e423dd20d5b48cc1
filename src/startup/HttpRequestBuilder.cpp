/*
 * Gathers query parameters in a list and joins them to the base URL and action only when the whole
 * URL is asked for.
 */
#include "startup/HttpRequestBuilder.h"

#include <algorithm>

#include "engine/web/Url.h"
#include "foundation/Logger.h"

HttpRequestBuilder::HttpRequestBuilder(std::string baseUrl, std::string action)
    : baseUrl_(std::move(baseUrl)), action_(std::move(action)) {}

void HttpRequestBuilder::AddURlParam(const std::string& key, const std::optional<std::string>& value) {
  // An empty string still counts as a value and gives "key="; only nullopt leaves the key out.
  if (!value) return;
  const bool known = std::any_of(parameters_.begin(), parameters_.end(),
                                 [&key](const auto& parameter) { return parameter.first == key; });
  if (known) {
    Logger::LogWarning("HttpRequestBuilder: parameter " + key + " added twice; the first value is kept");
    return;
  }
  parameters_.emplace_back(key, *value);
}

std::string HttpRequestBuilder::GetWholeUrl() const {
  std::string url = baseUrl_ + action_;
  for (size_t i = 0; i < parameters_.size(); ++i) {
    // Parameters v=1 and ch=x give "?v=1&ch=x". Keys go in unescaped, so they must be URL-safe
    // already.
    url += i == 0 ? '?' : '&';
    url += parameters_[i].first;
    url += '=';
    url += engine::Url::EscapeQueryValue(parameters_[i].second);
  }
  return url;
}
