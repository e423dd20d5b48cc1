#include "platform_bridges/TranslateApi.h"

#include <charconv>
#include <chrono>
#include <thread>

#include "engine/web/WebRequest.h"
#include "foundation/Logger.h"
#include "platform_bridges/BridgeSettings.h"

namespace {

// The page fetch blocks the frame loop; it must not do so for ever.
constexpr int kPageTimeoutSeconds = 10;

int64_t ParseBack(const std::string& text) {
  int64_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

}  // namespace

int32_t TranslateApi::ParseInt32(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  int64_t parsed = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size()) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(parsed)));
}

std::string TranslateApi::MixPass(int64_t a, std::string_view ops) {
  uint64_t x = static_cast<uint64_t>(a);
  for (size_t i = 0; i + 2 < ops.size(); i += 3) {
    const char c0 = ops[i];
    const char c1 = ops[i + 1];
    const char c2 = ops[i + 2];
    const int32_t shift = c2 >= 'a' ? c2 - 87 : ParseInt32(std::string_view(&c2, 1));
    const unsigned s = static_cast<unsigned>(shift) & 63u;
    const uint64_t moved = c1 == '+' ? static_cast<uint64_t>(static_cast<int64_t>(x) >> s) : x << s;
    x = c0 == '+' ? (x + moved) & 0xFFFFFFFFull : x ^ moved;
  }
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(x)));
}

std::string TranslateApi::KeyFromPage(std::string_view page) {
  const size_t start = page.find("tkk:");
  if (start == std::string_view::npos) return {};
  const size_t marker = page.find("experiment_ids", start);
  if (marker == std::string_view::npos || marker < 2) return {};
  const size_t begin = start + 5;
  const size_t end = marker - 2;
  if (end <= begin) return {};
  return std::string(page.substr(begin, end - begin));
}

std::string TranslateApi::TK(const std::string& text, const std::string& key, const std::string& pageUrl) {
  if (!key.empty()) {
    currentKey = key;
  } else if (currentKey.empty() && !fetchAttempted) {
    // A key already known (from an earlier script call) is used as it is: the page is only a fallback.
    FetchTkk(pageUrl);
  }
  const std::string& useKey = currentKey.empty() ? BridgeSettings::Current().translateDefaultKey : currentKey;

  const size_t dot = useKey.find('.');
  const std::string_view k0 = std::string_view(useKey).substr(0, dot);
  const std::string_view k1 = dot == std::string::npos ? std::string_view() : std::string_view(useKey).substr(dot + 1);
  const int64_t a0 = ParseInt32(k0);

  int64_t b = a0;
  for (unsigned char byte : text) {
    b += byte;
    b = ParseBack(MixPass(b, "+-a^+6"));
  }
  int64_t c = ParseBack(MixPass(b, "+-3^+b+-f"));
  c ^= static_cast<int64_t>(ParseInt32(k1));
  if (c < 0) c = 2147483648LL + (c & 2147483647LL);
  c %= 1000000;
  return std::to_string(c) + "." + std::to_string(a0 ^ c);
}

void TranslateApi::FetchTkk(const std::string& pageUrl) {
  fetchAttempted = true;
  const std::string page = HttpGetText(pageUrl);
  if (page.empty()) return;
  currentKey = KeyFromPage(page);
  if (currentKey.empty()) Logger::LogWarning("TranslateApi: no key on the service page");
}

std::string TranslateApi::HttpGetText(const std::string& url) {
  engine::WebRequest request = engine::WebRequest::Get(url);
  request.SetTimeout(kPageTimeoutSeconds);
  if (!request.Send()) return {};
  while (!request.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (request.result() != engine::WebRequestResult::Success) return {};
  return request.text();
}

void TranslateApi::ResetForTests() {
  currentKey.clear();
  fetchAttempted = false;
}
