#pragma once
// Builds a GET URL from a base URL, an action and query parameters kept in insertion order.
#include <optional>
#include <string>
#include <utility>
#include <vector>

class HttpRequestBuilder {
 public:
  HttpRequestBuilder(std::string baseUrl, std::string action);

  // Ignored for no value; a key already added keeps its first value.
  void AddURlParam(const std::string& key, const std::optional<std::string>& value);
  // baseUrl + action, then "?" and key=value pairs joined by "&" when there are any. Values are percent-encoded
  // so that no value can change the shape of the query.
  std::string GetWholeUrl() const;

 private:
  std::string baseUrl_;
  std::string action_;
  std::vector<std::pair<std::string, std::string>> parameters_;
};
