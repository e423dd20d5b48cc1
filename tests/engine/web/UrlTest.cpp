/*
 * Checks the escaping of query values and the masking of one key's value in a URL, both with
 * tables of input and expected output.
 */
#include "engine/web/Url.h"

#include <gtest/gtest.h>

using engine::Url;

TEST(Url, EscapeQueryValueKeepsOnlyUnreservedBytes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Works byte by byte: the accented letter is two UTF-8 bytes and becomes two escapes, and a
  // space becomes %20, not a plus. The explicit length 2 keeps the zero byte in the last input.
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"k=v&x=y", "k%3Dv%26x%3Dy"},
      {"1+1/2?#%", "1%2B1%2F2%3F%23%25"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {std::string("\0\xff", 2), "%00%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Url::EscapeQueryValue(c.in), c.out) << c.in;
}

TEST(Url, MaskQueryValueHidesOnlyThatKey) {
  struct Case {
    const char* url;
    const char* masked;
  };
  // The key must match as a whole and have an equals sign, so xau_k, au_kx and a bare au_k stay.
  // Repeated keys are all masked, while the path and the fragment are left alone.
  const Case cases[] = {
      {"http://h/sso?au_k=secret&v=1.0", "http://h/sso?au_k=***&v=1.0"},
      {"http://h/sso?v=1.0&au_k=secret", "http://h/sso?v=1.0&au_k=***"},
      {"http://h/sso?v=1&au_k=a&x=2&au_k=b", "http://h/sso?v=1&au_k=***&x=2&au_k=***"},
      {"http://h/sso?au_k=&v=1", "http://h/sso?au_k=***&v=1"},
      {"http://h/sso?xau_k=1&au_kx=2&au_k", "http://h/sso?xau_k=1&au_kx=2&au_k"},
      {"http://h/sso?au_k=s#au_k=frag", "http://h/sso?au_k=***#au_k=frag"},
      {"http://h/au_k=path", "http://h/au_k=path"},
      {"http://h/sso?", "http://h/sso?"},
      {"http://h/sso?&&au_k=s&", "http://h/sso?&&au_k=***&"},
  };
  for (const Case& c : cases) EXPECT_EQ(Url::MaskQueryValue(c.url, "au_k"), c.masked) << c.url;
}
