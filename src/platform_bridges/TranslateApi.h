#pragma once
// The request token of the outside translation service: computed from the text and the service key (two
// decimal integers joined by "."). The key is the script's, else the one read once from the service's page,
// else the configured default. The mixing rule, its operator strings and the modulus are the service's.
#include <cstdint>
#include <string>
#include <string_view>

class TranslateApi {
 public:
  // Two decimal integers joined by ".". Main thread: the first call without a key may block on the page.
  static std::string TK(const std::string& text, const std::string& key, const std::string& pageUrl);

  // The text as a 64-bit decimal integer cut to its low 32 bits (signed); 0 for anything else.
  static int32_t ParseInt32(std::string_view value);
  // One mixing pass over `a` driven by the operator groups of three characters in `ops`.
  static std::string MixPass(int64_t a, std::string_view ops);
  // The key cut out of the service's page, or empty when the page lacks the markers.
  static std::string KeyFromPage(std::string_view page);

  static const std::string& CurrentKey() { return currentKey; }
  static bool FetchAttempted() { return fetchAttempted; }
  static void ResetForTests();

 private:
  static void FetchTkk(const std::string& pageUrl);
  // Blocking GET; empty on any failure.
  static std::string HttpGetText(const std::string& url);

  static inline std::string currentKey;
  static inline bool fetchAttempted = false;
};
